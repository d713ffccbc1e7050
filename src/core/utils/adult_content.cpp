/*
 * Decides whether labels, category names and catalogue items count as adult, and reorders lists so
 * adult entries come last. A label is folded to lower case and scanned once by an Aho-Corasick
 * automaton for the adult words and for age and sex hints. Only texts with a hint go on to the
 * matching regular expression. Category names also get country words, codes and separators
 * stripped and are then checked against short age marks. Results are memoised per thread in two
 * bounded hashes, and the category results build the id sets used to lock and order categories and
 * items.
 */
#include "core/utils/adult_content.h"

#include "core/utils/text_rules.h"

#include <QChar>
#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <cstdint>
#include <queue>
#include <vector>

namespace orvane {

namespace {

// A memo is emptied whole when it holds more than this many entries and a new result comes in.
constexpr qsizetype kMemoBound = 10'000;

using FoldBuffer = QVarLengthArray<char16_t, 160>;
using Memo = QHash<QString, bool>;

// Simple one-to-one lower-casing per code point (no locale rules, no expansion), then the
// Turkish dotless and dotted i and the circumflex a folded to their plain letters.
char16_t foldUnit(char16_t c) {
  // ASCII fast path: only A to Z change, by adding 0x20.
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (c == u'İ' || c == u'ı') return u'i';
  const char32_t lower = QChar::toLower(char32_t{c});
  if (lower == U'â') return u'a';
  // A lower-case form outside the BMP cannot fit one unit, so the original unit is kept.
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

void foldInto(QStringView text, FoldBuffer& out) {
  out.clear();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    // A valid surrogate pair is lowered as one code point and written back as a pair or a single
    // unit. A lone surrogate goes through foldUnit.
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
  return QString(reinterpret_cast<const QChar*>(buffer.constData()), buffer.size());
}

// One pass over folded text finds every adult word, and flags the texts worth handing to the two
// regular expressions (those holding "18", "21", "sex" or "seks"); most labels hold none of them.
class LabelScanner {
 public:
  // Bit flags OR-ed into each state's output, so one text can carry several.
  enum Hit : std::uint8_t { kWord = 1, kAgeHint = 2, kSexHint = 4 };

  // Adds every word and hint to a trie, then link turns the trie into a complete transition table.
  // labelScanner builds it once.
  LabelScanner() {
    for (QStringView word : adultWords) add(word, kWord);
    for (QStringView hint : {u"18", u"21"}) add(QStringView(hint), kAgeHint);
    for (QStringView hint : {u"sex", u"seks"}) add(QStringView(hint), kSexHint);
    link();
  }

  // Flags found in the folded text; stops early at the first adult word.
  std::uint8_t scan(const FoldBuffer& folded) const {
    // State 0 is the root. After link every next_ entry is a real state, so the walk never needs a
    // failure step. Stopping at the first word is enough because a word alone decides the label.
    std::uint16_t state = 0;
    std::uint8_t hits = 0;
    for (const char16_t c : folded) {
      state = next_[state][classOf(c)];
      hits |= out_[state];
      if (hits & kWord) break;
    }
    return hits;
  }

 private:
  // Characters map to classes, so each state row has 48 entries instead of one per character; link
  // asserts the classes in use do not exceed this.
  static constexpr int kMaxClasses = 48;
  using Row = std::array<std::uint16_t, kMaxClasses>;
  // Marks a missing trie edge until link replaces every one, so state numbers must stay below it.
  static constexpr std::uint16_t kNone = 0xFFFF;

  // Characters that no word uses, including every non-ASCII unit except ş, fall in class 0, and
  // every class 0 transition leads back to the root.
  int classOf(char16_t c) const {
    if (c < 0x80) return ascii_[c];
    return c == sh_ ? shClass_ : 0;
  }

  // Classes are handed out from 1 in the order the words first use each character.
  int classFor(char16_t c) {
    if (c < 0x80) {
      if (ascii_[c] == 0) ascii_[c] = static_cast<std::uint8_t>(classes_++);
      return ascii_[c];
    }
    // The only letter of the word list outside ASCII.
    Q_ASSERT(c == sh_);
    if (shClass_ == 0) shClass_ = classes_++;
    return shClass_;
  }

  int newState() {
    Row row;
    row.fill(kNone);
    next_.push_back(row);
    out_.push_back(0);
    return static_cast<int>(next_.size()) - 1;
  }

  // Follows or extends the trie along the word's classes and ORs the hit flag into the state where
  // the word ends.
  void add(QStringView word, std::uint8_t hit) {
    if (next_.empty()) newState();
    int state = 0;
    for (QChar ch : word) {
      const int cls = classFor(ch.unicode());
      if (next_[state][cls] == kNone) {
        const int created = newState();
        next_[state][cls] = static_cast<std::uint16_t>(created);
      }
      state = next_[state][cls];
    }
    out_[state] |= hit;
  }

  // Aho-Corasick: turn the trie into a full transition table.
  void link() {
    Q_ASSERT(classes_ <= kMaxClasses);
    std::vector<std::uint16_t> fail(next_.size(), 0);
    std::queue<std::uint16_t> queue;
    // Root edges that no word starts with loop back to the root; the existing ones are queued as
    // depth-one states whose failure state is the root.
    for (int c = 0; c < kMaxClasses; ++c) {
      if (next_[0][c] == kNone) {
        next_[0][c] = 0;
      } else {
        queue.push(next_[0][c]);
      }
    }
    while (!queue.empty()) {
      const std::uint16_t r = queue.front();
      queue.pop();
      // A state also reports its failure state's flags, so a word or hint that ends inside a
      // longer match is still found. Breadth-first order makes the failure state's flags final
      // before this line.
      out_[r] |= out_[fail[r]];
      for (int c = 0; c < kMaxClasses; ++c) {
        const std::uint16_t s = next_[r][c];
        if (s == kNone) {
          // A missing edge copies the failure state's transition, which is already complete
          // because that state is shallower.
          next_[r][c] = next_[fail[r]][c];
        } else {
          fail[s] = next_[fail[r]][c];
          queue.push(s);
        }
      }
    }
  }

  static constexpr char16_t sh_ = u'ş';
  std::array<std::uint8_t, 0x80> ascii_{};
  int shClass_ = 0;
  int classes_ = 1;  // class 0: every character no word uses
  std::vector<Row> next_;
  std::vector<std::uint8_t> out_;
};

const LabelScanner& labelScanner() {
  static const LabelScanner scanner;
  return scanner;
}

// Patterns use the Unicode space class for \s, \z for an end anchor (PCRE's $ also matches before
// a final newline) and rely on \b being ASCII-only, as QRegularExpression has it by default.
QRegularExpression compile(QString pattern, QRegularExpression::PatternOptions options = {}) {
  pattern.replace(QStringLiteral("\\s"), QLatin1String(kSpaceClass));
  QRegularExpression re(pattern, options);
  Q_ASSERT(re.isValid());
  re.optimize();
  return re;
}

// Matches forms such as "+18", "18 plus", "fsk 18" or "21+". \b keeps "121+" from matching.
const QRegularExpression& ageRating() {
  static const QRegularExpression re =
      compile(QStringLiteral(R"((?:\+|plus)\s*18|18\s*(?:\+|plus)|fsk\s*18|fsk18|\b21\s*\+)"),
              QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Matches sex, sexy, seks or porno bounded by the text's start or end or by a character outside
// ASCII letters, digits and the listed Turkish letters. For example "sex tv" matches and "sussex"
// does not.
const QRegularExpression& sexWord() {
  static const QRegularExpression re =
      compile(QStringLiteral(u"(^|[^a-z0-9çğıöşü])(sex|sexy|seks|porno)([^a-z0-9çğıöşü]|\\z)"),
              QRegularExpression::CaseInsensitiveOption);
  return re;
}

// A word alone decides. A hint must be confirmed by its regular expression on the folded text; for
// example "channel 180" carries the 18 hint but no rating match.
bool classifyLabel(QStringView text) {
  FoldBuffer folded;
  foldInto(text, folded);
  const std::uint8_t hits = labelScanner().scan(folded);
  if (hits & LabelScanner::kWord) return true;
  const QStringView view(folded.constData(), folded.size());
  if ((hits & LabelScanner::kAgeHint) && ageRating().match(view).hasMatch()) return true;
  return (hits & LabelScanner::kSexHint) && sexWord().match(view).hasMatch();
}

// Category names carry country words and codes around the real label ("DE | XX"); these strip
// them so that a name made only of an age mark can be recognised.
const QRegularExpression& countryWords() {
  static const QRegularExpression re = compile(QStringLiteral(
      R"(\b(turkiye|turkey|turkiye|deutschland|germany|france|italy|spain|netherlands|holland|)"
      R"(portugal|russia|greece|bulgaria|romania|poland|polska|azerbaijan|arabic|india|pakistan|)"
      R"(belgium|austria|switzerland|america|usa|united kingdom|great britain|england|ex-yu|exyu)\b)"));
  return re;
}

const QRegularExpression& countryCodes() {
  static const QRegularExpression re = compile(QStringLiteral(
      R"((^|[^a-z0-9])(tr|de|fr|uk|us|usa|it|es|nl|pt|ru|gr|bg|ro|pl|az|ar|be|at|ch|gb|ex))"
      R"(([^a-z0-9]|\z))"));
  return re;
}

const QRegularExpression& separators() {
  static const QRegularExpression re = compile(QStringLiteral(u"[\\|\\-–:_/\\[\\]\\(\\),.+]+"));
  return re;
}

const QRegularExpression& spaceRuns() {
  static const QRegularExpression re = compile(QStringLiteral(R"(\s+)"));
  return re;
}

const QRegularExpression& leadingXx() {
  static const QRegularExpression re = compile(QStringLiteral(R"(^xx\b)"));
  return re;
}

const QRegularExpression& genreWord() {
  static const QRegularExpression re = compile(
      QStringLiteral(R"(\b(spor|sport|news|haber|kids|ulusal|cinema|sinema|belgesel|doc)\b)"));
  return re;
}

// Country words and codes are removed while the separators still bound them, and then separators
// and space runs collapse to single spaces. For example, "DE | XX" folds to "de | xx", loses "de "
// and the bar, and trims to "xx".
QString cleanCategoryName(const QString& name) {
  const QString space = QStringLiteral(" ");
  QString s = fold(name);
  s.replace(countryWords(), space);
  s.replace(countryCodes(), space);
  s.replace(separators(), space);
  s.replace(spaceRuns(), space);
  return trimText(s);
}

// Adult when the cleaned name is exactly one of the marks, or starts with the word xx and holds no
// genre word. For example "xx movies" is adult and "xx sport" is not.
bool isAdultCleanName(const QString& cleaned) {
  static const QSet<QString> marks = {QStringLiteral("18"), QStringLiteral("a18"),
                                      QStringLiteral("xx"), QStringLiteral("x"),
                                      QStringLiteral("fsk18")};
  if (marks.contains(cleaned)) return true;
  if (!leadingXx().match(cleaned).hasMatch()) return false;
  return !genreWord().match(cleaned).hasMatch();
}

Memo& labelMemo() {
  // One memo per thread, so each thread classifies without locking; clearAdultMemos and the size
  // getters see only the calling thread's memo.
  thread_local Memo memo;
  return memo;
}

Memo& categoryMemo() {
  thread_local Memo memo;
  return memo;
}

void remember(Memo& memo, const QString& key, bool value) {
  // The memo grows to kMemoBound + 1 entries and is then emptied whole on the next insert.
  if (memo.size() > kMemoBound) memo.clear();
  memo.insert(key, value);
}

}  // namespace

bool isAdultLabel(const QString& text) {
  if (text.isEmpty()) return false;
  Memo& memo = labelMemo();
  if (const auto it = memo.constFind(text); it != memo.cend()) return it.value();
  const bool adult = classifyLabel(text);
  remember(memo, text, adult);
  return adult;
}

bool isAdultCategory(const QString& name) {
  if (name.isEmpty()) return false;
  Memo& memo = categoryMemo();
  if (const auto it = memo.constFind(name); it != memo.cend()) return it.value();
  // A name that is already an adult label skips the cleaning step.
  if (isAdultLabel(name)) {
    memo.insert(name, true);
    return true;
  }
  const bool adult = isAdultCleanName(cleanCategoryName(name));
  remember(memo, name, adult);
  return adult;
}

bool isAdultGroupName(const QString& label) {
  // kAdultGroupLabel matches only exactly; any other label goes through the label check.
  return label == kAdultGroupLabel || isAdultLabel(label);
}

bool isAdultItem(const MediaItem& item) {
  return isAdultLabel(item.name) || (item.genre && isAdultLabel(*item.genre));
}

bool isAdultContent(const MediaItem& item, const QSet<QString>& adultCategoryIds) {
  const auto& category = item.categoryId;
  // A missing or empty category id never matches; then the item's own name and genre decide.
  if (category && !category->isEmpty() && adultCategoryIds.contains(*category)) return true;
  return isAdultItem(item);
}

// Keeps the categories' order and lists each adult id once. An id is marked seen only when adult,
// so a repeated id is checked again after a non-adult first occurrence.
QStringList adultCategoryIds(const QList<Category>& categories) {
  QStringList ids;
  QSet<QString> seen;
  for (const Category& category : categories) {
    if (!seen.contains(category.id) && isAdultCategory(category.name)) {
      seen.insert(category.id);
      ids.append(category.id);
    }
  }
  return ids;
}

namespace {

const QList<Category>& categoriesOf(const CatalogSnapshot& snapshot, ContentType kind) {
  // Series, and any kind other than live and vod, reads the series categories.
  switch (kind) {
    case ContentType::live:
      return snapshot.liveCategories;
    case ContentType::vod:
      return snapshot.vodCategories;
    case ContentType::series:
      break;
  }
  return snapshot.seriesCategories;
}

QSet<QString> toSet(const QStringList& ids) { return QSet<QString>(ids.cbegin(), ids.cend()); }

}  // namespace

QSet<QString> adultCategoryIdsFor(const CatalogSnapshot& snapshot, ContentType kind) {
  return toSet(adultCategoryIds(categoriesOf(snapshot, kind)));
}

QSet<QString> adultCategoryIdsFor(const std::optional<CatalogSnapshot>& snapshot,
                                  ContentType kind) {
  return snapshot ? adultCategoryIdsFor(*snapshot, kind) : QSet<QString>();
}

QSet<QString> allAdultCategoryIds(const CatalogSnapshot& snapshot) {
  QSet<QString> ids;
  for (const ContentType kind : {ContentType::live, ContentType::vod, ContentType::series}) {
    for (const QString& id : adultCategoryIds(categoriesOf(snapshot, kind))) ids.insert(id);
  }
  return ids;
}

QSet<QString> allAdultCategoryIds(const std::optional<CatalogSnapshot>& snapshot) {
  return snapshot ? allAdultCategoryIds(*snapshot) : QSet<QString>();
}

bool adultLockActive(const QSet<QString>& adultCategoryIds, bool lockAdult,
                     const QStringList& lockedCategoryIds) {
  // True only when the adult lock is on and at least one locked id is an adult category.
  if (!lockAdult || lockedCategoryIds.isEmpty() || adultCategoryIds.isEmpty()) return false;
  for (const QString& id : lockedCategoryIds) {
    if (adultCategoryIds.contains(id)) return true;
  }
  return false;
}

QStringList mergedLockedCategoryIds(const QList<Category>& categories, bool lockAdult,
                                    const QStringList& lockedCategoryIds) {
  // With the lock off, the given list returns unchanged. With it on, the given ids keep their
  // order, adult ids not already there follow, and duplicates are dropped.
  if (!lockAdult) return lockedCategoryIds;
  QStringList merged;
  QSet<QString> seen;
  const auto add = [&](const QString& id) {
    if (!seen.contains(id)) {
      seen.insert(id);
      merged.append(id);
    }
  };
  for (const QString& id : lockedCategoryIds) add(id);
  for (const QString& id : adultCategoryIds(categories)) add(id);
  return merged;
}

namespace {

QList<Category> adultCategoriesLast(const QList<Category>& categories) {
  return adultItemsLast(categories,
                        [](const Category& category) { return isAdultCategory(category.name); });
}

QList<MediaItem> adultContentLast(const QList<MediaItem>& items, const QList<Category>& categories) {
  const QSet<QString> adultIds = toSet(adultCategoryIds(categories));
  return adultItemsLast(items,
                        [&adultIds](const MediaItem& item) { return isAdultContent(item, adultIds); });
}

}  // namespace

// Each list is reordered on its own, and items use the adult ids of their own kind's categories.
CatalogSnapshot adultLastCatalog(const CatalogSnapshot& snapshot) {
  CatalogSnapshot out;
  out.liveCategories = adultCategoriesLast(snapshot.liveCategories);
  out.vodCategories = adultCategoriesLast(snapshot.vodCategories);
  out.seriesCategories = adultCategoriesLast(snapshot.seriesCategories);
  out.liveStreams = adultContentLast(snapshot.liveStreams, snapshot.liveCategories);
  out.vodStreams = adultContentLast(snapshot.vodStreams, snapshot.vodCategories);
  out.seriesList = adultContentLast(snapshot.seriesList, snapshot.seriesCategories);
  out.fetchedAt = snapshot.fetchedAt;
  out.playlistId = snapshot.playlistId;
  return out;
}

QStringList adultLabelsLast(const QStringList& labels) {
  return adultItemsLast(labels, [](const QString& label) { return isAdultGroupName(label); });
}

// Output order: preferred labels that are present and not adult, in preferred order; then the
// other present non-adult labels in their own order; then the adult labels in adultLabelsLast's
// order. Duplicates in present are dropped. For example, present [B, A, B] and preferred [A, C],
// with neither label adult, give [A, B].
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
  for (const QString& label : adultLabelsLast(unique)) {
    if (isAdultGroupName(label)) out.append(label);
  }
  return out;
}

qsizetype adultLabelMemoSize() { return labelMemo().size(); }

qsizetype adultCategoryMemoSize() { return categoryMemo().size(); }

// Clears only the calling thread's memos.
void clearAdultMemos() {
  labelMemo().clear();
  categoryMemo().clear();
}

}  // namespace orvane
