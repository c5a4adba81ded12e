#pragma once

#include "core/SoundDevice.h"

#include <QByteArray>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>

// A sound device that records every call and keeps a source's queue the way
// OpenAL does: buffers are queued at the back, the played ones are taken from
// the front, and a stopped source counts every queued buffer played, even
// one queued after it stopped. Tests hold the
// state; the player owns the device.
struct FakeSoundState {
    bool deviceAvailable = true;
    QStringList calls;
    std::map<uint32_t, QByteArray> bufferBytes;
    std::deque<uint32_t> queue;
    int processed = 0;
    int state = AL::Initial;
    // Whether the device mixes, and how often it was paused (kept out of
    // calls, which tests compare whole).
    bool mixing = true;
    int pauses = 0;

    // The source played n more buffers.
    void play(int n) { processed = std::min<int>(processed + n, static_cast<int>(queue.size())); }
    // The source played all it had and stopped.
    void runDry()
    {
        processed = static_cast<int>(queue.size());
        state = AL::Stopped;
    }
    int count(const QString& prefix) const
    {
        int n = 0;
        for (const QString& call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

class FakeSoundDevice : public TSoundDevice {
public:
    explicit FakeSoundDevice(std::shared_ptr<FakeSoundState> state) : s(std::move(state)) {}

    bool OpenDevice() override
    {
        s->calls << QStringLiteral("open");
        return s->deviceAvailable;
    }
    void DistanceModel(int model) override { s->calls << QStringLiteral("distance %1").arg(model); }
    uint32_t GenSource() override
    {
        s->calls << QStringLiteral("genSource");
        return 7;
    }
    void GenBuffers(std::span<uint32_t> buffers) override
    {
        s->calls << QStringLiteral("genBuffers %1").arg(buffers.size());
        uint32_t name = 100;
        for (uint32_t& b : buffers)
            b = name++;
    }
    void BufferData(uint32_t buffer, int format, const void* data, int size, int rate) override
    {
        s->calls
            << QStringLiteral("bufferData %1 %2 %3 %4").arg(buffer).arg(format, 0, 16).arg(size).arg(rate);
        s->bufferBytes[buffer] = QByteArray(static_cast<const char*>(data), size);
    }
    void SourceQueueBuffer(uint32_t, uint32_t buffer) override
    {
        s->calls << QStringLiteral("queue %1").arg(buffer);
        s->queue.push_back(buffer);
        // A stopped source has played past its whole queue, new buffers too.
        if (s->state == AL::Stopped)
            ++s->processed;
    }
    uint32_t SourceUnqueueBuffer(uint32_t) override
    {
        if (s->processed <= 0 || s->queue.empty())
            return 0;
        const uint32_t buffer = s->queue.front();
        s->queue.pop_front();
        --s->processed;
        s->calls << QStringLiteral("unqueue %1").arg(buffer);
        return buffer;
    }
    void Sourcei(uint32_t, int param, int value) override
    {
        s->calls << QStringLiteral("sourcei %1 %2").arg(param, 0, 16).arg(value);
        if (param == AL::Buffer && value == 0) {
            s->queue.clear();
            s->processed = 0;
        }
    }
    int GetSourcei(uint32_t, int param) override
    {
        switch (param) {
        case AL::SourceState:
            return s->state;
        case AL::BuffersProcessed:
            return s->processed;
        case AL::BuffersQueued:
            return static_cast<int>(s->queue.size());
        default:
            return 0;
        }
    }
    void SourcePlay(uint32_t) override
    {
        s->calls << QStringLiteral("play");
        // Playing a stopped source starts again at the front of its queue.
        s->processed = 0;
        s->state = s->queue.empty() ? AL::Stopped : AL::Playing;
    }
    void SourceStop(uint32_t) override
    {
        s->calls << QStringLiteral("stop");
        s->state = AL::Stopped;
        s->processed = static_cast<int>(s->queue.size());
    }
    void SourceRewind(uint32_t) override
    {
        s->calls << QStringLiteral("rewind");
        s->state = AL::Initial;
    }
    void SetMixing(bool on) override
    {
        if (s->mixing && !on)
            ++s->pauses;
        s->mixing = on;
    }
    void DeleteSource(uint32_t) override { s->calls << QStringLiteral("deleteSource"); }
    void DeleteBuffers(std::span<const uint32_t> buffers) override
    {
        s->calls << QStringLiteral("deleteBuffers %1").arg(buffers.size());
    }
    void CloseDevice() override { s->calls << QStringLiteral("close"); }

private:
    std::shared_ptr<FakeSoundState> s;
};
