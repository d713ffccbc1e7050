/*
 * Checks the category-label helpers against fixed tables of inputs and expected labels: the
 * country-code key table and its try order, ISO upper-case folding, country detection,
 * content-group detection and label formatting. Each table row's text passes through str() before
 * it is compared with the helper's result. The last test drives both memos past their size limit
 * and depends on clearCategoryLabelMemos running first, so the counts start from zero.
 */
#include "catalog/category_labels.h"
#include "test_texts.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// One table row: the text handed to the helper under test and the label it must return; both go
// through str() before use.
struct TextCase {
  const char16_t* input;
  const char16_t* expected;
};


}  // namespace

// The try order must hold exactly the table's keys and list them by non-increasing length, so a
// longer key is always tried before a shorter one it may contain. Labels repeat across keys, which
// is why the table yields 61 distinct labels from 189 keys.
TEST(CategoryLabels, KeyTablesAgree) {
  QSet<QStringView> tableKeys;
  QSet<QStringView> labels;
  for (const auto& [key, label] : countryCodeLabels) {
    tableKeys.insert(key);
    labels.insert(label);
  }
  EXPECT_EQ(tableKeys.size(), 189);
  EXPECT_EQ(labels.size(), 61);
  QSet<QStringView> tried(countryCodeTryOrder.begin(), countryCodeTryOrder.end());
  EXPECT_EQ(tried, tableKeys);
  // Starting at 1 compares each key with the one before it; the streamed index names the first
  // pair that breaks the length order.
  for (std::size_t i = 1; i < countryCodeTryOrder.size(); ++i) {
    EXPECT_GE(countryCodeTryOrder[i - 1].size(), countryCodeTryOrder[i].size()) << i;
  }
}

// Only ASCII letters are upper-cased, and both the dotless ı and the dotted İ become a plain I;
// other non-ASCII letters such as ñ, ç and ü, and emoji, pass through unchanged.
TEST(CategoryLabels, FoldIsoUpper) {
  EXPECT_EQ(foldIsoUpper(u"ıstanbul İzmir"), QStringLiteral("ISTANBUL IZMIR"));
  EXPECT_EQ(foldIsoUpper(u"España"), QStringLiteral("ESPAñA"));
  EXPECT_EQ(foldIsoUpper(u"çay ü 🇹🇷"), QStringLiteral("çAY ü 🇹🇷"));
}

// Worked cases: "Spor 🇩🇪🇫🇷" gives Almanya because the first flag pair wins; "Sport DE HD" gives
// Diğer because a space on each side is neither an edge nor a separator; and "DE/AT/CH" gives
// İsviçre because the fixed order decides among equal-length codes.
TEST(CategoryLabels, CountryTable) {
  const TextCase cases[] = {
      // flag pairs decide first; Argentina's code is the table's Arabic "AR"
      {u"🇹🇷 Ulusal", u"Türkiye"},
      {u"🇦🇷 Futbol", u"Arapça"},
      {u"Spor 🇩🇪🇫🇷", u"Almanya"},
      {u"🇿🇿 Kanal", u"Diğer"},
      // two-letter codes only at an edge or next to a separator
      {u"DE: Sport", u"Almanya"},
      {u"Sport DE HD", u"Diğer"},
      {u"Sport DE", u"Almanya"},
      {u"Sport (DE) HD", u"Almanya"},
      {u"Sport DE | HD", u"Almanya"},
      {u"Sport DE- HD", u"Almanya"},
      {u"SportDE", u"Diğer"},
      {u"de: sport", u"Almanya"},
      // equal lengths: the fixed try order; longer keys first
      {u"DE/AT/CH", u"İsviçre"},
      {u"UNITED KINGDOM | Sport", u"İngiltere"},
      {u"TR | GERMANY", u"Almanya"},
      {u"GREAT BRITAIN", u"İngiltere"},
      {u"EX-YU | Filmovi", u"Balkan"},
      {u"ESPAÑA | Cine", u"İspanya"},
      {u"TÜRKİYE ULUSAL", u"Türkiye"},  // the key never matches the folded name; the keyword does
      {u"Kanal İTA", u"İtalya"},
      // brand camouflage of two-letter codes
      {u"beIN Sports HD", u"Diğer"},
      {u"BE-IN | Sports", u"Diğer"},
      {u"BE | Kanal", u"Belçika"},
      {u"ATV Avrupa", u"Diğer"},
      {u"AT | Kanal", u"Avusturya"},
      {u"ES: ESPN", u"Diğer"},
      {u"ES: Deportes", u"İspanya"},
      {u"AL | Al Jazeera", u"Arapça"},
      {u"AL | Kanal", u"Arnavutluk"},
      {u"BA - EN Kanal", u"Diğer"},
      {u"NO | NOW TV", u"Diğer"},
      // keyword fallback
      {u"Türk Sinema", u"Türkiye"},
      {u"Deutsch Kino", u"Almanya"},
      {u"Russian Kino", u"Rusya"},
      {u"Rusya 24", u"Rusya"},
      {u"Prusia", u"Diğer"},
      {u"Bosna i Hercegovina", u"Bosna"},
      {u"Balkan Hits", u"Balkan"},
      {u"", u"Diğer"},
      {u"🎬🎥", u"Diğer"},
      {u"Kanal", u"Diğer"},
  };
  // Each input is asked twice. The first call computes the label and memoizes it, and the second
  // must return the same label, this time from the memo.
  for (const auto& c : cases) {
    EXPECT_EQ(detectCategoryCountry(str(c.input)), str(c.expected)) << str(c.input).toStdString();
    EXPECT_EQ(detectCategoryCountry(str(c.input)), str(c.expected)) << "from the memo";
  }
}

