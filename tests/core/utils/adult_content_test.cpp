/*
 * Tests how labels, category names and group names are flagged as adult, and how lists are
 * reordered so that flagged items go last. The label and category checks memoise their answers per
 * thread, so each table case is asked twice to show that a remembered answer matches the first
 * one. The memo tests show the bound and clearing behaviour through the size counters, and show
 * that a category check also fills the label memo. The ordering helpers keep the order of
 * unflagged items and call the predicate once per item.
 */
#include "core/utils/adult_content.h"

#include <gtest/gtest.h>

#include <thread>

using namespace orvane;

namespace {

// A text and whether it is expected to be flagged.
struct FlagCase {
  const char16_t* text;
  bool adult;
};

// Turns a UTF-16 literal, which may hold Turkish or accented letters, into a QString.
QString str(const char16_t* text) { return QString::fromUtf16(text); }

}  // namespace

TEST(AdultContent, LabelTable) {
  // The age-mark cases show that a mark counts only as a whole number: 2018, 121+ and E18 stay
  // unflagged, while +18, 18 + and 21+ are flagged.
  const FlagCase cases[] = {
      // word list: substring test on folded text
      {u"Adult Swim", true},
      {u"Erotik Filmler", true},
      {u"ADULTÈRE", true},
      {u"Âdult", true},
      {u"XXX Box", true},
      {u"PORNHUB", true},
      {u"For Adults", true},
      {u"YETİŞKİN", true},
      {u"YETISKIN", true},
      {u"Yetıskın", true},
      {u"Yetişkin", true},
      // age marks
      {u"+18", true},
      {u"18 +", true},
      {u"18plus", true},
      {u"Plus 18", true},
      {u"FSK 18", true},
      {u"fsk18", true},
      {u"Kanal 21+", true},
      {u"Kanal 21 +", true},
      {u"18\u00A0+", true},
      {u"Kanalü21+", true},  // \b is ASCII-only: ü is no word character
      {u"2018", false},
      {u"Movie (2018)", false},
      {u"Kanal 121+", false},
      {u"TR: Haber 21 HD", false},
      {u"Dark Night S02 E18", false},
      // sex words: whole words only, Turkish letters count as letters
      {u"Sexy Hits", true},
      {u"TR: SEX", true},
      {u"Seks Kanalı", true},
      {u"sex-tv", true},
      {u"Middlesex", false},
      {u"Essex", false},
      {u"Sussex News", false},
      {u"Sexton", false},
      {u"Unisex", false},
      {u"Seksen Yıl", false},
      {u"şseks", false},
      {u"çsex", false},
      // plain labels
      {u"", false},
      {u"TR: Spor 1 HD", false},
      {u"Belgesel", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAdultLabel(str(c.text)), c.adult) << str(c.text).toStdString();
    // a second call answers from the memo and must agree
    EXPECT_EQ(isAdultLabel(str(c.text)), c.adult) << str(c.text).toStdString();
  }
}

// Category names follow rules of their own: a bare XX or 18, or one after a country prefix, is
// flagged, while XXL Kids and several XX names with a further word are not.
TEST(AdultContent, CategoryTable) {
  const FlagCase cases[] = {
      {u"DE | XX", true},
      {u"ES| X", true},
      {u"XX Sports", true},
      {u"XX", true},
      {u"18", true},
      {u"UK: XX", true},
      {u"USA XX", true},
      {u"Turkiye | 18", true},
      {u"A18", true},
      {u"TR | FSK18", true},
      {u"[DE] (XX)", true},
      {u"XXX | ADULT +18", true},
      {u"Yetişkin 18+", true},
      {u"XX Sport", false},
      {u"XX Haber", false},
      {u"TR | Ulusal", false},
      {u"DE | News", false},
      {u"EX-YU | Kids", false},
      {u"TR| Sport", false},
      {u"XXL Kids", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAdultCategory(str(c.text)), c.adult) << str(c.text).toStdString();
    EXPECT_EQ(isAdultCategory(str(c.text)), c.adult) << str(c.text).toStdString();
  }
}

TEST(AdultContent, GroupNames) {
  EXPECT_TRUE(isAdultGroupName(QStringLiteral("Yetişkin")));
  EXPECT_TRUE(isAdultGroupName(QStringLiteral("Erotica")));
  EXPECT_FALSE(isAdultGroupName(QStringLiteral("Diğer")));
}

