#pragma once

#include <QtGlobal>

#include <optional>

namespace orvane {

// The room the storage layer's files may grow by. Normally that is the file system's own
// business and nothing here counts. A test can give the storage layer a small disk of its own:
// from then on every growth of the box database (its write-ahead log included) and of the
// preference file is counted, and a write that does not fit fails as it does on a full disk
// (SQLite reports "database or disk is full", the preference writer ENOSPC), leaving the files
// as a full disk leaves them. Thread-safe.
namespace diskspace {

// Limits the free room to `freeBytes` (none: no limit). The database counts only when it is
// opened after the first limit was set (BoxStore::initFolder after closeAll).
void limitForTests(std::optional<qint64> freeBytes);
// The free room left under the limit; none without one.
std::optional<qint64> freeBytes();

// Takes `bytes` of room for a growing file; false, taking nothing, when they do not fit.
bool take(qint64 bytes);
// Gives back the room of a file that shrank or went away.
void giveBack(qint64 bytes);

}  // namespace diskspace

}  // namespace orvane
