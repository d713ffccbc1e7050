/*
 * Gives Linux memory advice for large buffers, namely huge-page backing and write prefaulting; on
 * other systems both do nothing and the second returns false.
 */
#include "core/platform/memory_advice.h"

#include <QtGlobal>

#include <cstdint>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orvane {

void adviseLargeBuffer(void* data, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = 2u << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up and end rounds down to 2 MiB: a 5 MiB buffer at 0x100000 covers [0x200000,
  // 0x600000), two huge pages.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(bytes);
#endif
}

bool prefaultForWriting(void* data, std::size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
  static const auto kPage = std::uintptr_t(sysconf(_SC_PAGESIZE));
  // madvise needs a page-aligned start, so begin is rounded down while end stays as is.
  const auto begin = reinterpret_cast<std::uintptr_t>(data) & ~(kPage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(data) + bytes;
  // Zero bytes counts as success without calling madvise.
  return bytes == 0 || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) == 0;
#else
  Q_UNUSED(data);
  Q_UNUSED(bytes);
  return false;
#endif
}

}  // namespace orvane