// Empty text is answered without being stored. The memo holds 10001 distinct labels, and a
// repeated label adds nothing; the next new label after that clears the memo, so it then holds
// only that one entry.
TEST(AdultContent, MemoBoundAndEmptyText) {
  clearAdultMemos();
  EXPECT_FALSE(isAdultLabel(QString()));
  EXPECT_FALSE(isAdultCategory(QString()));
  EXPECT_EQ(adultLabelMemoSize(), 0);
  EXPECT_EQ(adultCategoryMemoSize(), 0);

  for (int i = 0; i < 10'001; ++i) isAdultLabel(QStringLiteral("label %1").arg(i));
  EXPECT_EQ(adultLabelMemoSize(), 10'001);
  isAdultLabel(QStringLiteral("label 0"));  // a hit stores nothing
  EXPECT_EQ(adultLabelMemoSize(), 10'001);
  isAdultLabel(QStringLiteral("one more"));
  EXPECT_EQ(adultLabelMemoSize(), 1);

  // A category name goes through the label memo too.
  clearAdultMemos();
  // One category check stores one entry in each memo.
  isAdultCategory(QStringLiteral("DE | XX"));
  EXPECT_EQ(adultCategoryMemoSize(), 1);
  EXPECT_EQ(adultLabelMemoSize(), 1);
}

// The worker thread starts with its own empty memo, and its call leaves the main thread's memo at
// one entry.
TEST(AdultContent, MemosArePerThread) {
  clearAdultMemos();
  isAdultLabel(QStringLiteral("main thread label"));
  qsizetype otherSize = -1;
  bool otherResult = false;
  std::thread worker([&] {
    otherResult = isAdultLabel(QStringLiteral("Erotik"));
    otherSize = adultLabelMemoSize();
  });
  worker.join();
  EXPECT_TRUE(otherResult);
  EXPECT_EQ(otherSize, 1);
  EXPECT_EQ(adultLabelMemoSize(), 1);
}

// The reorder is stable: unflagged items keep their order, then flagged ones keep theirs; the
// predicate runs six times for six items.
TEST(AdultContent, ItemsLastIsStableAndCallsPredicateOnce) {
  const QList<int> items = {1, 8, 2, 9, 3, 7};
  int calls = 0;
  const auto big = [&calls](int v) {
    ++calls;
    return v > 5;
  };
  EXPECT_EQ(adultItemsLast(items, big), (QList<int>{1, 2, 3, 8, 9, 7}));
  EXPECT_EQ(calls, items.size());

  const QList<int> plain = {1, 2, 3};
  // When nothing is flagged, the result shares data with the input list rather than copying it; an
  // empty list stays empty.
  const QList<int> same = adultItemsLast(plain, big);
  EXPECT_TRUE(same.isSharedWith(plain));
  EXPECT_TRUE(adultItemsLast(QList<int>{}, big).isEmpty());
}

// Preferred labels come first in their own order, with absent ones such as Absent dropped, then
// the remaining labels; a duplicate appears once and adult labels go to the end. Here that gives
// Netflix, Komedi, Diğer, then Yetişkin.
TEST(AdultContent, LabelOrderings) {
  const QStringList present = {QStringLiteral("Diğer"), QStringLiteral("Yetişkin"),
                               QStringLiteral("Komedi"), QStringLiteral("Netflix"),
                               QStringLiteral("Komedi")};
  const QStringList preferred = {QStringLiteral("Netflix"), QStringLiteral("Yetişkin"),
                                 QStringLiteral("Komedi"), QStringLiteral("Absent")};
  EXPECT_EQ(orderLabelsAdultLast(present, preferred),
            (QStringList{QStringLiteral("Netflix"), QStringLiteral("Komedi"),
                         QStringLiteral("Diğer"), QStringLiteral("Yetişkin")}));
  EXPECT_EQ(adultLabelsLast({QStringLiteral("XXX"), QStringLiteral("Aile"),
                             QStringLiteral("Yetişkin"), QStringLiteral("Spor")}),
            (QStringList{QStringLiteral("Aile"), QStringLiteral("Spor"), QStringLiteral("XXX"),
                         QStringLiteral("Yetişkin")}));
}
