/*
 * Checks how dead-stream keys are built and matched. A key is the playlist id, a bar and then one
 * of two forms: h with a SHA-256 digest of the trimmed stream URL, or i with the content type and
 * the trimmed stream id, falling back to the item id. Older u keys that hold the raw address are
 * rewritten into the digest form. The hiding tests show that a list comes back shared when nothing
 * can be hidden. The last test checks that a per-item key set answers exactly as isDeadStream does
 * for every stored form.
 */
#include "catalog/dead_streams.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Builds a bare item holding only the fields that keys are made from; the name simply copies the
// id.
MediaItem deadItem(const char* id, ContentType type, std::optional<QString> streamId,
               std::optional<QString> streamUrl) {
  MediaItem m;
  m.id = QString::fromLatin1(id);
  m.name = m.id;
  m.type = type;
  m.streamId = std::move(streamId);
  m.streamUrl = std::move(streamUrl);
  return m;
}

// SHA-256 of the URLs below, worked out apart from the code.
const QString kHashH1 = "856b75724add28a89710ad245af1cd0381362f660179e932d1e822db3f484016";
const QString kHashU = "0bfe935e70c321c7ca3afc75ce0d0ca2f98b5422e008bb31c00c6d7f1f1c0ad6";
const QString kHashH3 = "306be6562db7ee9e11052a6214934ba87d628df2ea8ed87c7f6478eb671ac321";

}  // namespace

// The rows show the order of choice. A URL that is non-blank after trimming (a no-break space
// counts as blank) wins over the stream id. A blank URL falls back to the trimmed stream id. A
// missing stream id falls back to the item id, but an empty stream id stays empty. An empty
// playlist still yields the leading bar.
TEST(DeadStreams, KeyForms) {
  struct Case {
    QString playlist;
    MediaItem item;
    QString key;
  };
  const Case cases[] = {
      {"p1", deadItem("live_1", ContentType::live, "1", " \thttp://h/live/1.ts\u00A0"),
       "p1|h|" + kHashH1},
      {"p1", deadItem("live_1", ContentType::live, "1", std::nullopt), "p1|i|live|1"},
      {"p1", deadItem("live_1", ContentType::live, " 1 ", "  "), "p1|i|live|1"},
      {"p1", deadItem("vod_7", ContentType::vod, std::nullopt, std::nullopt), "p1|i|vod|vod_7"},
      {"p1", deadItem("series_3", ContentType::series, "", std::nullopt), "p1|i|series|"},
      {"", deadItem("live_1", ContentType::live, "1", std::nullopt), "|i|live|1"},
      {"", deadItem("live_1", ContentType::live, "1", "u"), "|h|" + kHashU},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(deadStreamKey(c.playlist, c.item), c.key);
    EXPECT_TRUE(c.key.startsWith(c.playlist + "|"));  // clearing by the playlist's prefix
  }
}

// Only a u key that names an address is rewritten, by hashing the text after its second bar. h and
// i keys pass through unchanged, including an i key whose id happens to contain the |u| mark.
TEST(DeadStreams, OlderUrlKeysTakeTheCurrentForm) {
  const struct {
    QString stored;
    QString current;
  } cases[] = {
      {"p1|u|http://h/live/1.ts", "p1|h|" + kHashH1},
      {"|u|u", "|h|" + kHashU},
      {"p1|u|", "p1|u|"},  // names no URL
      {"p1|h|" + kHashH1, "p1|h|" + kHashH1},
      {"p1|i|live|1", "p1|i|live|1"},
      {"p1|i|live|a|u|b", "p1|i|live|a|u|b"},  // an id that holds the older mark
  };
  for (const auto& c : cases)
    EXPECT_EQ(currentDeadStreamKey(c.stored), c.current) << c.stored.toStdString();
}

