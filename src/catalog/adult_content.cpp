/*
 * Decides whether labels, item names and category names mark adult content. It uses that to merge
 * locked category ids and to move adult entries to the end of catalogue lists. A label is folded
 * (simple lower-casing plus a few Turkish letters) and scanned once by a prebuilt automaton. A
 * listed adult word decides at once, and the regular expressions run only when the scan found both
 * the digits and a sign of an age mark, or a sex hint. Category names get a second test after
 * country words, codes and separators are stripped. Label and category results are memoised per
 * thread.
 */
#include "catalog/adult_content.h"

#include "core/utils/text_memo.h"
#include "core/utils/text_rules.h"

#include <QChar>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <cstdint>
#include <queue>
#include <vector>

namespace orvane {

namespace {

// A memo is emptied whole when it holds more than this many entries and a new result comes in.
constexpr qsizetype kAdultMemoBound = 10'000;

using FoldBuffer = QVarLengthArray<char16_t, 160>;
using AdultMemo = TextMemo<bool>;

// Simple one-to-one lower-casing per code point (no locale rules, no expansion), then the
// Turkish dotless and dotted i and the circumflex a folded to their plain letters.
char16_t foldUnit(char16_t c) {
  // ASCII takes the fast path, where only A–Z change, by 0x20. For example, 'Q' (0x51) becomes 'q'
  // (0x71).
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  // ı has no lower-case change of its own, so without this line it would stay distinct from i.
  if (c == u'İ' || c == u'ı') return u'i';
  const char32_t lower = QChar::toLower(char32_t{c});
  if (lower == U'â') return u'a';
  // A lower-case form outside the BMP does not fit in one unit, so the unit is kept unchanged.
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

void foldInto(QStringView text, FoldBuffer& out) {
  out.clear();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // A valid surrogate pair is lowered as one code point and written back as one or two units. A
    // lone surrogate goes to foldUnit, which leaves it as it is.
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      const char32_t lower = QChar::toLower(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
      if (QChar::requiresSurrogates(lower)) {
        out.append(QChar::highSurrogate(lower));
        out.append(QChar::lowSurrogate(lower));
      } else {
        out.append(static_cast<char16_t>(lower));
      }
      ++i;
    } else {
      out.append(foldUnit(c));
    }
  }
}

QString fold(QStringView text) {
  FoldBuffer buffer;
  foldInto(text, buffer);
  // The buffer keeps up to 160 units inline and uses the heap only for longer texts.
  return QString(reinterpret_cast<const QChar*>(buffer.constData()), buffer.size());
}

// One pass over the text, folding as it goes, finds every adult word and flags the texts worth
// handing to the two regular expressions: an age mark needs "18" or "21" and one of "+", "plus",
// "fsk"; a sex word needs "sex" or "seks". Most labels hold none of them (years such as 2018 hold
// the digits only). An Aho-Corasick automaton over the few characters these use.
class LabelScanner {
 public:
  // Bit flags ORed into each state's output, so a single state can report several kinds of hit.
  enum Hit : std::uint8_t { kWord = 1, kAgeDigits = 2, kAgeSign = 4, kSexHint = 8 };

  LabelScanner() {
    newState();
    for (QStringView word : adultWords) add(word, kWord);
    for (QStringView hint : {u"18", u"21"}) add(hint, kAgeDigits);
    for (QStringView hint : {u"+", u"plus", u"fsk"}) add(hint, kAgeSign);
    for (QStringView hint : {u"sex", u"seks"}) add(hint, kSexHint);
    link();
    // raw_ stores the fold-then-class result for every ASCII unit, so scan needs one table read
    // per ASCII character.
    for (char16_t c = 0; c < 0x80; ++c)
      raw_[c] = static_cast<std::uint8_t>(foldedClass(foldUnit(c)));
  }

  // Flags found in the folded text; stops early at the first adult word.
  std::uint8_t scan(QStringView text) const {
    std::uint32_t state = 0;
    std::uint8_t hits = 0;
    for (const QChar ch : text) {
      const char16_t c = ch.unicode();
      // Non-ASCII characters are folded on the fly. All of them except ş fall in class 0, which no
      // word uses, so it leads back to the start state.
      const int cls = c < 0x80 ? raw_[c] : foldedClass(foldUnit(c));
      state = next_[state * kMaxClasses + cls];
      hits |= out_[state];
      // Once an adult word is found, the other flags no longer matter, so the scan stops.
      if (hits & kWord) break;
    }
    return hits;
  }

