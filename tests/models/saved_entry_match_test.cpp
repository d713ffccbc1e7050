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

// One rule for every saved entry: a playlist row by its address (else its one exact name), a
// panel's item by its id unless a renumbering gave the id to another item, an older entry without
// a profile by its address alone; an entry of another kind, of an ambiguous name or of an episode
// finds nothing.
TEST(SavedEntryMatcherTest, EachEntryFindsTheItemThatNamesIt) {
  CatalogSnapshot playlist;
  playlist.vodStreams = {row("m3u_0", "Film B", "http://127.0.0.1:9/b.mp4"),
                         row("m3u_1", "Film A", "http://127.0.0.1:9/a.mp4"),
                         row("m3u_2", "Twin", "http://127.0.0.1:9/t1.mp4"),
                         row("m3u_3", "Twin", "http://127.0.0.1:9/t2.mp4")};
  playlist.liveStreams = {row("m3u_4", "Film A", "http://127.0.0.1:9/live.ts", ContentType::live)};
  CatalogSnapshot panel;
  panel.liveStreams = {row("live_1", "Sport Two", "http://127.0.0.1:9/live/1.ts", ContentType::live),
                       row("live_7", "News One", "http://127.0.0.1:9/live/7.ts", ContentType::live),
                       row("live_9", "Same", nullptr, ContentType::live),
                       row("live_8", "Same", nullptr, ContentType::live)};
  struct Case {
    const char* what;
    const CatalogSnapshot* catalog;
    SavedRef ref;
    const char* expected;  // matched id; null for none
  } cases[] = {
      {"a row by its address, not its old id", &playlist,
       {"m3u_0", ContentType::vod, "http://127.0.0.1:9/a.mp4", "Film A", true}, "m3u_1"},
      {"a row whose address changed, by its one name", &playlist,
       {"m3u_0", ContentType::vod, "http://127.0.0.1:9/old-a.mp4", "Film A", true}, "m3u_1"},
      {"a row whose name two rows have", &playlist,
       {"m3u_0", ContentType::vod, "http://127.0.0.1:9/old.mp4", "Twin", true}, nullptr},
      {"a row without an address, by its id while the name fits", &playlist,
       {"m3u_1", ContentType::vod, "", "Film A", true}, "m3u_1"},
      {"a row without an address whose id went to another row", &playlist,
       {"m3u_0", ContentType::vod, "", "Film A", true}, "m3u_1"},
      {"a row of another kind with the name", &playlist,
       {"m3u_9", ContentType::series, "", "Film A", true}, nullptr},
      {"an older entry by its address", &playlist,
       {"m3u_7", ContentType::vod, "http://127.0.0.1:9/b.mp4", "Film B", false}, "m3u_0"},
      {"an older entry of another address, never by id or name", &playlist,
       {"m3u_1", ContentType::vod, "http://127.0.0.1:9/beta.mp4", "Film A", false}, nullptr},
      {"an episode", &playlist, {"ep_1", ContentType::series, "", "Film A", true}, nullptr},
      {"a panel item by its id", &panel,
       {"live_7", ContentType::live, "", "News One", true}, "live_7"},
      {"a panel id now another item's", &panel,
       {"live_1", ContentType::live, "", "News One", true}, "live_7"},
      {"a panel item renamed, kept by its id", &panel,
       {"live_1", ContentType::live, "", "Sport 2", true}, "live_1"},
      {"a panel item gone, by its one name", &panel,
       {"live_2", ContentType::live, "", "Sport Two", true}, "live_1"},
      {"a panel item gone, by its address", &panel,
       {"live_2", ContentType::live, "http://127.0.0.1:9/live/7.ts", "Other", true}, "live_7"},
      {"a panel item gone whose name two have", &panel,
       {"live_2", ContentType::live, "", "Same", true}, nullptr},
  };
  for (const Case& c : cases) {
    const SavedEntryMatcher matcher(*c.catalog, {c.ref});
    const MediaItem* found = matcher.find(c.ref);
    EXPECT_EQ(found ? found->id : QString(), c.expected ? QString::fromLatin1(c.expected) : QString())
        << c.what;
  }
}

}  // namespace
