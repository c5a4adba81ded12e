#include "core/Sounds.h"
#include "common/FakeSoundDevice.h"
#include "common/RecordingMainWindow.h"
#include "core/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace {

constexpr int Block = TOpenAL::TransferBytes;

QByteArray u16(uint16_t v)
{
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray u32(uint32_t v)
{
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray chunk(const char* id, const QByteArray& contents, std::optional<uint32_t> claimedSize = {})
{
    return QByteArray(id, 4) + u32(claimedSize.value_or(uint32_t(contents.size()))) + contents;
}

// A "fmt " chunk of the given size (16 for plain PCM; larger ones carry zeros).
QByteArray fmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int size = 16)
{
    QByteArray body = u16(tag) + u16(channels) + u32(rate) + u32(rate * channels * bits / 8) +
                      u16(uint16_t(channels * bits / 8)) + u16(bits);
    body.resize(size, '\0');
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray& chunks)
{
    return "RIFF" + u32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// Sample bytes that tell their position: 1, 2, 3, ... (never 0).
QByteArray samples(int count, int offset = 0)
{
    QByteArray b(count, '\0');
    for (int i = 0; i < count; ++i)
        b[i] = char(1 + (i + offset) % 251);
    return b;
}

QByteArray pcm(uint16_t channels, uint32_t rate, uint16_t bits, const QByteArray& data)
{
    return riff(fmtChunk(1, channels, rate, bits) + chunk("data", data));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString fmtText(int value)
{
    return QString::number(value, 16);
}

// A player on a recording fake device, with the window's messages recorded.
class SoundsFixture : public ::testing::Test {
protected:
    SoundsFixture()
    {
        fake = std::make_shared<FakeSoundState>();
        JigConfig.Sound = true;
    }
    ~SoundsFixture() override { JigConfig.Sound = false; }

    void makeSounds() { sounds = std::make_unique<TSounds>(std::make_unique<FakeSoundDevice>(fake)); }
    // Lets the messages waiting for the event loop open.
    QStringList messages()
    {
        QCoreApplication::processEvents();
        return window.messages;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingMainWindow window;
    std::shared_ptr<FakeSoundState> fake;
    std::unique_ptr<TSounds> sounds;
};

// --- WAVE data: what each file queues, or what it says.

struct WaveCase {
    const char* name;
    QByteArray file;
    int format; // 0 when nothing plays
    int rate;
    QList<QByteArray> blocks; // the bytes of every buffer of the first fill
    const char* message;      // with %1 for the file's path; nullptr for none
};

// Chunks of no contents, each its header alone.
QByteArray emptyChunks(int count)
{
    return chunk("JUNK", {}).repeated(count);
}

QByteArray padded(const QByteArray& bytes)
{
    return bytes + QByteArray(Block - bytes.size(), '\0');
}

std::vector<WaveCase> waveCases()
{
    const QByteArray stereo = samples(2500);
    const QByteArray first = samples(300);
    const QByteArray second = samples(200, 300);
    const char* unreadable = "Unable to read WAVE format of file %1";
    const char* compressed =
        "WAVE file %1 is using compression which is unsupported. Please choose an uncompressed .wav file.";
    return {
        {"mono 8-bit", pcm(1, 11025, 8, samples(100)), 0x1100, 11025, {padded(samples(100))}, nullptr},
        // 2500 bytes: a whole block, then 500 bytes and 1500 zeros.
        {"stereo 16-bit",
         pcm(2, 44100, 16, stereo),
         0x1103,
         44100,
         {stereo.left(Block), padded(stereo.mid(Block))},
         nullptr},
        // An odd-sized chunk has no pad byte after it.
        {"LIST before data",
         riff(fmtChunk(1, 1, 22050, 16) + chunk("LIST", "abc") + chunk("data", samples(64))),
         0x1101,
         22050,
         {padded(samples(64))},
         nullptr},
        {"40-byte fmt with tag 1",
         riff(fmtChunk(1, 2, 8000, 8, 40) + chunk("data", samples(10))),
         0x1102,
         8000,
         {padded(samples(10))},
         nullptr},
        {"tag 3 (float)", riff(fmtChunk(3, 1, 44100, 32) + chunk("data", samples(8))), 0, 0, {}, compressed},
        {"tag FFFE",
         riff(fmtChunk(0xFFFE, 2, 44100, 16, 40) + chunk("data", samples(8))),
         0,
         0,
         {},
         compressed},
        {"not RIFF", "RIFX" + pcm(1, 8000, 8, samples(8)).mid(4), 0, 0, {}, unreadable},
        {"11 bytes long", pcm(1, 8000, 8, samples(8)).left(11), 0, 0, {}, unreadable},
        {"shorter than its fmt chunk", pcm(1, 8000, 8, samples(8)).left(30), 0, 0, {}, unreadable},
        {"fmt size past the end",
         riff(chunk("fmt ", fmtChunk(1, 1, 8000, 8).mid(8), 4000)),
         0,
         0,
         {},
         unreadable},
        {"rate 0", pcm(1, 0, 8, samples(8)), 0, 0, {}, unreadable},
        // The data ends where the file does, whatever the chunk claims.
        {"truncated data",
         riff(fmtChunk(1, 1, 8000, 8) + chunk("data", samples(1000), 3000)),
         0x1100,
         8000,
         {padded(samples(1000))},
         nullptr},
        {"size FFFFFFFF",
         riff(fmtChunk(1, 1, 8000, 8) + chunk("data", samples(1500), 0xFFFFFFFFu)),
         0x1100,
         8000,
         {padded(samples(1500))},
         nullptr},
        {"two data chunks",
         riff(fmtChunk(1, 1, 8000, 8) + chunk("data", first) + chunk("data", second)),
         0x1100,
         8000,
         {padded(first + second)},
         nullptr},
        // Chunk headers are read up to a bound: a file padded with empty
        // chunks is refused before its first samples, or ends its data there.
        {"empty chunks up to the bound before data",
         riff(fmtChunk(1, 1, 8000, 8) + emptyChunks(TWaveReader::MaxChunks - 1) + chunk("data", first)),
         0x1100,
         8000,
         {padded(first)},
         nullptr},
        {"empty chunks past the bound before data",
         riff(fmtChunk(1, 1, 8000, 8) + emptyChunks(TWaveReader::MaxChunks) + chunk("data", first)),
         0,
         0,
         {},
         unreadable},
        {"empty data chunks past the bound",
         riff(fmtChunk(1, 1, 8000, 8) + chunk("data", {}).repeated(TWaveReader::MaxChunks) +
              chunk("data", first)),
         0,
         0,
         {},
         unreadable},
        {"empty chunks past the bound between data chunks",
         riff(fmtChunk(1, 1, 8000, 8) + chunk("data", first) + emptyChunks(TWaveReader::MaxChunks) +
              chunk("data", second)),
         0x1100,
         8000,
         {padded(first)},
         nullptr},
        {"odd 16-bit data",
         pcm(1, 16000, 16, samples(2001)),
         0x1101,
         16000,
         {samples(2001).left(Block), padded(samples(2001).mid(Block))},
         nullptr},
    };
}

TEST_F(SoundsFixture, EachWaveFileQueuesItsBlocksOrSaysWhy)
{
    makeSounds();
    ASSERT_TRUE(sounds->DeviceOK);
    for (const WaveCase& c : waveCases()) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("case.wav"));
        writeFile(file, c.file);
        fake->calls.clear();
        fake->bufferBytes.clear();
        window.messages.clear();
        OpenALPlayer->PlayWave(file, false);
        const QStringList said = messages();
        if (c.message) {
            EXPECT_EQ(said, QStringList{QString::fromLatin1(c.message).arg(file)});
            EXPECT_EQ(fake->count(QStringLiteral("queue")), 0);
            EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
            EXPECT_FALSE(OpenALPlayer->Stream);
            continue;
        }
        EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
        EXPECT_EQ(OpenALPlayer->Format, c.format);
        EXPECT_EQ(OpenALPlayer->Rate, uint32_t(c.rate));
        ASSERT_EQ(fake->count(QStringLiteral("queue")), c.blocks.size());
        for (int i = 0; i < c.blocks.size(); ++i) {
            const uint32_t buffer = OpenALPlayer->Buffers[i];
            EXPECT_TRUE(fake->calls.contains(QStringLiteral("bufferData %1 %2 %3 %4")
                                                 .arg(buffer)
                                                 .arg(fmtText(c.format))
                                                 .arg(Block)
                                                 .arg(c.rate)));
            EXPECT_EQ(fake->bufferBytes[buffer], c.blocks[i]) << "block " << i;
        }
        // Started without looping, and the file closed once its data was read.
        EXPECT_EQ(fake->calls.mid(fake->calls.size() - 2),
                  (QStringList{QStringLiteral("sourcei 1007 0"), QStringLiteral("play")}));
        EXPECT_FALSE(OpenALPlayer->Stream);
    }
}

TEST_F(SoundsFixture, AMissingFileOrResourceIsNotFound)
{
    makeSounds();
    OpenALPlayer->PlayWave(path(QStringLiteral("gone.wav")), false);
    OpenALPlayer->PlayWave(QStringLiteral("Wave13"), true);
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("File %1 could not be found.").arg(path("gone.wav")),
                                       QStringLiteral("File Wave13 could not be found.")}));
    EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
}

