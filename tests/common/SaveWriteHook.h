#pragma once

#include "engine/Jigsaw.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// Runs a function where each save of the game is written, before it reads
// or writes a byte, for the life of the object. Each save takes the function
// when it starts: one still running when the object goes keeps it.
class SaveWriteHook {
public:
    explicit SaveWriteHook(std::function<void()> hook) { TJigsaw::BeforeGameSaveWrite = std::move(hook); }
    ~SaveWriteHook() { TJigsaw::BeforeGameSaveWrite = {}; }
    SaveWriteHook(const SaveWriteHook&) = delete;
    SaveWriteHook& operator=(const SaveWriteHook&) = delete;
};

// Holds each save of the game where it is written until open(), so that a
// test sees what the game does while the save thread works. A save is let go
// after a long while all the same: one that nothing opens the gate for never
// holds a test for ever. What the gate counts lives as long as a save held
// at it.
class SaveWriteGate {
public:
    SaveWriteGate() : state(std::make_shared<State>()), hook([state = state] { state->pass(); }) {}
    ~SaveWriteGate() { open(); }
    SaveWriteGate(const SaveWriteGate&) = delete;
    SaveWriteGate& operator=(const SaveWriteGate&) = delete;

    void open()
    {
        {
            const std::lock_guard guard(state->lock);
            state->isOpen = true;
        }
        state->changed.notify_all();
    }
    // Saves that came to the gate and are held there now.
    int held() const
    {
        const std::lock_guard guard(state->lock);
        return state->held;
    }
    // Waits until the save thread brought a save to the gate (or a long
    // while passed): a save just started may not have reached it yet.
    bool waitUntilHeld() const
    {
        std::unique_lock guard(state->lock);
        return state->changed.wait_for(guard, longWhile, [this] { return state->held > 0; });
    }
    // Saves that came to the gate and went on to be written.
    int passed() const
    {
        const std::lock_guard guard(state->lock);
        return state->passed;
    }

private:
    static constexpr std::chrono::seconds longWhile{20};
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool isOpen = false;
        int held = 0;
        int passed = 0;

        void pass()
        {
            std::unique_lock guard(lock);
            ++held;
            changed.notify_all();
            changed.wait_for(guard, longWhile, [this] { return isOpen; });
            --held;
            ++passed;
        }
    };
    std::shared_ptr<State> state;
    SaveWriteHook hook;
};
