#pragma once

#include <optional>

#include "storage/disk_space.h"

namespace orvane::testing {

// The storage layer's own small disk: `free` bytes of room from now on, none left once they are
// used; writes that do not fit fail as on a full disk. The box database counts only when opened
// after the first one was made (countGrowthFromNow, then reopen it).
class SmallDisk {
 public:
  explicit SmallDisk(qint64 free) { diskspace::limitForTests(free); }
  ~SmallDisk() { diskspace::limitForTests(std::nullopt); }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  static void countGrowthFromNow() { SmallDisk ample(qint64(1) << 40); }
};

}  // namespace orvane::testing