TEST_F(SoundsFixture, APipeOrADeviceIsNeverOpened)
{
    makeSounds();
    const QString pipe = path(QStringLiteral("pipe.wav"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Would block for ever on opening, or stream for ever.
    for (const QString& name : {pipe, QStringLiteral("/dev/zero")}) {
        window.messages.clear();
        OpenALPlayer->PlayWave(name, false);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Unable to read WAVE format of file %1").arg(name)});
    }
    // And an event line naming one plays nothing.
    sounds->Events[0] = pipe;
    sounds->Play(1, 0);
    EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
}

TEST_F(SoundsFixture, TheSameMessageWaitsOnlyOnce)
{
    makeSounds();
    for (int i = 0; i < 3; ++i)
        OpenALPlayer->PlayWave(QStringLiteral("Wave99"), true);
    // Nothing opens inside the work that played the sound.
    EXPECT_TRUE(window.messages.isEmpty());
    EXPECT_EQ(messages().size(), 1);
    OpenALPlayer->PlayWave(QStringLiteral("Wave99"), true);
    EXPECT_EQ(messages().size(), 2);
}

// --- Play's gates.

struct GateCase {
    const char* name;
    bool soundOn;
    const char* line; // event 1's line; "%1" stands for the test folder
    uint32_t event;
    uint8_t mode;
    bool playingBefore;
    int playedRate; // the rate of what plays; 0 when nothing plays
    bool message;
};

// Built-in sounds are 22050 Hz; the file "13" and "tune.wav" are 8000 Hz.
const GateCase gateCases[] = {
    {"built in", true, "1", 1, 0, false, 22050, false},
    {"hexadecimal like the settings", true, "$C", 1, 0, false, 22050, false},
    {"blanks around the number", true, " 3 ", 1, 0, false, 22050, false},
    {"sound off", false, "1", 1, 2, false, 0, false},
    {"mode 0 while playing", true, "1", 1, 0, true, 0, false},
    {"mode 2 interrupts", true, "1", 1, 2, true, 22050, false},
    {"event 0", true, "1", 0, 2, false, 0, false},
    {"event 7", true, "1", 7, 2, false, 0, false},
    {"line 0", true, "0", 1, 0, false, 0, false},
    {"empty line", true, "", 1, 0, false, 0, false},
    {"13 without such a file", true, "13", 1, 0, false, 0, false},
    {"a file", true, "%1/tune.wav", 1, 0, false, 8000, false},
    {"a deleted file", true, "%1/deleted.wav", 1, 0, false, 0, false},
    {"a text file named .wav", true, "%1/text.wav", 1, 0, false, 0, true},
};

TEST_F(SoundsFixture, PlayPassesItsGatesInOrder)
{
    writeFile(path(QStringLiteral("tune.wav")), pcm(1, 8000, 8, samples(50)));
    writeFile(path(QStringLiteral("text.wav")), "just some text, long enough to be read as a header\n");
    makeSounds();
    for (const GateCase& c : gateCases) {
        SCOPED_TRACE(c.name);
        sounds->SetDefaults();
        sounds->Events[0] = QString::fromLatin1(c.line).replace(QStringLiteral("%1"), dir.path());
        JigConfig.Sound = c.soundOn;
        fake->calls.clear();
        window.messages.clear();
        OpenALPlayer->Rate = 0;
        fake->state = c.playingBefore ? AL::Playing : AL::Stopped;
        sounds->Play(c.event, c.mode);
        const bool played = fake->calls.contains(QStringLiteral("play"));
        EXPECT_EQ(played, c.playedRate != 0);
        if (played) {
            EXPECT_EQ(OpenALPlayer->Rate, uint32_t(c.playedRate));
        }
        // A sound that plays stops the one before it.
        if (played && c.playingBefore) {
            EXPECT_EQ(fake->calls.first(), QStringLiteral("stop"));
        }
        const QStringList said = messages();
        EXPECT_EQ(said.size(), c.message ? 1 : 0) << said.join(u'|').toStdString();
    }
}

TEST_F(SoundsFixture, ThirteenPlaysOnlyAFileOfThatNameInTheCurrentFolder)
{
    makeSounds();
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    sounds->Events[0] = QStringLiteral("13");
    sounds->Play(1, 0);
    EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
    writeFile(QStringLiteral("13"), pcm(1, 8000, 8, samples(50)));
    sounds->Play(1, 0);
    EXPECT_EQ(fake->count(QStringLiteral("play")), 1);
    EXPECT_EQ(OpenALPlayer->Rate, 8000u);
    QDir::setCurrent(before);
    EXPECT_TRUE(messages().isEmpty());
}

// --- "Sounds.ini".

struct SoundsFileCase {
    const char* name;
    std::optional<QByteArray> bytes; // none: no file
    QStringList expected;
};

const QStringList defaults = {"1", "2", "3", "4", "5", "6"};
const QStringList before = {"12", "11", "10", "9", "8", "7"};
const QStringList six = {"7", "0", "", "/home/p/a b.wav", "12", "x"};

const SoundsFileCase soundsFileCases[] = {
    {"LF", QByteArray("7\n0\n\n/home/p/a b.wav\n12\nx"), six},
    {"CR", QByteArray("7\r0\r\r/home/p/a b.wav\r12\rx"), six},
    {"CR LF", QByteArray("7\r\n0\r\n\r\n/home/p/a b.wav\r\n12\r\nx"), six},
    {"a final break adds no line", QByteArray("7\n0\n\n/home/p/a b.wav\n12\nx\r\n"), six},
    {"five lines", QByteArray("1\n2\n3\n4\n5\n"), defaults},
    {"seven lines", QByteArray("1\n2\n3\n4\n5\n6\n7\n"), defaults},
    {"six lines and an empty seventh", QByteArray("1\n2\n3\n4\n5\n6\n\n"), defaults},
    {"empty", QByteArray(""), defaults},
    {"no file", std::nullopt, before},
};

TEST_F(SoundsFixture, SoundsFileIsReadWithAnyLineBreak)
{
    makeSounds();
    EXPECT_EQ(sounds->Events, defaults);
    const QString file = path(QStringLiteral("Sounds.ini"));
    for (const SoundsFileCase& c : soundsFileCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (c.bytes)
            writeFile(file, *c.bytes);
        sounds->Events = before;
        sounds->LoadFromFile(file);
        EXPECT_EQ(sounds->Events, c.expected);
    }
}

TEST_F(SoundsFixture, SoundsFileIsWrittenWithLineFeedsAndReadBack)
{
    makeSounds();
    const QString file = path(QStringLiteral("Sounds.ini"));
    sounds->Events = six;
    ASSERT_TRUE(sounds->SaveToFile(file));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("7\n0\n\n/home/p/a b.wav\n12\nx\n"));
    sounds->SetDefaults();
    sounds->LoadFromFile(file);
    EXPECT_EQ(sounds->Events, six);
}

// --- Refill.

TEST_F(SoundsFixture, RefillPutsBackWhatWasPlayed)
{
    makeSounds();
    const QString file = path(QStringLiteral("long.wav"));
    // 45 blocks and 3 bytes of 16-bit mono: the last refill holds whole samples only.
    writeFile(file, pcm(1, 22050, 16, samples(45 * Block + 3)));
    OpenALPlayer->PlayWave(file, false);
    ASSERT_EQ(fake->queue.size(), size_t(TOpenAL::BufferCount));
    EXPECT_TRUE(OpenALPlayer->Stream);
    EXPECT_TRUE(OpenALPlayer->RefillTimerActive());

    fake->calls.clear();
    fake->play(3);
    EXPECT_TRUE(OpenALPlayer->Refill());
    EXPECT_EQ(fake->count(QStringLiteral("unqueue")), 3);
    EXPECT_EQ(fake->count(QStringLiteral("queue")), 3);
    EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
    const uint32_t refilled = OpenALPlayer->Buffers[0];
    EXPECT_EQ(fake->bufferBytes[refilled], samples(Block, 40 * Block));

    fake->calls.clear();
    fake->play(4);
    EXPECT_FALSE(OpenALPlayer->Refill());
    // Blocks 44 and 45, then 2 of the 3 bytes left, then the end.
    EXPECT_EQ(fake->count(QStringLiteral("queue")), 3);
    EXPECT_EQ(fake->bufferBytes[OpenALPlayer->Buffers[5]], samples(2, 45 * Block));
    EXPECT_FALSE(OpenALPlayer->Stream);
}

// Between the play tick's refills a short timer puts back what was played,
// and stops once nothing plays.
TEST_F(SoundsFixture, TheRefillTimerKeepsALongSoundFed)
{
    makeSounds();
    const QString file = path(QStringLiteral("long.wav"));
    writeFile(file, pcm(1, 22050, 16, samples(60 * Block)));
    OpenALPlayer->PlayWave(file, false);
    fake->calls.clear();
    fake->play(5);
    QTest::qWait(3 * TOpenAL::RefillIntervalMs);
    EXPECT_EQ(fake->count(QStringLiteral("unqueue")), 5);
    EXPECT_TRUE(OpenALPlayer->RefillTimerActive());
    fake->state = AL::Stopped;
    fake->processed = 0;
    QTest::qWait(3 * TOpenAL::RefillIntervalMs);
    EXPECT_FALSE(OpenALPlayer->RefillTimerActive());
}

// A device mixing silence keeps a core busy: it mixes from a play to the
// end of the sound (short or streamed) or a stop, and not before the first.
TEST_F(SoundsFixture, TheDeviceMixesOnlyWhileASoundPlays)
{
    makeSounds();
    EXPECT_FALSE(fake->mixing);
    const QString file = path(QStringLiteral("short.wav"));
    writeFile(file, pcm(1, 8000, 8, samples(100)));
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "played to its end");
        OpenALPlayer->PlayWave(file, false);
        EXPECT_TRUE(fake->mixing);
        if (stopped) {
            // The stop itself pauses the device, no timer needed.
            OpenALPlayer->Stop();
            EXPECT_FALSE(fake->mixing);
        } else {
            // The refill timer notices the end; a loaded machine may be slow to run it.
            fake->runDry();
            QElapsedTimer waited;
            waited.start();
            while (fake->mixing && waited.elapsed() < 5000)
                QTest::qWait(TOpenAL::RefillIntervalMs);
        }
        EXPECT_FALSE(fake->mixing);
        EXPECT_FALSE(OpenALPlayer->RefillTimerActive());
    }
    // A sound started over one still playing does not pause the device between them.
    OpenALPlayer->PlayWave(file, false);
    const int pauses = fake->pauses;
    OpenALPlayer->PlayWave(file, false);
    EXPECT_TRUE(fake->mixing);
    EXPECT_EQ(fake->pauses, pauses);
    // Nor does a file that cannot be played leave it mixing.
    OpenALPlayer->PlayWave(path(QStringLiteral("missing.wav")), false);
    EXPECT_FALSE(fake->mixing);
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(SoundsFixture, RefillRestartsASourceThatRanDry)
{
    makeSounds();
    const QString file = path(QStringLiteral("long.wav"));
    writeFile(file, pcm(2, 44100, 16, samples(50 * Block)));
    OpenALPlayer->PlayWave(file, false);
    fake->runDry();
    fake->calls.clear();
    OpenALPlayer->Refill();
    // The ten blocks left are queued, the played ones taken off, and it plays again.
    EXPECT_EQ(fake->count(QStringLiteral("queue")), 10);
    EXPECT_EQ(fake->queue.size(), 10u);
    EXPECT_EQ(fake->calls.last(), QStringLiteral("play"));
    EXPECT_EQ(fake->state, AL::Playing);

    // Once the data is over, a stopped source stays stopped.
    fake->runDry();
    fake->calls.clear();
    EXPECT_FALSE(OpenALPlayer->Refill());
    EXPECT_EQ(fake->count(QStringLiteral("play")), 0);
}

