#include "catalog/live_sections.h"
#include "test_texts.h"
#include "catalog/live_text.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

struct SectionCase {
  const char16_t* name;
  const char16_t* category;  // nullptr: no category
  const char16_t* section;
};


std::optional<QString> sectionCategory(const char16_t* text) {
  return text ? std::optional<QString>(str(text)) : std::nullopt;
}

void expectSections(std::initializer_list<SectionCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(classifyLiveContent(str(c.name), sectionCategory(c.category)), str(c.section))
        << str(c.name).toStdString() << " / " << (c.category ? str(c.category).toStdString() : "-");
  }
}

}  // namespace

TEST(LiveText, FoldAndDecorators) {
  EXPECT_EQ(live_text::foldTr(u"İSTANBUL Işık ŞÇĞÜÖÂ"), QStringLiteral("istanbul isik scguoa"));
  EXPECT_EQ(live_text::stripLiveNameDecorators(u"12. [tr] hd kanal"), QStringLiteral("kanal"));
  EXPECT_EQ(live_text::stripLiveNameDecorators(u"  tr | uk: kanal 1 "), QStringLiteral("kanal 1"));
  EXPECT_EQ(live_text::stripLiveNameDecorators(u"1) 2) 3) 4) 5) kanal"), QStringLiteral("5) kanal"));
  EXPECT_EQ(live_text::stripLiveNameDecorators(u"hdkanal"), QStringLiteral("hdkanal"));
}

TEST(LiveText, BeinShorthandSlots) {
  struct Case {
    const char16_t* folded;
    int slot;  // 0: none
  };
  const Case cases[] = {
      {u"b3 hd", 3},          {u"tr bsport 12", 12}, {u"tr: b 1 fhd", 1},  {u"bspor15", 15},
      {u"b16 hd", 0},         {u"b0", 0},            {u"bbc 2", 0},        {u"bein 3", 0},
      {u"baby 1", 0},         {u"b3 kanal", 0},      {u"bsports4sports", 4}, {u"", 0},
      {u"12. b7 backup", 7},  {u"turb2", 2},
  };
  for (const auto& c : cases) {
    const std::optional<int> slot = live_text::beinSportsShorthandSlot(str(c.folded));
    EXPECT_EQ(slot.value_or(0), c.slot) << str(c.folded).toStdString();
  }
}

TEST(LiveSections, BeinChannels) {
  expectSections({
      {u"B3 HD", u"SPOR", u"beIN Spor"},
      {u"B16 HD", u"SPOR", u"Spor"},
      {u"BBC 2", u"SPOR", u"Spor"},
      {u"B3 HD", u"Kanallar", u"Diğer"},
      {u"beIN SPORTS MAX 2", nullptr, u"beIN Spor"},
      {u"beIN SPORTS 1 HD", u"TR | Spor", u"beIN Spor"},
      {u"beIN BOX OFFICE 1", nullptr, u"Sinema"},
      {u"beIN IZ", nullptr, u"Belgesel"},
      {u"beIN GURME", nullptr, u"Belgesel"},
      {u"beIN CONNECT", nullptr, u"beIN Connect"},
      {u"beIN 4", nullptr, u"beIN Spor"},
      {u"beIN Haber", nullptr, u"Ulusal"},
      {u"Kanal Mavi", u"beIN Kids", u"Çocuk"},
  });
}

TEST(LiveSections, BrandFamilies) {
  expectSections({
      {u"TRT 1", nullptr, u"Ulusal"},
      {u"TRT Spor Yıldız", nullptr, u"Spor"},
      {u"TRT Çocuk", nullptr, u"Çocuk"},
      {u"TRT Müzik", nullptr, u"Müzik"},
      {u"TRT Avaz", nullptr, u"Ulusal"},
      {u"Exxen", nullptr, u"Sinema"},
      {u"Exxen Spor 1", nullptr, u"Spor"},
      {u"Tivibu Kanal 2", nullptr, u"Ulusal"},
      {u"Tivibu Belgesel", nullptr, u"Belgesel"},
      {u"Tabii", nullptr, u"Ulusal"},
      {u"Tabii Spor 2", nullptr, u"Spor"},
      {u"S Sport Plus", nullptr, u"Spor"},
      {u"Kanal 1", u"D-Smart", u"Ulusal"},
      {u"BluTV Kanal", nullptr, u"Sinema"},
      {u"Sky Sport Main", nullptr, u"Spor"},
      {u"DAZN 1", nullptr, u"Spor"},
  });
}

TEST(LiveSections, NameAndCategoryKeywords) {
  expectSections({
      {u"XXX Gold", nullptr, u"Yetişkin"},
      {u"Kanal 5", u"XXX | ADULT", u"Yetişkin"},
      {u"Power FM", nullptr, u"Radyo"},
      {u"Kanal Ses", u"Radyo", u"Radyo"},
      {u"Minika Go", nullptr, u"Çocuk"},
      {u"Nick Jr", nullptr, u"Çocuk"},
      {u"Kanal Kid", nullptr, u"Çocuk"},
      {u"Kanal Kidz", nullptr, u"Diğer"},
      {u"Eurosport 1", nullptr, u"Spor"},
      {u"GS TV", nullptr, u"Spor"},
      {u"Discovery Science", nullptr, u"Belgesel"},
      {u"Kral Pop", nullptr, u"Müzik"},
      {u"Show TV", nullptr, u"Ulusal"},
      {u"Fox", nullptr, u"Ulusal"},
      {u"Fox Sports", nullptr, u"Spor"},
      {u"NOW", nullptr, u"Ulusal"},
      {u"Kanal Now 2", nullptr, u"Diğer"},
      {u"FILM: Kanal", nullptr, u"Sinema"},
      {u"Kanal Mavi", u"TR | ULUSAL", u"Ulusal"},
      {u"Kanal Mavi", u"Yerli Film 7/24", u"Sinema"},
      {u"Kanal Mavi", u"Sinema", u"Sinema"},
      // without keywords, the content group of the category, or of the name without one
      {u"Kanal Prime", nullptr, u"Sinema"},
      {u"Kanal Prime", u"Karışık", u"Diğer"},
      {u"Kanal Mavi", nullptr, u"Diğer"},
  });
}

TEST(LiveSections, SectionOfLabels) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Yetişkin", u"Yetişkin"},   {u"Film & Dizi", u"Sinema"},   {u"Tivibu Sinema", u"Sinema"},
      {u"beIN Connect", u"beIN Connect"}, {u"BEIN CONNECT TV", u"beIN Connect"},
      {u"beIN Spor", u"beIN Spor"}, {u"Motor Sporları", u"Spor"}, {u"ESPN", u"Spor"},
      {u"TRT Belgesel", u"Belgesel"}, {u"TRT Çocuk", u"Çocuk"},  {u"TRT Müzik", u"Müzik"},
      {u"Radyo", u"Radyo"},         {u"beIN Haber", u"Ulusal"},   {u"Tabi", u"Ulusal"},
      {u"Diğer", u"Diğer"},         {u"Bilinmeyen", u"Diğer"},
  };
  for (const auto& [label, section] : cases) {
    EXPECT_EQ(liveSectionOf(str(label)), str(section)) << str(label).toStdString();
  }
  EXPECT_EQ(liveSectionRank(u"Ulusal"), 0);
  EXPECT_EQ(liveSectionRank(u"Diğer"), 9);
  EXPECT_EQ(liveSectionRank(u"Yetişkin"), -1);
}