// Marks: stream 2 by id for p1, c's URL digest for p1, and stream 1 by id for the empty playlist.
TEST(DeadStreams, HideDead) {
  const QList<MediaItem> items = {deadItem("a", ContentType::live, "1", std::nullopt),
                                  deadItem("b", ContentType::live, "2", std::nullopt),
                                  deadItem("c", ContentType::vod, "3", "http://h/3.mp4")};
  const QSet<QString> dead = {"p1|i|live|2", "p1|h|" + kHashH3, "|i|live|1"};

  // Nothing to hide: the very same list comes back.
  EXPECT_TRUE(maybeHideDead(items, dead, false, QString("p1")).isSharedWith(items));
  EXPECT_TRUE(maybeHideDead(items, {}, true, QString("p1")).isSharedWith(items));
  const QList<MediaItem> none;
  EXPECT_TRUE(maybeHideDead(none, dead, true, QString("p1")).isEmpty());

  // With p1 active, b is hidden by its id key and c by its URL digest, which leaves only a.
  const QList<MediaItem> visible = maybeHideDead(items, dead, true, QString("p1"));
  ASSERT_EQ(visible.size(), 1);
  EXPECT_EQ(visible[0].id, "a");

  // Without an active playlist the keys use the empty id.
  const QList<MediaItem> noPlaylist = maybeHideDead(items, dead, true, std::nullopt);
  // Only the empty-playlist mark for stream 1 applies, so a goes while b and c stay; c's digest
  // key belongs to p1.
  ASSERT_EQ(noPlaylist.size(), 2);
  EXPECT_EQ(noPlaylist[0].id, "b");

  // Only id keys for the playlist: an item with a URL stays, an id key of its own or not.
  const QList<MediaItem> idsOnly =
      maybeHideDead(items, {"p1|i|live|2", "p1|i|vod|3", "p2|h|" + kHashH3}, true, QString("p1"));
  // b is hidden by its id key. c stays even though p1|i|vod|3 names its stream id, because an item
  // with a URL is keyed by its digest, and the matching digest key belongs to p2.
  ASSERT_EQ(idsOnly.size(), 2);
  EXPECT_EQ(idsOnly[1].id, "c");
}

// Keying an item once and testing it against a playlist's marks answers as isDeadStream does,
// for every form a stored key can take.
TEST(DeadStreams, KeyedItemsAgreeWithTheKeys) {
  // The items cover each key form: a padded URL, an id-only twin, a padded stream id with a blank
  // URL, no stream id, an empty stream id, plain URLs, and a stream id that contains the older URL
  // mark.
  const QList<MediaItem> items = {
      deadItem("live_1", ContentType::live, "1", " \thttp://h/live/1.ts\u00A0"),
      deadItem("live_1", ContentType::live, "1", std::nullopt),
      deadItem("live_2", ContentType::live, " 2 ", "  "),
      deadItem("vod_7", ContentType::vod, std::nullopt, std::nullopt),
      deadItem("series_3", ContentType::series, "", std::nullopt),
      deadItem("c", ContentType::vod, "3", "http://h/3.mp4"),
      deadItem("u", ContentType::live, "9", "u"),
      deadItem("live_a", ContentType::live, "a|u|b", std::nullopt),
  };
  // The marks mix keys that match with ones that must not match under some playlist: an upper-case
  // digest, an older u form, the p1x prefix that merely starts with p1, the h key zz, and keys of
  // p2 and of the empty playlist.
  const QSet<QString> dead = {
      "p1|h|" + kHashH1,     "p1|i|live|2",  "p1|i|vod|vod_7",
      "p2|i|series|",        "|h|" + kHashU, "p1|h|" + kHashH3.toUpper(),
      "p1|u|http://h/3.mp4", "p1x|i|live|1", "p1|h|zz",
      "p1|i|live|a|u|b",     "|i|live|1",    "p2|h|" + kHashH3,
  };
  for (const QString& playlist : {QStringLiteral("p1"), QStringLiteral("p2"), QString()}) {
    const DeadItemKeySet marks(dead, playlist);
    // The URL-key flag is worked out once per playlist and passed into isDeadStream along with the
    // marks.
    const bool urlKeys = hasDeadUrlKey(dead, playlist);
    for (const MediaItem& item : items)
      EXPECT_EQ(marks.contains(deadItemKey(item)), isDeadStream(dead, playlist, urlKeys, item))
          << playlist.toStdString() << " " << item.id.toStdString();
  }
  // p3 starts no mark, so its key set is empty.
  EXPECT_TRUE(DeadItemKeySet(dead, QStringLiteral("p3")).isEmpty());
}
