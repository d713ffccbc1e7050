#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace orvane {

// Runs `task(index, worker)` once for every index in [0, count), spread over the calling thread
// and a few helper threads of a pool kept for this, and returns when all have run. `worker` is
// 0 on the calling thread and 1..workers()-1 on helpers; no two tasks with the same worker run
// at once, so per-worker scratch needs no lock. The calling thread claims indexes too and takes
// back helpers that have not started, so a busy pool never leaves it waiting on queued work.
// The first exception a task throws is rethrown here once every started task has ended; the
// indexes not yet claimed then do not run.
void spreadWork(qsizetype count, const std::function<void(qsizetype index, int worker)>& task);

// The most workers spreadWork uses (the calling thread included).
int spreadWorkers();

// Waits until every job of the shared worker pool and every helper of spreadWork has ended. Called
// once the event loop is over and before the application object and the statics go: a job still
// running then would reach a pool (or objects) already destroyed.
void waitForWorkers();

// Writes a zero into every page of fresh, not yet constructed room (a list's reserved capacity)
// on several threads, so the system's clearing of tens of megabytes is spread as well instead of
// falling on the one thread that constructs the elements. The room's bytes are overwritten.
void touchInParallel(void* room, std::size_t bytes);

}  // namespace orvane
