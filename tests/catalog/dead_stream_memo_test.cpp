#include "catalog/dead_stream_memo.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Items of one kind: every third without an address (keyed by stream id), the others with
// addresses some of which carry the blanks real playlists have around them.
QList<MediaItem> memoItems(ContentType type, const QString& prefix, int count) {
  QList<MediaItem> out;
  for (int i = 0; i < count; ++i) {
    MediaItem m;
    m.id = QStringLiteral("%1_%2").arg(prefix).arg(i);
    m.name = m.id;
    m.type = type;
    m.streamId = QString::number(i);
    if (i % 3 != 0) {
      const QString url = QStringLiteral("http://127.0.0.1:9/%1/%2.ts").arg(prefix).arg(i);
      m.streamUrl = i % 4 == 0 ? QStringLiteral(" ") + url + QStringLiteral("\t") : url;
    }
    out.append(m);
  }
  return out;
}

QStringList memoIds(const QList<MediaItem>& items) {
  QStringList ids;
  for (const MediaItem& m : items) ids << m.id;
  return ids;
}

DeadStreamMemo::Lists memoLists(const QString& prefix) {
  return {memoItems(ContentType::live, prefix + QStringLiteral("live"), 40),
          memoItems(ContentType::vod, prefix + QStringLiteral("vod"), 20),
          memoItems(ContentType::series, prefix + QStringLiteral("series"), 10)};
}

// Every fifth item of each list marked for p1, plus keys the rule must leave out: another
// profile's, an uppercase digest and an older form naming an address nobody lists.
QSet<QString> memoMarks(const DeadStreamMemo::Lists& lists) {
  QSet<QString> marks;
  for (const QList<MediaItem>& list : lists)
    for (qsizetype i = 0; i < list.size(); i += 5)
      marks << deadStreamKey(QStringLiteral("p1"), list[i]);
  marks << deadStreamKey(QStringLiteral("p2"), lists[0][1])
        << deadStreamKey(QStringLiteral("p1"), lists[0][2])
               .toUpper()
               .replace(QStringLiteral("P1|H|"), QStringLiteral("p1|h|"))
        << QStringLiteral("p1|u|http://127.0.0.1:9/gone.ts");
  return marks;
}

constexpr ContentType kMemoKinds[] = {ContentType::live, ContentType::vod, ContentType::series};

// The memo against the key rule itself (maybeHideDead, isDeadStream), for its own lists, parts
// of them and items it never saw; built fresh, and built after a memo of other lists of the same
// sizes (whose keys must not be taken for these).
TEST(DeadStreamMemoTest, AgreesWithTheKeyRuleForItsListsAndAnyOtherItem) {
  const DeadStreamMemo::Lists lists = memoLists(QStringLiteral("a"));
  const QSet<QString> marks = memoMarks(lists);
  const QString p1 = QStringLiteral("p1");
  const auto fresh = DeadStreamMemo::build({lists, marks, p1, nullptr});
  const auto other = DeadStreamMemo::build({memoLists(QStringLiteral("b")), marks, p1, nullptr});
  const auto chained = DeadStreamMemo::build({lists, marks, p1, other});
  const auto again = DeadStreamMemo::build({lists, marks, p1, fresh});
  // Addresses nobody marked, and a stream id (3) no mark names.
  const QList<MediaItem> stranger = memoItems(ContentType::live, QStringLiteral("alive"), 5).mid(1);
  for (const auto& memo : {fresh, chained, again}) {
    ASSERT_TRUE(memo->hidesAny());
    const bool urlKeys = hasDeadUrlKey(marks, p1);
    for (ContentType kind : kMemoKinds) {
      const QList<MediaItem>& all = lists[std::size_t(kind)];
      SCOPED_TRACE(contentTypeName(kind));
      EXPECT_EQ(memoIds(memo->visible(kind)),
                memoIds(maybeHideDead(all, marks, true, std::optional<QString>(p1))));
      EXPECT_LT(memo->visible(kind).size(), all.size());
      EXPECT_TRUE(memo->withoutDead(all).isSharedWith(memo->visible(kind)));
      EXPECT_EQ(memoIds(memo->withoutDead(all.mid(2, 9))),
                memoIds(maybeHideDead(all.mid(2, 9), marks, true, std::optional<QString>(p1))));
      for (const MediaItem& item : all)
        EXPECT_EQ(memo->isDead(item), isDeadStream(marks, p1, urlKeys, item))
            << item.id.toStdString();
    }
    EXPECT_TRUE(memo->withoutDead(stranger).isSharedWith(stranger));
  }
  // Without the catalogue the marks still answer for single items.
  const auto bare = fresh->withoutLists();
  EXPECT_TRUE(bare->visible(ContentType::live).isEmpty());
  EXPECT_TRUE(bare->isDead(lists[0][5]));
  EXPECT_FALSE(bare->isDead(lists[0][6]));
}

TEST(DeadStreamMemoTest, WithoutMarksOfTheProfileTheListsAreSharedAndPlacesFoundByTable) {
  DeadStreamMemo::Lists lists = memoLists(QStringLiteral("c"));
  // The same id twice: the first place counts, as a scan from the front finds it.
  lists[0][30].id = lists[0][4].id;
  QSet<QString> marks{deadStreamKey(QStringLiteral("p2"), lists[0][1])};
  const auto memo = DeadStreamMemo::build({lists, marks, QStringLiteral("p1"), nullptr});
  EXPECT_FALSE(memo->hidesAny());
  for (ContentType kind : kMemoKinds) {
    const QList<MediaItem>& shown = memo->visible(kind);
    EXPECT_TRUE(shown.isSharedWith(lists[std::size_t(kind)]));
    for (qsizetype i = 0; i < shown.size(); ++i) {
      if (kind == ContentType::live && i == 30) continue;
      EXPECT_EQ(memo->indexOf(kind, shown[i].id), i);
    }
  }
  EXPECT_EQ(memo->indexOf(ContentType::live, lists[0][4].id), 4);
  EXPECT_EQ(memo->indexOf(ContentType::live, QStringLiteral("nobody")), std::nullopt);
  EXPECT_EQ(memo->indexOf(ContentType::vod, lists[0][2].id), std::nullopt);

  // Marks of the profile: places are those of the shown list, without the dead.
  marks << deadStreamKey(QStringLiteral("p1"), lists[0][0]);
  const auto hiding = DeadStreamMemo::build({lists, marks, QStringLiteral("p1"), memo});
  const QList<MediaItem>& live = hiding->visible(ContentType::live);
  ASSERT_EQ(live.size(), 39);
  EXPECT_EQ(hiding->indexOf(ContentType::live, lists[0][0].id), std::nullopt);
  EXPECT_EQ(hiding->indexOf(ContentType::live, lists[0][1].id), 0);
  EXPECT_EQ(hiding->indexOf(ContentType::live, lists[0][39].id), 38);
  EXPECT_TRUE(hiding->visible(ContentType::vod).isSharedWith(lists[1]));
}

}  // namespace