// Groups come from words in the category name. A short marker such as XX or FM is enough, and a
// category carrying the sports broadcaster's brand always lands in one of its own groups, so a
// general word like Haber still gives Spor.
TEST(CategoryLabels, ContentGroupTable) {
  const TextCase cases[] = {
      {u"XXX Kanallar", u"Yetişkin"},
      {u"DE | XX", u"Yetişkin"},
      {u"Radyo Dinle", u"Radyo"},
      {u"TR: FM Hits", u"Radyo"},
      {u"Çocuk Dünyası", u"Çocuk"},
      {u"KIDS ZONE", u"Çocuk"},
      {u"National Geographic", u"Belgesel"},
      {u"beIN Movies", u"Sinema"},
      {u"beIN Sports 1", u"Spor"},
      {u"beIN iz", u"Belgesel"},
      {u"beIN Gurme", u"Belgesel"},
      {u"beIN Connect", u"beIN Connect"},
      {u"beIN Haber", u"Spor"},  // a beIN category never falls through
      {u"NBA Pass", u"Spor"},
      {u"TR | ULUSAL", u"Ulusal"},
      {u"World News", u"Ulusal"},
      {u"Kral Pop", u"Müzik"},
      {u"EGL Kanallar", u"Sinema"},
      {u"Eglence", u"Sinema"},
      {u"Netflix Diziler", u"Film & Dizi"},
      {u"Yerli Film", u"Film & Dizi"},
      {u"Karışık", u"Diğer"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(categoryContentGroupOf(str(c.input)), str(c.expected)) << str(c.input).toStdString();
  }
}

// Formatting drops leading country codes, separators, stars, dots and emoji, and drops a leading
// generic word (VOD, Film, Filmler, In) when more words follow. A hyphen inside a name becomes a
// middle dot. A label that is only a code stays as it is, an all-blank label becomes empty, and
// TRT is not taken for the code TR.
TEST(CategoryLabels, FormatTable) {
  const TextCase cases[] = {
      {u"TR | ★ ULUSAL ★", u"ULUSAL"},
      {u"VOD - Aksiyon", u"Aksiyon"},
      {u"Film Komedi", u"Komedi"},
      {u"Filmler Komedi", u"Komedi"},
      {u"Kara-Kedi Koleksiyonu", u"Kara · Kedi Koleksiyonu"},
      {u"TR", u"TR"},
      {u"In Cinemas", u"Cinemas"},
      {u"TR | DE | Spor", u"Spor"},
      {u"Diziler | Yerli", u"Yerli"},
      {u"Canlı – Spor", u"Spor"},
      {u"|| Aksiyon ||", u"Aksiyon"},
      {u"● Belgesel ●", u"Belgesel"},
      {u"🎬 Sinema 🍿", u"Sinema"},
      {u"  ", u""},
      {u"TRT Belgesel", u"TRT Belgesel"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatCategoryLabel(str(c.input)), str(c.expected)) << str(c.input).toStdString();
  }
}

// The loop over 0 to 8000 stores 8001 distinct entries in each memo without any clearing. The next
// new input finds the memo full, so the whole memo is emptied and only that entry remains, which
// gives a size of 1; the DE: Kanal answers show the results stay correct across the clearing.
TEST(CategoryLabels, MemosAreEmptiedWholeWhenFull) {
  clearCategoryLabelMemos();
  for (int i = 0; i <= 8'000; ++i) {
    detectCategoryCountry(QStringLiteral("Kanal %1").arg(i));
    formatCategoryLabel(QStringLiteral("Kanal %1").arg(i));
  }
  EXPECT_EQ(countryMemoSize(), 8'001);
  EXPECT_EQ(labelMemoSize(), 8'001);
  EXPECT_EQ(detectCategoryCountry(QStringLiteral("DE: Kanal")), QStringLiteral("Almanya"));
  EXPECT_EQ(formatCategoryLabel(QStringLiteral("DE: Kanal")), QStringLiteral("Kanal"));
  EXPECT_EQ(countryMemoSize(), 1);
  EXPECT_EQ(labelMemoSize(), 1);
}
