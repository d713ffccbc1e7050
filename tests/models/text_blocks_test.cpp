#include "models/text_blocks.h"

#include <gtest/gtest.h>

#include <QtConcurrent>

#include <cstdlib>
#include <cstring>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/utils/utf8_text.h"
#include "models/media_item.h"
#include "models/packed_text.h"

using namespace orvane;

namespace {

quintptr blockOf(QStringView text) {
  return reinterpret_cast<quintptr>(text.data()) & ~quintptr(PackedText::kBlockBytes - 1);
}

// While it lives, new blocks come from memory the heap has already used and kept, filled with
// other bytes, as an app's blocks often do; fresh memory from the system would read as zero and
// hide a missing end mark.
class UsedHeap {
 public:
  UsedHeap() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    void* used = std::malloc(16 << 20);
    std::memset(used, 0x5A, 16 << 20);
    asm volatile("" : : "r"(used) : "memory");  // the bytes must really be written before the free
    std::free(used);
#endif
  }
  ~UsedHeap() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
#endif
  }
};

// Texts placed in blocks read exactly as the ordinary decoding reads them, malformed bytes and
// byte-order marks included, and the ones too long for a block come out whole. Each ends with
// the end mark that calls reading up to it expect.
TEST(TextBlocks, DecodesAsTheOrdinaryReadingDoes) {
  const QByteArray turkishPlot = QByteArray("Çığ öğünü ").repeated(400);  // past a block's limit
  const QByteArray cases[] = {
      "",
      "Kanal 1 HD",
      "Çocuk Ğ şİ",
      "\xD9\x82\xD9\x86\xD8\xA7\xD8\xA9",  // Arabic
      "\xF0\x9F\x98\x80 Film",             // a surrogate pair
      "\xEF\xBB\xBF"
      "BOM first",
      "mid \xEF\xBB\xBF BOM",
      "bad \xC3\x28 byte",
      "overlong \xC0\xAF",
      "cut short \xE2\x82",
      "\x80 lone",
      "surrogate \xED\xA0\x80",
      turkishPlot,
      QByteArray(5000, 'a'),
  };
  const UsedHeap usedHeap;
  TextBlocks blocks;
  QList<QString> placed;
  for (const QByteArray& bytes : cases) {
    SCOPED_TRACE(bytes.left(40).toStdString());
    placed.append(blocks.utf8(bytes));
    EXPECT_EQ(placed.back(), utf8Text(bytes));
  }
  // Checked once all are placed, so that a text placed right after another would show.
  for (const QString& text : placed)
    EXPECT_EQ(text.utf16()[text.size()], u'\0') << text.left(40).toStdString();
  EXPECT_EQ(blocks.joined(u"vod_", u"12345"), QStringLiteral("vod_12345"));
  EXPECT_EQ(blocks.joined(u"", u""), QString());
  EXPECT_EQ(blocks.joined(u"ab", QString(5000, QLatin1Char('c'))).size(), 5002);
}

// A placed text is kept by PackedText as a view into its block: no copy, side by side with its
// neighbours, and the block lives as long as any text in it, on any thread, after the writer is
// gone. Changing a text handed out never reaches the texts beside it.
TEST(TextBlocks, PackedTextsShareTheirBlockAndOutliveTheWriter) {
  QList<MediaItem> items;
  QString handedOut;
  {
    TextBlocks blocks;
    for (int i = 0; i < 3000; ++i) {  // about 6 MB of text: several blocks
      MediaItem item;
      const QByteArray number = QByteArray::number(i);
      item.streamId = blocks.utf8(number);
      item.id = blocks.joined(u"vod_", item.streamId.view());
      item.plot = blocks.utf8(QByteArray("Konu " + number + ' ' + QByteArray(1000, 'x')));
      items.append(item);
    }
    handedOut = blocks.utf8("Ödül");
    EXPECT_NE(blockOf(items.front().plot.view()), blockOf(items.back().plot.view()));
    const QString plot = *items[7].plot;
    EXPECT_EQ(items[7].plot.view().data(), plot.constData());  // no copy on the way in or out
    EXPECT_EQ(blockOf(items[7].id), blockOf(items[7].streamId.view()));
  }

  // The writer is gone; copies made and dropped on other threads leave every text as it was.
  QList<MediaItem> shared = items;
  QtConcurrent::blockingMap(QList<int>{0, 1, 2, 3, 4, 5, 6, 7}, [&](int) {
    for (int round = 0; round < 10; ++round) {
      QList<MediaItem> mine = std::as_const(shared);
      mine.detach();
    }
  });
  shared.clear();

  QString neighbour = items[1].id;
  items[0].id.clear();
  neighbour.append(QStringLiteral("!!!!"));  // must not write over the texts placed after it
  neighbour[0] = QLatin1Char('X');
  handedOut.append(QStringLiteral(" töreni"));
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const QString number = QString::number(i);
    EXPECT_EQ(items[i].streamId, number);
    if (i > 0) {
      EXPECT_EQ(items[i].id, QStringLiteral("vod_") + number);
    }
    EXPECT_TRUE(items[i].plot->startsWith(QStringLiteral("Konu ") + number + QLatin1Char(' ')));
  }
  EXPECT_EQ(neighbour, QStringLiteral("Xod_1!!!!"));
  EXPECT_EQ(handedOut, QString::fromUtf8("Ödül töreni"));
  items.clear();
  neighbour.clear();
}

}  // namespace
