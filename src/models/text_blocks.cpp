#include "models/text_blocks.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/platform/memory_advice.h"
#include "core/utils/utf8_text.h"
#include "models/packed_text.h"

namespace orvane {

namespace {

using Data = QTypedArrayData<char16_t>;

// Longer texts (a plot, say) are rare enough to take their own allocation.
constexpr qsizetype kMaxPlacedUnits = 4096;

char16_t* startOf(QArrayData* d) {
  return Data::dataStart(static_cast<Data*>(d), alignof(typename Data::AlignmentDummy));
}

// A block is an ordinary QString data block, so the last QString or PackedText to let go of it
// frees it as Qt frees any other (with free(), which aligned_alloc's memory allows).
QArrayData* newBlock() {
#if defined(Q_OS_WIN)
  return nullptr;  // the system's aligned allocations need their own free
#else
  void* room = std::aligned_alloc(PackedText::kBlockBytes, PackedText::kBlockBytes);
  if (!room) return nullptr;
  // One huge page where the system allows: a block is filled whole, and a fault per 4 KiB of it
  // is most of what writing a big catalogue's texts costs on some machines.
  adviseLargeBuffer(room, PackedText::kBlockBytes);
  auto* d = static_cast<QArrayData*>(room);
  d->ref_.storeRelaxed(1);
  d->flags = {};
  d->alloc = qsizetype(
      (PackedText::kBlockBytes - (reinterpret_cast<char*>(startOf(d)) - static_cast<char*>(room))) /
      sizeof(char16_t));
  return d;
#endif
}

void release(QArrayData* d) {
  if (d && !d->deref()) QArrayData::deallocate(d, sizeof(char16_t), alignof(Data::AlignmentDummy));
}

}  // namespace

TextBlocks::TextBlocks()
    : decoder_(QStringDecoder::Utf8,
               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {}

TextBlocks::TextBlocks(TextBlocks&& other) noexcept
    : decoder_(std::move(other.decoder_)),
      block_(std::exchange(other.block_, nullptr)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)) {}

TextBlocks::~TextBlocks() { release(block_); }

bool TextBlocks::makeRoom(qsizetype units) {
  ++units;  // the end mark
  if (units > kMaxPlacedUnits) return false;
  // PackedText needs a text's start on four bytes.
  if (next_) next_ += (reinterpret_cast<quintptr>(next_) / sizeof(char16_t)) & 1;
  if (next_ && end_ - next_ >= units) return true;
  release(block_);
  block_ = newBlock();
  next_ = block_ ? startOf(block_) : nullptr;
  end_ = block_ ? next_ + block_->alloc : nullptr;
  return block_ != nullptr;
}

QString TextBlocks::taken(char16_t* end) {
  char16_t* const start = next_;
  *end = u'\0';  // ended as every QString is, for calls that read up to the mark
  next_ = end + 1;
  block_->ref();
  return QString(QString::DataPointer(static_cast<Data*>(block_), start, end - start));
}

QString TextBlocks::utf8(QByteArrayView bytes) {
  if (bytes.isEmpty() || !makeRoom(decoder_.requiredSpace(bytes.size()))) return utf8Text(bytes);
  QChar* const end = decoder_.appendToBuffer(reinterpret_cast<QChar*>(next_), bytes);
  return taken(reinterpret_cast<char16_t*>(end));
}

QString TextBlocks::joined(QStringView head, QStringView tail) {
  const qsizetype units = head.size() + tail.size();
  if (units == 0 || !makeRoom(units)) return head.toString() + tail;
  std::memcpy(next_, head.utf16(), size_t(head.size()) * sizeof(char16_t));
  std::memcpy(next_ + head.size(), tail.utf16(), size_t(tail.size()) * sizeof(char16_t));
  return taken(next_ + units);
}

}  // namespace orvane
