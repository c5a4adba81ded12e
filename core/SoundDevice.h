#pragma once

#include <cstdint>
#include <memory>
#include <span>

// The dozen OpenAL 1.1 calls the sound player makes, behind one small
// interface: the player's queueing (first fill, padding, refill, restart) is
// tested against a recording fake as well as on the real device. The values
// are OpenAL's own.
namespace AL {
constexpr int FormatMono8 = 0x1100;
constexpr int FormatMono16 = 0x1101;
constexpr int FormatStereo8 = 0x1102;
constexpr int FormatStereo16 = 0x1103;
constexpr int Looping = 0x1007;
constexpr int Buffer = 0x1009;
constexpr int SourceState = 0x1010;
constexpr int Initial = 0x1011;
constexpr int Playing = 0x1012;
constexpr int Paused = 0x1013;
constexpr int Stopped = 0x1014;
constexpr int BuffersQueued = 0x1015;
constexpr int BuffersProcessed = 0x1016;
constexpr int InverseDistanceClamped = 0xD002;
} // namespace AL

class TSoundDevice {
public:
    virtual ~TSoundDevice() = default;

    // alcOpenDevice of the default output, then one context made current;
    // false (and nothing left open) when either fails.
    virtual bool OpenDevice() = 0;
    virtual void DistanceModel(int model) = 0;
    virtual uint32_t GenSource() = 0;
    virtual void GenBuffers(std::span<uint32_t> buffers) = 0;
    virtual void BufferData(uint32_t buffer, int format, const void* data, int size, int rate) = 0;
    virtual void SourceQueueBuffer(uint32_t source, uint32_t buffer) = 0;
    // Takes back the oldest processed buffer; 0 when none could be taken.
    virtual uint32_t SourceUnqueueBuffer(uint32_t source) = 0;
    virtual void Sourcei(uint32_t source, int param, int value) = 0;
    virtual int GetSourcei(uint32_t source, int param) = 0;
    virtual void SourcePlay(uint32_t source) = 0;
    virtual void SourceStop(uint32_t source) = 0;
    virtual void SourceRewind(uint32_t source) = 0;
    virtual void DeleteSource(uint32_t source) = 0;
    virtual void DeleteBuffers(std::span<const uint32_t> buffers) = 0;
    // alcMakeContextCurrent(none), alcDestroyContext and alcCloseDevice.
    virtual void CloseDevice() = 0;
    // Stops (false) or starts again (true) the device's mixing, where the
    // device can: a device mixing silence keeps a core busy for nothing.
    virtual void SetMixing(bool /*on*/) {}
};

// The system's OpenAL (openal-soft).
std::unique_ptr<TSoundDevice> MakeOpenALDevice();
