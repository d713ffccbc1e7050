/*
 * Folds a query once into whole, stripped and per-word forms, then tests folded texts against
 * them, going from the cheapest whole-text test down to the word-by-word one.
 */
#include "catalog/search_text.h"

#include "catalog/catalog_text.h"
#include "catalog/live_text.h"
#include "core/utils/text_rules.h"

namespace orvane {

// Lower-casing and then folding the Turkish letters gives what folding them first does.
QString foldSearchText(QStringView text) { return live_text::foldTr(text); }

SearchQuery::SearchQuery(QStringView query)
    : folded_(foldSearchText(trimText(query))),
      stripped_(catalog_text::lowerAlnumOnly(folded_)) {
  const qsizetype n = folded_.size();
  for (qsizetype i = 0; i < n;) {
    if (isTrimSpace(folded_[i].unicode())) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < n && !isTrimSpace(folded_[end].unicode())) ++end;
    pieces_ << folded_.sliced(i, end - i);
    strippedPieces_ << catalog_text::lowerAlnumOnly(pieces_.last());
    i = end;
  }
}

bool SearchQuery::matches(QStringView foldedText) const {
  if (folded_.isEmpty() || foldedText.contains(folded_)) return true;
  const QString strippedText = catalog_text::lowerAlnumOnly(foldedText);
  // A single stripped character is too weak for a whole match here, though it can still pass as a
  // word below.
  if (stripped_.size() >= 2 && strippedText.contains(stripped_)) return true;
  for (qsizetype i = 0; i < pieces_.size(); ++i) {
    if (foldedText.contains(pieces_[i])) continue;
    const QString& bare = strippedPieces_[i];
    // A word made only of punctuation strips to nothing, so it must appear literally. For "spider
    // man", each word is found in "spider-man" directly.
    if (bare.isEmpty() || !strippedText.contains(bare)) return false;
  }
  // Every piece passed, or the query held no piece at all.
  return true;
}

bool matchesSearchQuery(QStringView foldedText, QStringView query) {
  return SearchQuery(query).matches(foldedText);
}

}  // namespace orvane