TEST_F(SoundsFixture, WithoutADeviceNothingIsCalledAndPlayingSaysSo)
{
    fake->deviceAvailable = false;
    makeSounds();
    EXPECT_FALSE(sounds->DeviceOK);
    EXPECT_FALSE(OpenALPlayer->IsPlaying());
    EXPECT_FALSE(OpenALPlayer->Refill());
    OpenALPlayer->Stop();
    OpenALPlayer->PlayWave(QStringLiteral("Wave1"), true);
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "Unable to play sound. No sound device was detected on your computer.")});
    sounds.reset();
    EXPECT_FALSE(OpenALPlayer);
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("open")});
}

TEST_F(SoundsFixture, DestroyReleasesTheDeviceInOrder)
{
    makeSounds();
    fake->calls.clear();
    sounds.reset();
    EXPECT_EQ(fake->calls,
              (QStringList{"stop", "rewind", "sourcei 1009 0", "deleteSource", "deleteBuffers 40", "close"}));
}

// --- The built-in sounds.

TEST_F(SoundsFixture, BuiltInSoundsAreFoundInAnyLetterCase)
{
    makeSounds();
    for (const QString& name : {QStringLiteral("Wave1"), QStringLiteral("WAVE12"), QStringLiteral("wave7")}) {
        fake->calls.clear();
        OpenALPlayer->PlayWave(name, true);
        EXPECT_EQ(fake->count(QStringLiteral("play")), 1) << name.toStdString();
    }
    EXPECT_TRUE(messages().isEmpty());
}

