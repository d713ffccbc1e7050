#pragma once

#include <cstddef>

namespace orvane {

// Asks the system to back a large, freshly allocated buffer with huge pages where it can, so
// filling it takes a few page faults instead of one per 4 KiB. Only whole huge pages inside the
// buffer are affected; does nothing where the system has no such advice.
void adviseLargeBuffer(void* data, std::size_t bytes);

// Takes the page faults of writing into [data, data + bytes) on the calling thread, as a first
// write would, without reading or changing a byte: another thread may be writing into the same
// room meanwhile. False where the system cannot (the room is then faulted by its first write).
bool prefaultForWriting(void* data, std::size_t bytes);

}  // namespace orvane
