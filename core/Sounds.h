#pragma once

#include "core/SoundDevice.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QTimer;

// The game's event sounds: which sound each of six events plays ("Sounds.ini"),
// the player that streams uncompressed PCM WAVE data through OpenAL (one
// device, one context, one source, 40 queued buffers of 2000 bytes), and the
// RIFF/WAVE reader that feeds it.

// The "fmt " chunk as read: the 24 bytes from offset 12 of the file.
struct TWaveFmt {
    std::array<char, 4> Id{};
    uint32_t Size = 0;
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SampleRate = 0;
    uint32_t ByteRate = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
};

// Walks the chunks after "fmt " and delivers the bytes of every "data" chunk
// in turn. The next header is looked for at the header's position + 8 + its
// size (no pad byte); other chunks are skipped.
class TWaveReader {
public:
    static constexpr int FmtBytes = 24;
    // Chunk headers read after "fmt " at most. Sound files hold a handful;
    // a file padded with millions of empty chunks would keep the thread
    // that plays it reading headers for seconds. Open fails when the first
    // samples lie beyond, and the data ends there.
    static constexpr int MaxChunks = 1024;

    std::array<char, 4> ChunkId{};
    uint32_t ChunkSize = 0;
    int64_t BytesRead = 0;
    // Position of the current chunk header; -1 before the first chunk after "fmt ".
    int64_t ChunkPos = -1;
    bool AtEnd = false;
    // Chunk headers read so far.
    int ChunksSeen = 0;
    QIODevice* Stream = nullptr; // not owned
    TWaveFmt Fmt;

    // Reads the RIFF header and the "fmt " chunk from the stream's start,
    // and finds the first samples.
    bool Open(QIODevice* stream);
    // Fills the buffer with up to count sample bytes (the rest zero) and
    // returns how many were delivered; 0 at the end of the data.
    int Read(char* buffer, int count);

private:
    // Reads the next chunk header; at the bound it reads none, sets AtEnd
    // and returns false.
    bool SeekNextChunk();
};

class TOpenAL {
public:
    static constexpr int BufferCount = 40;
    static constexpr int TransferBytes = 2000;
    // Refills between the play tick's, so long sounds play without gaps.
    static constexpr int RefillIntervalMs = 100;

    // The player on the given device calls (the system's OpenAL by default).
    explicit TOpenAL(std::unique_ptr<TSoundDevice> calls = MakeOpenALDevice());
    ~TOpenAL();
    TOpenAL(const TOpenAL&) = delete;
    TOpenAL& operator=(const TOpenAL&) = delete;

    TWaveReader Reader;
    // The open WAVE data, a resource or a read-only file; freed at its end.
    std::unique_ptr<QIODevice> Stream;
    // The opened device (its context made current inside), none without one.
    TSoundDevice* Device = nullptr;
    uint32_t Rate = 0;
    uint32_t Source = 0;
    int32_t Format = 0;
    std::array<uint32_t, BufferCount> Buffers{};
    std::vector<char> Transfer;

    bool OpenDevice();
    bool OpenWave(const QString& name, bool isResource);
    // Starts a built-in sound (by resource name, any letter case) or a file.
    void PlayWave(const QString& name, bool isResource);
    bool IsPlaying() const;
    // Stops the sound and lets the device rest.
    void Stop();
    // Stops the sound; the device goes on mixing.
    void HaltSource();
    bool Refill();
    void Destroy();

    bool RefillTimerActive() const;

private:
    int ReadBlock();
    int FrameBytes() const;
    void RefillTick();

    std::unique_ptr<TSoundDevice> calls;
    std::unique_ptr<QTimer> refillTimer;
};

class TSounds {
public:
    static constexpr int EventCount = 6;
    static constexpr int BuiltInCount = 12;
    // Mode 2 interrupts a sound that is playing; other modes do not.
    static constexpr uint8_t ModeInterrupt = 2;

    // Creates the player (OpenALPlayer) on the given device calls.
    explicit TSounds(std::unique_ptr<TSoundDevice> calls = MakeOpenALDevice());
    ~TSounds();
    TSounds(const TSounds&) = delete;
    TSounds& operator=(const TSounds&) = delete;

    bool DeviceOK = false;
    // Line i-1 is the sound of event i: "1".."12" built in, a ".wav" path, or nothing.
    QStringList Events;

    void SetDefaults();
    void LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path) const;
    void Play(uint32_t event, uint8_t mode);

private:
    const TOpenAL* player = nullptr; // the player this table made
};

extern std::unique_ptr<TSounds> GameSounds;
extern std::unique_ptr<TOpenAL> OpenALPlayer;

// The names of the built-in sounds, 1 to 12, as the Preferences list them.
QString BuiltInSoundName(int n);

// A message of the player opens once the work that played the sound is over:
// it is posted to the event loop and waits while this says work still runs
// (the main window installs it). The same text is never queued twice while it
// waits or is shown.
extern std::function<bool()> SoundMessageMustWait;