// Each is short, soft, starts and ends at silence, and plays whole from the first fill.
TEST(BuiltInSounds, AreShortSoftAndClickFree)
{
    for (int n = 1; n <= TSounds::BuiltInCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(BuiltInSoundName(n).isEmpty());
        QFile file(QStringLiteral(":/WAVE/WAVE%1").arg(n));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TWaveReader reader;
        ASSERT_TRUE(reader.Open(&file));
        EXPECT_EQ(reader.Fmt.FormatTag, 1);
        EXPECT_EQ(reader.Fmt.BitsPerSample, 16);
        QByteArray data;
        QByteArray block(Block, '\0');
        while (const int got = reader.Read(block.data(), Block))
            data += block.left(got);
        EXPECT_LE(data.size(), TOpenAL::BufferCount * Block);
        const int count = int(data.size() / 2);
        ASSERT_GT(count, 0);
        const auto sample = [&](int i) { return int(qFromLittleEndian<int16_t>(data.constData() + 2 * i)); };
        int peak = 0;
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(sample(i)));
        // Well below full scale: never near clipping, and soft.
        EXPECT_LE(peak, 32767 / 2);
        EXPECT_GE(peak, 32767 / 10);
        EXPECT_EQ(sample(0), 0);
        EXPECT_EQ(sample(count - 1), 0);
        // The last 5 ms fade out to near silence.
        const int tail = int(reader.Fmt.SampleRate) / 200;
        for (int i = count - tail; i < count; ++i)
            ASSERT_LE(std::abs(sample(i)), peak / 20) << "sample " << i;
    }
    EXPECT_TRUE(BuiltInSoundName(0).isEmpty());
    EXPECT_EQ(BuiltInSoundName(6), QStringLiteral("Ghost locking"));
}

