#include "models/saved_entry_match.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

MediaItem row(const char* id, const char* name, const char* address,
              ContentType type = ContentType::vod) {
  MediaItem item;
  item.id = QString::fromLatin1(id);
  item.name = QString::fromLatin1(name);
  item.type = type;
  if (address) item.streamUrl = QString::fromLatin1(address);
  return item;
}

SavedRef ref(bool owned, const char* id, ContentType kind, const char* address, const char* name) {
  return SavedRef{owned ? std::optional<QString>(QStringLiteral("p1")) : std::nullopt, kind,
                  QString::fromLatin1(id), QString::fromLatin1(name),
                  savedAddressKey(QString::fromLatin1(address), AddressAccount{})};
}

// One rule for every saved entry: a panel's item by its id while the catalogue lists it, else by
// its address, else by its one exact name; a playlist row by its address and name, else by an
// address one row has, else by a name one row has, never by its position alone; an older entry
// without a profile by its address alone; an entry of another kind, of an ambiguous name or of an
// episode finds nothing.
TEST(SavedEntryMatcherTest, EachEntryFindsTheItemThatNamesIt) {
  const ContentType vod = ContentType::vod;
  const ContentType live = ContentType::live;
  CatalogSnapshot playlist;
  playlist.vodStreams = {row("m3u_0", "Film B", "http://127.0.0.1:9/b.mp4"),
                         row("m3u_1", "Film A", "http://127.0.0.1:9/a.mp4"),
                         row("m3u_2", "Twin", "http://127.0.0.1:9/t1.mp4"),
                         row("m3u_3", "Twin", "http://127.0.0.1:9/t2.mp4"),
                         row("m3u_5", "DUP Spor", "http://127.0.0.1:9/dup.mp4"),
                         row("m3u_6", "DUP Haber", "http://127.0.0.1:9/dup.mp4")};
  playlist.liveStreams = {row("m3u_4", "Film A", "http://127.0.0.1:9/live.ts", live)};
  CatalogSnapshot panel;
  panel.liveStreams = {row("live_1", "Sport Two", "http://127.0.0.1:9/live/1.ts", live),
                       row("live_7", "News One", "http://127.0.0.1:9/live/7.ts", live),
                       row("live_9", "Same", nullptr, live), row("live_8", "Same", nullptr, live)};
  struct Case {
    const char* what;
    const CatalogSnapshot* catalog;
    SavedRef ref;
    const char* expected;  // matched id; null for none
    MatchStrength strength;
  } cases[] = {
      {"a row by its address, not its old id", &playlist,
       ref(true, "m3u_0", vod, "http://127.0.0.1:9/a.mp4", "Film A"), "m3u_1",
       MatchStrength::addressAndName},
      {"a row renamed, by the address one row has", &playlist,
       ref(true, "m3u_0", vod, "http://127.0.0.1:9/a.mp4", "Film A (2020)"), "m3u_1",
       MatchStrength::address},
      {"a row whose address changed, by its one name", &playlist,
       ref(true, "m3u_0", vod, "http://127.0.0.1:9/old-a.mp4", "Film A"), "m3u_1",
       MatchStrength::name},
      {"a row whose name two rows have", &playlist,
       ref(true, "m3u_0", vod, "http://127.0.0.1:9/old.mp4", "Twin"), nullptr, MatchStrength::none},
      {"two rows of one address: the first by its name", &playlist,
       ref(true, "m3u_6", vod, "http://127.0.0.1:9/dup.mp4", "DUP Spor"), "m3u_5",
       MatchStrength::addressAndName},
      {"two rows of one address: the second by its name", &playlist,
       ref(true, "m3u_5", vod, "http://127.0.0.1:9/dup.mp4", "DUP Haber"), "m3u_6",
       MatchStrength::addressAndName},
      {"an address two rows have, under a name neither has", &playlist,
       ref(true, "m3u_5", vod, "http://127.0.0.1:9/dup.mp4", "DUP"), nullptr, MatchStrength::none},
      {"a row without an address, by its one name", &playlist,
       ref(true, "m3u_0", vod, "", "Film A"), "m3u_1", MatchStrength::name},
      {"a row without an address whose name two have, never by its position", &playlist,
       ref(true, "m3u_2", vod, "", "Twin"), nullptr, MatchStrength::none},
      {"a row of another kind with the name", &playlist,
       ref(true, "m3u_9", ContentType::series, "", "Film A"), nullptr, MatchStrength::none},
      {"an older entry by its address", &playlist,
       ref(false, "m3u_7", vod, "http://127.0.0.1:9/b.mp4", "Film B"), "m3u_0",
       MatchStrength::addressAndName},
      {"an older entry of another address, never by id or name", &playlist,
       ref(false, "m3u_1", vod, "http://127.0.0.1:9/beta.mp4", "Film A"), nullptr,
       MatchStrength::none},
      {"an episode", &playlist, ref(true, "ep_1", ContentType::series, "", "Film A"), nullptr,
       MatchStrength::none},
      {"a panel item by its id", &panel, ref(true, "live_7", live, "", "News One"), "live_7",
       MatchStrength::id},
      {"a panel item renamed (its name now another id's), kept on its id", &panel,
       ref(true, "live_1", live, "", "News One"), "live_1", MatchStrength::id},
      {"a panel item renamed, kept by its id", &panel, ref(true, "live_1", live, "", "Sport 2"),
       "live_1", MatchStrength::id},
      {"a panel item gone, by its one name", &panel, ref(true, "live_2", live, "", "Sport Two"),
       "live_1", MatchStrength::name},
      {"a panel item gone, by its address", &panel,
       ref(true, "live_2", live, "http://127.0.0.1:9/live/7.ts", "Other"), "live_7",
       MatchStrength::address},
      {"a panel item gone whose name two have", &panel, ref(true, "live_2", live, "", "Same"),
       nullptr, MatchStrength::none},
  };
  for (const Case& c : cases) {
    const SavedEntryMatcher matcher(*c.catalog, AddressAccount{}, {c.ref});
    const SavedMatch found = matcher.match(c.ref);
    EXPECT_EQ(found.item ? found.item->id : QString(),
              c.expected ? QString::fromLatin1(c.expected) : QString())
        << c.what;
    EXPECT_EQ(found.strength, c.strength) << c.what;
  }
}

// Addresses that carry the account key as those that do not: two rows of one name in two groups
// stay apart by their addresses.
TEST(SavedEntryMatcherTest, AccountBearingAddressesMatchByTheirKey) {
  const AddressAccount account{QStringLiteral("alice"), QStringLiteral("s3cret")};
  CatalogSnapshot playlist;
  playlist.liveStreams = {
      row("m3u_0", "Kanal", "http://127.0.0.1:9/live/alice/s3cret/2.ts", ContentType::live),
      row("m3u_1", "Kanal", "http://127.0.0.1:9/live/alice/s3cret/1.ts", ContentType::live)};
  SavedRef saved{QStringLiteral("p1"), ContentType::live, QStringLiteral("m3u_0"),
                 QStringLiteral("Kanal"), QStringLiteral("http://127.0.0.1:9/live/1.ts")};
  const SavedEntryMatcher matcher(playlist, account, {saved});
  const MediaItem* found = matcher.find(saved);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, QStringLiteral("m3u_1"));
  EXPECT_EQ(matcher.addressKeyOf(*found), saved.addressKey);
}

}  // namespace
