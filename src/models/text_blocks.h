#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

namespace orvane {

// Places many short texts side by side in large shared blocks, for the texts of a big catalogue
// read on one thread: one allocation per block instead of one per text, and freeing a text is one
// count down on its block. Each text handed out is an ordinary QString that shares its block, which
// lives as long as any text in it; PackedText keeps such a text in its one word. Texts too long for
// a block, and every text on systems without aligned allocation, come out as ordinary QStrings. Not
// thread-safe: one per reading thread.
class TextBlocks {
 public:
  TextBlocks();
  ~TextBlocks();
  TextBlocks(TextBlocks&& other) noexcept;
  TextBlocks& operator=(TextBlocks&&) = delete;

  // The bytes decoded as utf8Text decodes them.
  QString utf8(QByteArrayView bytes);
  // `head` followed by `tail`.
  QString joined(QStringView head, QStringView tail);

 private:
  // Room for `units` more characters and their end mark, at a start PackedText can point to;
  // false when there is none.
  bool makeRoom(qsizetype units);
  QString taken(char16_t* end);

  QStringDecoder decoder_;
  QArrayData* block_ = nullptr;
  char16_t* next_ = nullptr;
  char16_t* end_ = nullptr;
};

}  // namespace orvane
