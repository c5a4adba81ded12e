// The sound device on the system's OpenAL.
#include "core/SoundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

// These asserts tie the AL constants to OpenAL's own macros, so the interface can pass values
// straight through. A header that disagreed would stop the build.
static_assert(AL::FormatMono8 == AL_FORMAT_MONO8 && AL::FormatMono16 == AL_FORMAT_MONO16 &&
              AL::FormatStereo8 == AL_FORMAT_STEREO8 && AL::FormatStereo16 == AL_FORMAT_STEREO16);
static_assert(AL::Looping == AL_LOOPING && AL::Buffer == AL_BUFFER && AL::SourceState == AL_SOURCE_STATE);
static_assert(AL::Initial == AL_INITIAL && AL::Playing == AL_PLAYING && AL::Paused == AL_PAUSED &&
              AL::Stopped == AL_STOPPED);
static_assert(AL::BuffersQueued == AL_BUFFERS_QUEUED && AL::BuffersProcessed == AL_BUFFERS_PROCESSED);
static_assert(AL::InverseDistanceClamped == AL_INVERSE_DISTANCE_CLAMPED);

namespace {

class TOpenALDevice final : public TSoundDevice {
public:
    ~TOpenALDevice() override { CloseDevice(); }

    bool OpenDevice() override
    {
        // A null name opens the default output device.
        device = alcOpenDevice(nullptr);
        if (!device)
            return false;
        context = alcCreateContext(device, nullptr);
        // CloseDevice also closes the device opened just before, so a failed open leaves nothing
        // behind.
        if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
            CloseDevice();
            return false;
        }
        // Pausing is an extension: without it the device mixes all the time.
        if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            // Both pointers stay null when the extension is missing, and SetMixing then does
            // nothing.
            pause = reinterpret_cast<TPauseCall>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
            resume = reinterpret_cast<TPauseCall>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
        }
        // A newly opened device is mixing, so the first SetMixing(true) is skipped and
        // SetMixing(false) pauses.
        mixing = true;
        return true;
    }

    void DistanceModel(int model) override { alDistanceModel(model); }

    uint32_t GenSource() override
    {
        ALuint source = 0;
        alGenSources(1, &source);
        return source;
    }

    void GenBuffers(std::span<uint32_t> buffers) override
    {
        alGenBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    }

    void BufferData(uint32_t buffer, int format, const void* data, int size, int rate) override
    {
        alBufferData(buffer, format, data, size, rate);
    }

    void SourceQueueBuffer(uint32_t source, uint32_t buffer) override
    {
        alSourceQueueBuffers(source, 1, &buffer);
    }

    uint32_t SourceUnqueueBuffer(uint32_t source) override
    {
        ALuint buffer = 0;
        // Clears any pending error so that the check after the call sees only the unqueue's own
        // error.
        alGetError();
        alSourceUnqueueBuffers(source, 1, &buffer);
        return alGetError() == AL_NO_ERROR ? buffer : 0;
    }

    void Sourcei(uint32_t source, int param, int value) override { alSourcei(source, param, value); }

    int GetSourcei(uint32_t source, int param) override
    {
        ALint value = 0;
        alGetSourcei(source, param, &value);
        return value;
    }

    void SourcePlay(uint32_t source) override { alSourcePlay(source); }
    void SourceStop(uint32_t source) override { alSourceStop(source); }
    void SourceRewind(uint32_t source) override { alSourceRewind(source); }
    void DeleteSource(uint32_t source) override { alDeleteSources(1, &source); }

    void DeleteBuffers(std::span<const uint32_t> buffers) override
    {
        alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
    }

    // The device is told only of a change: each pause or resume restarts its mixing.
    void SetMixing(bool on) override
    {
        const TPauseCall call = on ? resume : pause;
        // Does nothing when the device is closed, when the state would not change, or when the
        // matching call is missing.
        if (!device || on == mixing || !call)
            return;
        call(device);
        // The state is updated only after the call has been made.
        mixing = on;
    }

    void CloseDevice() override
    {
        // The context is released and destroyed before its device is closed.
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
            context = nullptr;
        }
        if (device) {
            alcCloseDevice(device);
            device = nullptr;
        }
        // The pause and resume pointers were obtained from the closed device, so they are cleared
        // with it. A later OpenDevice fetches them again.
        pause = nullptr;
        resume = nullptr;
    }

private:
    using TPauseCall = void(ALC_APIENTRY*)(ALCdevice*);
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    TPauseCall pause = nullptr;
    TPauseCall resume = nullptr;
    bool mixing = false;
};

} // namespace

// The device returned is still closed. OpenDevice must succeed before any other call.
std::unique_ptr<TSoundDevice> MakeOpenALDevice()
{
    return std::make_unique<TOpenALDevice>();
}
