#pragma once

#include <cstddef>

namespace orvane {

// Asks the system to back a large, freshly allocated buffer with huge pages where it can, so
// filling it takes a few page faults instead of one per 4 KiB. Only whole huge pages inside the
// buffer are affected; does nothing where the system has no such advice.
void adviseLargeBuffer(void* data, std::size_t bytes);

}  // namespace orvane