 private:
  // Class 0 is reserved, so at most 31 distinct pattern characters fit; link asserts the count.
  static constexpr int kMaxClasses = 32;
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr char16_t kSh = u'ş';  // the only letter of the words outside ASCII

  // Surrogates and every character no word uses fall in class 0.
  int foldedClass(char16_t folded) const {
    if (folded < 0x80) return ascii_[folded];
    return folded == kSh ? shClass_ : 0;
  }

  int classFor(char16_t c) {
    if (c < 0x80) {
      // Classes are handed out on first use, starting at 1; 0 stays for characters no word uses.
      if (ascii_[c] == 0) ascii_[c] = static_cast<std::uint8_t>(classes_++);
      return ascii_[c];
    }
    Q_ASSERT(c == kSh);
    if (shClass_ == 0) shClass_ = classes_++;
    return shClass_;
  }

  std::uint16_t newState() {
    // Each state owns a row of kMaxClasses edges, all kNone until they are set.
    next_.resize(next_.size() + kMaxClasses, kNone);
    out_.push_back(0);
    // State numbers are 16-bit, and 0xFFFF is kNone, so the trie must stay below that many states.
    return static_cast<std::uint16_t>(out_.size() - 1);
  }

  std::uint16_t& edge(std::uint32_t state, int cls) { return next_[state * kMaxClasses + cls]; }

  void add(QStringView word, std::uint8_t hit) {
    std::uint32_t state = 0;
    for (const QChar ch : word) {
      const int cls = classFor(ch.unicode());
      if (edge(state, cls) == kNone) {
        const std::uint16_t created = newState();
        edge(state, cls) = created;
      }
      state = edge(state, cls);
    }
    // Marks the state where the word ends. link later merges marks along failure links, so a
    // deeper state also reports any shorter pattern that ends at the same place.
    out_[state] |= hit;
  }

  // Turns the trie into a full transition table.
  void link() {
    Q_ASSERT(classes_ <= kMaxClasses);
    // Every state starts with failure target 0, which is correct for the depth-1 states pushed
    // first.
    std::vector<std::uint16_t> fail(out_.size(), 0);
    std::queue<std::uint16_t> queue;
    // Missing root edges loop back to the root, so an unmatched character restarts the match.
    for (int c = 0; c < kMaxClasses; ++c) {
      if (edge(0, c) == kNone) {
        edge(0, c) = 0;
      } else {
        queue.push(edge(0, c));
      }
    }
    // Breadth-first order means a state's failure target, which is shallower, already has its full
    // row and merged outputs when the state is reached.
    while (!queue.empty()) {
      const std::uint16_t r = queue.front();
      queue.pop();
      out_[r] |= out_[fail[r]];
      for (int c = 0; c < kMaxClasses; ++c) {
        const std::uint16_t s = edge(r, c);
        if (s == kNone) {
          // A missing edge is copied from the failure state's completed row, so scan never has to
          // follow failure links.
          edge(r, c) = edge(fail[r], c);
        } else {
          fail[s] = edge(fail[r], c);
          queue.push(s);
        }
      }
    }
  }

