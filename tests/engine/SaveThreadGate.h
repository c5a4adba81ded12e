#pragma once

// Holds a board object's save thread with work of its own, so that a test
// sees saves wait their turn behind it.
#include "engine/Jigsaw.h"
#include "engine/SaveQueue.h"

#include <chrono>
#include <functional>
#include <future>
#include <memory>

struct TSaveThreadAccess {
    static void add(TJigsaw& jigsaw, TSaveQueue::TWrite write, TSaveQueue::TFinish finish)
    {
        jigsaw.Saves->Add(std::move(write), std::move(finish));
    }
    // No save is waiting to be written or finished.
    static bool idle(const TJigsaw& jigsaw) { return jigsaw.Saves->Idle(); }
};

// Work on the save thread that waits until released (or, should a test
// forget, for a while), then finishes with a failure, as a save would.
class SaveGate {
public:
    SaveGate(TJigsaw& jigsaw, TSaveQueue::TFinish finished)
    {
        TSaveThreadAccess::add(
            jigsaw,
            [opened = open.get_future().share()] {
                opened.wait_for(std::chrono::seconds(20));
                return TJigResult::failure(QStringLiteral("held"));
            },
            std::move(finished));
    }
    ~SaveGate() { release(); }
    SaveGate(const SaveGate&) = delete;
    SaveGate& operator=(const SaveGate&) = delete;

    void release()
    {
        if (!released)
            open.set_value();
        released = true;
    }

private:
    std::promise<void> open;
    bool released = false;
};
