#include "catalog/live_channel_facets.h"
#include "test_texts.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {


std::optional<QString> facetCategory(const char16_t* text) {
  return text ? std::optional<QString>(str(text)) : std::nullopt;
}

struct CountryCase {
  const char16_t* name;
  const char16_t* category;  // nullptr: none
  const char16_t* country;
};

void expectCountries(std::initializer_list<CountryCase> cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(detectLiveCountry(str(c.name), facetCategory(c.category)), str(c.country))
        << str(c.name).toStdString() << " / " << (c.category ? str(c.category).toStdString() : "-");
  }
}

}  // namespace

TEST(LiveFacets, CountryOrder) {
  EXPECT_EQ(liveCountryRank(u"Türkiye"), 0);
  EXPECT_EQ(liveCountryRank(u"Diğer"), 61);
  EXPECT_EQ(liveCountryRank(u"Yetişkin"), 62);
}

TEST(LiveFacets, ForeignPacksNeverGiveACountry) {
  expectCountries({
      {u"TRT 1", u"Yabancı Kanallar", u"Diğer"},
      {u"DE: Kanal 1", u"YABANCI", u"Diğer"},
      {u"UK: Kanal 1", u"International", u"Diğer"},
      {u"Kanal 1", u"worldwide mix", u"Diğer"},
      {u"Kanal 1", u"Foreign | DE", u"Diğer"},
      {u"Kanal 1", u"XX | Mix", u"Diğer"},
      {u"Kanal 1", u"XXL Mix", u"Diğer"},  // "xxl" is no token "xx": no country from it either
  });
}

TEST(LiveFacets, TurkishLookingNames) {
  expectCountries({
      // long brand stems count anywhere, short ones at the start or after a digit
      {u"Show TV HD", nullptr, u"Türkiye"},
      {u"XSHOWTV", nullptr, u"Türkiye"},
      {u"1ATV", nullptr, u"Türkiye"},
      {u"HD ATV", nullptr, u"Türkiye"},
      {u"SABATV", nullptr, u"Diğer"},
      {u"Kanal 7 Avrupa", nullptr, u"Türkiye"},
      // a city of the pattern as a word
      {u"Kanal Ankara", nullptr, u"Türkiye"},
      {u"Aydın Kanal", nullptr, u"Türkiye"},
      {u"Aydin Kanal", nullptr, u"Türkiye"},
      {u"Vanilla", nullptr, u"Diğer"},
      // a domestic genre category
      {u"Kanal Mavi", u"Yerel Kanallar", u"Türkiye"},
      {u"Kanal Mavi", u"Kanallar", u"Diğer"},
  });
}

TEST(LiveFacets, DumpFoldersAndCategoryCountry) {
  expectCountries({
      // Turkish-looking in a dump folder: Türkiye, unless the name itself names that country
      {u"Show TV", u"Bosna | Mix", u"Türkiye"},
      {u"Show TV Bosna", u"Bosna | Mix", u"Bosna"},
      {u"Star TV", u"AT | Kanallar", u"Türkiye"},
      // not Turkish-looking: the category's country
      {u"Kanal Mavi", u"Bosna | Mix", u"Bosna"},
      {u"Kanal Mavi", u"DE | Mix", u"Almanya"},
      // Turkish-looking in another country's folder: only beIN-like names keep it
      {u"Show TV", u"DE | Mix", u"Türkiye"},
      {u"beIN Sports 1", u"DE | Sport", u"Almanya"},
      {u"B3 HD", u"FR | Sport", u"Fransa"},
      // the name's own country comes first
      {u"DE: Kanal 1", u"TR | Ulusal", u"Almanya"},
      {u"beIN Sports TR", u"DE | Sport", u"Türkiye"},
  });
}

TEST(LiveFacets, FacetsOfChannels) {
  struct Case {
    const char16_t* name;
    const char16_t* category;
    LiveChannelFacets facets;
  };
  const Case cases[] = {
      {u"beIN Sports 1", u"TR | Spor", {"Türkiye", "beIN Spor"}},
      {u"beIN Sports 1", u"DE | Sport", {"Almanya", "Spor"}},
      {u"TRT 1", u"TR | Ulusal", {"Türkiye", "Ulusal"}},
      {u"Kanal Gece", u"DE | XXX", {"Yetişkin", "Almanya"}},
      {u"Kanal Gece", u"XXX 4K", {"Yetişkin", "4K"}},
      {u"Brazzers TV", nullptr, {"Yetişkin", "Brazzers"}},
      {u"Gece 1", u"XXX Reality Kings", {"Yetişkin", "Reality Kings"}},
      {u"Gece 1", u"XXX Gece Yarisi Ozel Koleksiyon Kanallar", {"Yetişkin", "Gece Yarisi Ozel Koleksiyon Kanallar"}},
      {u"Gece 1", u"XXX Gece Yarisi Ozel Koleksiyon Kanallari", {"Yetişkin", "Genel"}},
      {u"XXX Gece", nullptr, {"Yetişkin", "Genel"}},
  };
  for (const auto& c : cases) {
    MediaItem channel;
    channel.id = QStringLiteral("live_1");
    channel.name = str(c.name);
    std::optional<Category> cat;
    if (c.category) cat = Category{QStringLiteral("1"), str(c.category), std::nullopt};
    EXPECT_EQ(facetsForLive(channel, cat), c.facets)
        << str(c.name).toStdString() << " gave " << facetsForLive(channel, cat).country.toStdString()
        << " / " << facetsForLive(channel, cat).content.toStdString();
  }
  EXPECT_TRUE(isLiveAdult(QStringLiteral("Kanal"), QStringLiteral("DE | XX")));
  EXPECT_FALSE(isLiveAdult(QStringLiteral("Kanal"), std::nullopt));
}