  std::array<std::uint8_t, 0x80> ascii_{};  // class of a folded ASCII character
  std::array<std::uint8_t, 0x80> raw_{};    // class of an ASCII character once folded
  int shClass_ = 0;
  int classes_ = 1;
  // A flat transition table with one row of kMaxClasses entries per state, indexed as state *
  // kMaxClasses + class.
  std::vector<std::uint16_t> next_;
  std::vector<std::uint8_t> out_;
};

const LabelScanner& labelScanner() {
  // Built once, on first use; the initialisation of function-local statics is thread-safe in C++.
  static const LabelScanner scanner;
  return scanner;
}

// Patterns read \s as Unicode white space and $ as the very end (textPattern); \b stays
// ASCII-only, as QRegularExpression has it by default.
const QRegularExpression& ageRating() {
  // Matches forms such as "18+", "+ 18", "plus18", "FSK 18" and "fsk18", and "21+" only where 21
  // starts a word.
  static const QRegularExpression re =
      textPattern(QStringLiteral(R"((?:\+|plus)\s*18|18\s*(?:\+|plus)|fsk\s*18|fsk18|\b21\s*\+)"),
              QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& sexWord() {
  // The word must be bounded on each side by a character outside Latin letters, digits and the
  // Turkish letters, or by an end of the text. So "sussex" and "sexta" do not match, while "sex
  // tv" does.
  static const QRegularExpression re =
      textPattern(QStringLiteral(u"(^|[^a-z0-9çğıöşü])(sex|sexy|seks|porno)([^a-z0-9çğıöşü]|\\z)"),
              QRegularExpression::CaseInsensitiveOption);
  return re;
}

bool classifyLabel(QStringView text) {
  const std::uint8_t hits = labelScanner().scan(text);
  if (hits & LabelScanner::kWord) return true;
  // An age mark needs both flags: "2018" sets only kAgeDigits and so never reaches the
  // expressions.
  const bool maybeAge = (hits & LabelScanner::kAgeDigits) && (hits & LabelScanner::kAgeSign);
  const bool maybeSex = hits & LabelScanner::kSexHint;
  // Most labels return here without running any regular expression.
  if (!maybeAge && !maybeSex) return false;
  FoldBuffer folded;
  // The expressions run on the folded text, the same form the scanner saw.
  foldInto(text, folded);
  const QStringView view(folded.constData(), folded.size());
  if (maybeAge && ageRating().match(view).hasMatch()) return true;
  return maybeSex && sexWord().match(view).hasMatch();
}

// Category names carry country words and codes around the real label ("DE | XX"); these strip
// them so that a name made only of an age mark can be recognised.
const QRegularExpression& countryWords() {
  static const QRegularExpression re = textPattern(QStringLiteral(
      R"(\b(turkiye|turkey|turkiye|deutschland|germany|france|italy|spain|netherlands|holland|)"
      R"(portugal|russia|greece|bulgaria|romania|poland|polska|azerbaijan|arabic|india|pakistan|)"
      R"(belgium|austria|switzerland|america|usa|united kingdom|great britain|england|ex-yu|exyu)\b)"));
  return re;
}

const QRegularExpression& countryCodes() {
  static const QRegularExpression re = textPattern(QStringLiteral(
      R"((^|[^a-z0-9])(tr|de|fr|uk|us|usa|it|es|nl|pt|ru|gr|bg|ro|pl|az|ar|be|at|ch|gb|ex))"
      R"(([^a-z0-9]|\z))"));
  return re;
}

const QRegularExpression& separators() {
  static const QRegularExpression re = textPattern(QStringLiteral(u"[\\|\\-–:_/\\[\\]\\(\\),.+]+"));
  return re;
}

const QRegularExpression& spaceRuns() {
  static const QRegularExpression re = textPattern(QStringLiteral(R"(\s+)"));
  return re;
}

const QRegularExpression& leadingXx() {
  static const QRegularExpression re = textPattern(QStringLiteral(R"(^xx\b)"));
  return re;
}

const QRegularExpression& genreWord() {
  static const QRegularExpression re = textPattern(
      QStringLiteral(R"(\b(spor|sport|news|haber|kids|ulusal|cinema|sinema|belgesel|doc)\b)"));
  return re;
}

// Order matters. "DE | XX" folds to "de | xx"; the codes pass removes "de", the separators pass
// removes "|", and the spaces collapse and trim to "xx".
QString cleanCategoryName(const QString& name) {
  const QString space = QStringLiteral(" ");
  QString s = fold(name);
  s.replace(countryWords(), space);
  s.replace(countryCodes(), space);
  s.replace(separators(), space);
  s.replace(spaceRuns(), space);
  return trimText(s);
}

// A cleaned name that is exactly one of the marks is adult. Otherwise it must start with the word
// xx and contain none of the genre words, so "xx sport" is not adult.
bool isAdultCleanName(const QString& cleaned) {
  static const QSet<QString> marks = {QStringLiteral("18"), QStringLiteral("a18"),
                                      QStringLiteral("xx"), QStringLiteral("x"),
                                      QStringLiteral("fsk18")};
  if (marks.contains(cleaned)) return true;
  if (!leadingXx().match(cleaned).hasMatch()) return false;
  return !genreWord().match(cleaned).hasMatch();
}

AdultMemo& labelMemo() {
  // Each thread has its own memo, so lookups need no lock and results are not shared across
  // threads.
  thread_local AdultMemo memo(kAdultMemoBound);
  return memo;
}

AdultMemo& categoryMemo() {
  thread_local AdultMemo memo(kAdultMemoBound);
  return memo;
}

}  // namespace

bool isAdultLabel(const QString& text) {
  // The empty text is answered without touching the memo.
  if (text.isEmpty()) return false;
  return labelMemo().valueFor(text, [&] { return classifyLabel(text); });
}

// Goes straight to classifyLabel, without using or filling the memo.
bool isAdultName(const QString& text) { return !text.isEmpty() && classifyLabel(text); }

bool isAdultCategory(const QString& name) {
  if (name.isEmpty()) return false;
  AdultMemo& memo = categoryMemo();
  // The hash is computed once and used for both the lookup and the store.
  const size_t hash = AdultMemo::hashOf(name);
  if (const bool* known = memo.find(name, hash)) return *known;
  if (isAdultLabel(name)) {
    memo.storeUnbounded(name, hash, true);
    return true;
  }
  const bool adult = isAdultCleanName(cleanCategoryName(name));
  memo.store(name, hash, adult);
  return adult;
}

bool isAdultGroupName(const QString& label) {
  return label == kAdultGroupLabel || isAdultLabel(label);
}

bool isAdultItem(const MediaItem& item) {
  return isAdultLabel(item.name) || (item.genre && isAdultLabel(*item.genre));
}

bool isAdultContent(const MediaItem& item, const QSet<QString>& adultCategoryIds) {
  const auto& category = item.categoryId;
  // An item in a category listed as adult is adult whatever its own name says. An absent or empty
  // category id never matches.
  if (category && !category->isEmpty() && adultCategoryIds.contains(*category)) return true;
  return isAdultItem(item);
}

QStringList adultCategoryIds(const QList<Category>& categories) {
  QStringList ids;
  QSet<QString> seen;
  for (const Category& category : categories) {
    // An id goes into seen only once it is found adult, so a repeated id whose first name was not
    // adult is still tested against its own name.
    if (!seen.contains(category.id) && isAdultCategory(category.name)) {
      seen.insert(category.id);
      ids.append(category.id);
    }
  }
  return ids;
}

namespace {

QSet<QString> toSet(const QStringList& ids) { return QSet<QString>(ids.cbegin(), ids.cend()); }

}  // namespace

QSet<QString> adultCategoryIdsFor(const CatalogSnapshot& snapshot, ContentType kind) {
  return toSet(adultCategoryIds(snapshot.categories(kind)));
}

QSet<QString> adultCategoryIdsFor(const std::optional<CatalogSnapshot>& snapshot,
                                  ContentType kind) {
  return snapshot ? adultCategoryIdsFor(*snapshot, kind) : QSet<QString>();
}

QSet<QString> allAdultCategoryIds(const CatalogSnapshot& snapshot) {
  QSet<QString> ids;
  for (const ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
    for (const QString& id : adultCategoryIds(snapshot.categories(kind))) ids.insert(id);
  }
  return ids;
}

QSet<QString> allAdultCategoryIds(const std::optional<CatalogSnapshot>& snapshot) {
  return snapshot ? allAdultCategoryIds(*snapshot) : QSet<QString>();
}

bool adultLockActive(bool lockAdult) { return lockAdult; }

QStringList mergedLockedCategoryIds(const QList<Category>& categories, bool lockAdult,
                                    const QStringList& lockedCategoryIds) {
  // With the lock off, the given list comes back as it is, duplicates included.
  if (!lockAdult) return lockedCategoryIds;
  QStringList merged;
  QSet<QString> seen;
  const auto add = [&](const QString& id) {
    if (!seen.contains(id)) {
      seen.insert(id);
      merged.append(id);
    }
  };
  // User-locked ids come first, in their order, then any adult ids not already present.
  for (const QString& id : lockedCategoryIds) add(id);
  for (const QString& id : adultCategoryIds(categories)) add(id);
  return merged;
}

namespace {

bool isAdultCategoryRecord(const Category& category) { return isAdultCategory(category.name); }

// The texts of an item live in their own allocations, scattered over a large catalogue; asking for
// those of an item a few places ahead overlaps the memory waits with the work on this one.
void prefetchTexts(const MediaItem& item) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(item.name.constData());
  if (item.categoryId) __builtin_prefetch(item.categoryId->constData());
#else
  Q_UNUSED(item);
#endif
}

detail::AdultMarks markAdultContent(const QList<MediaItem>& items,
                                    const QList<Category>& categories) {
  // Each step prefetches the item 8 places ahead: at i = 0 item 8 is fetched, and the last 8 items
  // are never prefetched.
  constexpr qsizetype kAhead = 8;
  const QSet<QString> adultIds = toSet(adultCategoryIds(categories));
  const qsizetype n = items.size();
  // One flag per item, sized to n before the loop.
  detail::AdultMarks marks{std::vector<bool>(static_cast<std::size_t>(n)), 0};
  for (qsizetype i = 0; i < n; ++i) {
    if (i + kAhead < n) prefetchTexts(items.at(i + kAhead));
    marks.set(i, isAdultContent(items.at(i), adultIds));
  }
  return marks;
}

// Orders each list of a snapshot, copied (const) or handed over (rvalue).
template <typename Snapshot>
CatalogSnapshot orderAdultLast(Snapshot&& in) {
  // The marks are computed first, while every list is still in place. Each later std::forward
  // moves a different member, so moving one list leaves the others intact.
  const auto live = markAdultContent(in.liveStreams, in.liveCategories);
  const auto vod = markAdultContent(in.vodStreams, in.vodCategories);
  const auto series = markAdultContent(in.seriesList, in.seriesCategories);
  CatalogSnapshot out;
  out.liveCategories =
      adultItemsLast(std::forward<Snapshot>(in).liveCategories, isAdultCategoryRecord);
  out.vodCategories =
      adultItemsLast(std::forward<Snapshot>(in).vodCategories, isAdultCategoryRecord);
  out.seriesCategories =
      adultItemsLast(std::forward<Snapshot>(in).seriesCategories, isAdultCategoryRecord);
  out.liveStreams = detail::moveAdultLast(std::forward<Snapshot>(in).liveStreams, live);
  out.vodStreams = detail::moveAdultLast(std::forward<Snapshot>(in).vodStreams, vod);
  out.seriesList = detail::moveAdultLast(std::forward<Snapshot>(in).seriesList, series);
  // These fields are read after the moves, which touched only the lists.
  out.fetchedAt = in.fetchedAt;
  out.playlistId = in.playlistId;
  return out;
}

}  // namespace

CatalogSnapshot adultLastCatalog(const CatalogSnapshot& snapshot) {
  return orderAdultLast(snapshot);
}

CatalogSnapshot adultLastCatalog(CatalogSnapshot&& snapshot) {
  return orderAdultLast(std::move(snapshot));
}

QStringList adultLabelsLast(const QStringList& labels) {
  return adultItemsLast(labels, [](const QString& label) { return isAdultGroupName(label); });
}

// The result has three parts. First come the non-adult preferred labels that are present, in
// preferred order. Then come the other non-adult labels, in first-seen order. Adult labels go
// last. For example, present {B, A, X, B} with X adult and preferred {A, C} gives A, B, X.
QStringList orderLabelsAdultLast(const QStringList& present, const QStringList& preferred) {
  QStringList unique;
  QSet<QString> presentSet;
  for (const QString& label : present) {
    if (!presentSet.contains(label)) {
      presentSet.insert(label);
      unique.append(label);
    }
  }
  const QSet<QString> preferredSet(preferred.cbegin(), preferred.cend());
  QStringList out;
  QSet<QString> taken;
  for (const QString& label : preferred) {
    if (presentSet.contains(label) && !taken.contains(label) && !isAdultGroupName(label)) {
      taken.insert(label);
      out.append(label);
    }
  }
  for (const QString& label : unique) {
    if (!preferredSet.contains(label) && !isAdultGroupName(label)) out.append(label);
  }
  // adultLabelsLast works on the deduplicated list, and the filter keeps only its adult labels, in
  // the order it returns them.
  for (const QString& label : adultLabelsLast(unique)) {
    if (isAdultGroupName(label)) out.append(label);
  }
  return out;
}

qsizetype adultLabelMemoSize() { return labelMemo().size(); }

qsizetype adultCategoryMemoSize() { return categoryMemo().size(); }

// Clears only the calling thread's memos, since both are thread_local.
void clearAdultMemos() {
  labelMemo().clear();
  categoryMemo().clear();
}

}  // namespace orvane