// --- The real device (OpenAL's null output under the tests).

TEST(SoundsOnTheDevice, BuiltInSoundsPlayWholeFromTheFirstFill)
{
    RecordingMainWindow window;
    JigConfig.Sound = true;
    {
        TSounds sounds;
        ASSERT_TRUE(sounds.DeviceOK) << "no OpenAL device: the tests run with ALSOFT_DRIVERS=null";
        for (uint32_t event = 1; event <= TSounds::EventCount; ++event) {
            sounds.Play(event, TSounds::ModeInterrupt);
            EXPECT_TRUE(OpenALPlayer->IsPlaying()) << event;
            EXPECT_FALSE(OpenALPlayer->Stream) << event;
            // The tick only watches for the end, to stop the mixing.
            EXPECT_TRUE(OpenALPlayer->RefillTimerActive());
            EXPECT_TRUE(OpenALPlayer->Refill());
        }
        OpenALPlayer->Stop();
        EXPECT_FALSE(OpenALPlayer->IsPlaying());
    }
    EXPECT_FALSE(OpenALPlayer);
    JigConfig.Sound = false;
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.messages.isEmpty());
}

// Ten seconds of 44.1 kHz stereo outlast the first fill (under half a
// second) many times over: it keeps playing without the play tick.
TEST(SoundsOnTheDevice, ALongFileKeepsPlayingBetweenTicks)
{
    RecordingMainWindow window;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ten seconds.wav"));
    writeFile(file, pcm(2, 44100, 16, QByteArray(10 * 44100 * 4, '\0')));
    TSounds sounds;
    ASSERT_TRUE(sounds.DeviceOK);
    OpenALPlayer->PlayWave(file, false);
    QTest::qWait(1200);
    EXPECT_TRUE(OpenALPlayer->IsPlaying());
    EXPECT_GT(OpenALPlayer->Reader.BytesRead, 2 * TOpenAL::BufferCount * Block);
    EXPECT_TRUE(window.messages.isEmpty());
}

} // namespace

namespace {

// The game's sounds still held when a library ends the process with exit()
// (the toolkit does when its display goes away): static destruction frees
// them once, and the process ends with the status it was given.
[[noreturn]] void exitWithTheSoundsHeld()
{
    RecordingMainWindow window;
    JigConfig.Sound = true;
    GameSounds = std::make_unique<TSounds>();
    GameSounds->Play(1, TSounds::ModeInterrupt);
    std::exit(0);
}

TEST(SoundsDeathTest, TheGameSoundsLeftToTheProcessEndEndCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exitWithTheSoundsHeld(), ::testing::ExitedWithCode(0), "");
}

} // namespace
