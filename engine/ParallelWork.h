#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Runs work(worker, item) for the items 0 .. count - 1 on up to `threads`
// threads, the calling thread being worker 0; after each item the calling
// thread finishes, report(items done so far). The first exception of any
// thread is raised here once all have stopped. Items must not depend on
// each other, so the result is the same on any number of threads.
void ForEachItem(size_t count, size_t threads, const std::function<void(size_t, size_t)>& work,
                 const std::function<void(size_t)>& report);

// The threads for `items` items: `wanted`, or one per core for 0, and no
// more than leave each thread at least minItemsPerThread items.
size_t WorkThreadCount(int32_t wanted, size_t items, size_t minItemsPerThread);
