#include "core/catalog/dead_streams.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

MediaItem item(const char* id, ContentType type, std::optional<QString> streamId,
               std::optional<QString> streamUrl) {
  MediaItem m;
  m.id = QString::fromLatin1(id);
  m.name = m.id;
  m.type = type;
  m.streamId = std::move(streamId);
  m.streamUrl = std::move(streamUrl);
  return m;
}

}  // namespace

TEST(DeadStreams, KeyForms) {
  struct Case {
    QString playlist;
    MediaItem item;
    QString key;
  };
  const Case cases[] = {
      {"p1", item("live_1", ContentType::live, "1", " \thttp://h/live/1.ts\u00A0"),
       "p1|u|http://h/live/1.ts"},
      {"p1", item("live_1", ContentType::live, "1", std::nullopt), "p1|i|live|1"},
      {"p1", item("live_1", ContentType::live, " 1 ", "  "), "p1|i|live|1"},
      {"p1", item("vod_7", ContentType::vod, std::nullopt, std::nullopt), "p1|i|vod|vod_7"},
      {"p1", item("series_3", ContentType::series, "", std::nullopt), "p1|i|series|"},
      {"", item("live_1", ContentType::live, "1", std::nullopt), "|i|live|1"},
      {"", item("live_1", ContentType::live, "1", "u"), "|u|u"},
  };
  for (const Case& c : cases) EXPECT_EQ(deadStreamKey(c.playlist, c.item), c.key);
}

TEST(DeadStreams, HideDead) {
  const QList<MediaItem> items = {item("a", ContentType::live, "1", std::nullopt),
                                  item("b", ContentType::live, "2", std::nullopt),
                                  item("c", ContentType::vod, "3", "http://h/3.mp4")};
  const QSet<QString> dead = {"p1|i|live|2", "p1|u|http://h/3.mp4", "|i|live|1"};

  // Nothing to hide: the very same list comes back.
  EXPECT_TRUE(maybeHideDead(items, dead, false, QString("p1")).isSharedWith(items));
  EXPECT_TRUE(maybeHideDead(items, {}, true, QString("p1")).isSharedWith(items));
  const QList<MediaItem> none;
  EXPECT_TRUE(maybeHideDead(none, dead, true, QString("p1")).isEmpty());

  const QList<MediaItem> visible = maybeHideDead(items, dead, true, QString("p1"));
  ASSERT_EQ(visible.size(), 1);
  EXPECT_EQ(visible[0].id, "a");

  // Without an active playlist the keys use the empty id.
  const QList<MediaItem> noPlaylist = maybeHideDead(items, dead, true, std::nullopt);
  ASSERT_EQ(noPlaylist.size(), 2);
  EXPECT_EQ(noPlaylist[0].id, "b");
}
