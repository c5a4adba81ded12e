/*
 * Shares independent items among worker threads. Each worker takes the next unclaimed index from
 * one shared atomic counter until the items run out or some thread fails. The calling thread also
 * works, as worker 0, and only it reports progress. Leaving the block joins every helper thread
 * before any stored exception is rethrown.
 */
#include "engine/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void ForEachItem(size_t count, size_t threads, const std::function<void(size_t, size_t)>& work,
                 const std::function<void(size_t)>& report)
{
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&](size_t worker) {
        try {
            // Once failed is set, each worker stops before its next item; items already begun
            // still finish.
            for (size_t item = next++; item < count && !failed; item = next++) {
                work(worker, item);
                const size_t finished = ++done;
                if (worker == 0)
                    report(finished);
            }
        } catch (...) {
            const std::lock_guard lock(errorLock);
            if (!error)
                error = std::current_exception();
            failed = true;
        }
    };
    {
        std::vector<std::jthread> helpers;
        try {
            // If a thread cannot be started, no more are tried, and the threads already running
            // take its share.
            for (size_t t = 1; t < threads; ++t)
                helpers.emplace_back(run, t);
        } catch (const std::system_error&) {
            // Fewer threads do the same work.
        }
        run(0);
    }
    if (error)
        std::rethrow_exception(error);
}

size_t WorkThreadCount(int32_t wanted, size_t items, size_t minItemsPerThread)
{
    const size_t threads = wanted > 0 ? size_t(wanted) : std::max(1u, std::thread::hardware_concurrency());
    // For example, 10 items with at least 4 each on 8 cores gives 10 / 4 = 2 threads; 0 items
    // still gives 1.
    return std::clamp<size_t>(items / std::max<size_t>(minItemsPerThread, 1), 1, threads);
}
