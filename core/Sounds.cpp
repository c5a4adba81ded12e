// The event sounds: the event table and "Sounds.ini", the OpenAL player and
// the WAVE reader.
#include "core/Sounds.h"

#include "core/Config.h"
#include "core/IniFile.h"
#include "core/MainWindowLink.h"
#include "core/SaveFiles.h"
#include "core/UtilFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cstring>

// The player first: globals are destroyed in the reverse order, and an
// event table left to the end of the process (an exit() from inside the
// event loop) frees the player its own destructor finds still alive.
std::unique_ptr<TOpenAL> OpenALPlayer;
std::unique_ptr<TSounds> GameSounds;
std::function<bool()> SoundMessageMustWait;

// The built-in sounds live in the core library's resources.
static void InitSoundResources()
{
    Q_INIT_RESOURCE(sounds);
}

namespace {

constexpr char RiffId[] = "RIFF";
constexpr char WaveId[] = "WAVE";
constexpr char FmtId[] = "fmt ";
constexpr char DataId[] = "data";
constexpr int RiffHeaderBytes = 12;
constexpr int ChunkHeaderBytes = 8;
// Offset of the fmt chunk's contents: its header starts at 12.
constexpr int64_t FmtContentsOffset = RiffHeaderBytes + ChunkHeaderBytes;
constexpr uint16_t PcmTag = 1;
constexpr int Stereo = 2;
constexpr int EightBits = 8;
// Resources of type "WAVE" are the files under this prefix.
constexpr char WaveResourceFolder[] = ":/WAVE";
// Six event lines of a path each: a file much larger is no sound list.
constexpr qint64 MaxSoundsFileBytes = 64 * 1024;
// Waiting for the work that played a sound to end before its message opens.
constexpr int MessageRetryMs = 50;

bool sameId(const std::array<char, 4>& id, const char (&text)[5])
{
    return std::memcmp(id.data(), text, id.size()) == 0;
}

uint16_t u16At(const char* p)
{
    return qFromLittleEndian<uint16_t>(p);
}

uint32_t u32At(const char* p)
{
    return qFromLittleEndian<uint32_t>(p);
}

QSet<QString>& queuedMessages()
{
    static QSet<QString> texts;
    return texts;
}

void showQueuedMessage(const QString& text)
{
    if (SoundMessageMustWait && SoundMessageMustWait()) {
        QTimer::singleShot(MessageRetryMs, QCoreApplication::instance(), [text] { showQueuedMessage(text); });
        return;
    }
    mainWindow().showMessage(text);
    queuedMessages().remove(text);
}

// Messages of the player open after the work that played the sound, and the
// same text waits only once.
void reportMessage(const QString& text)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        mainWindow().showMessage(text);
        return;
    }
    if (queuedMessages().contains(text))
        return;
    queuedMessages().insert(text);
    QTimer::singleShot(0, app, [text] { showQueuedMessage(text); });
}

// The resource of type "WAVE" with this name in any letter case; empty when none.
QString waveResourcePath(const QString& name)
{
    static const QHash<QString, QString> paths = [] {
        QHash<QString, QString> byName;
        const QDir folder(QString::fromLatin1(WaveResourceFolder));
        for (const QString& entry : folder.entryList(QDir::Files))
            byName.insert(entry.toCaseFolded(), folder.filePath(entry));
        return byName;
    }();
    return paths.value(name.toCaseFolded());
}

// The lines of a text with LF, CR or CR LF breaks; a final break adds no line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

} // namespace

QString BuiltInSoundName(int n)
{
    static const char* const names[TSounds::BuiltInCount] = {
        "Piece locking",  "Applauding",      "Timer expiring",  "Tray opening",
        "Tray deleting",  "Ghost locking",   "Applauding 2",    "Tray opening 2",
        "Tray closing 2", "Piece locking 2", "Piece locking 3", "Piece locking 4"};
    if (n < 1 || n > TSounds::BuiltInCount)
        return {};
    return QString::fromLatin1(names[n - 1]);
}

// --- TWaveReader

bool TWaveReader::Open(QIODevice* stream)
{
    AtEnd = false;
    Stream = stream;
    char header[RiffHeaderBytes + FmtBytes];
    if (!stream || !stream->seek(0) || stream->read(header, sizeof header) != qint64(sizeof header))
        return false;
    if (std::memcmp(header, RiffId, 4) != 0 || std::memcmp(header + 8, WaveId, 4) != 0)
        return false;
    const char* fmt = header + RiffHeaderBytes;
    std::memcpy(Fmt.Id.data(), fmt, 4);
    Fmt.Size = u32At(fmt + 4);
    Fmt.FormatTag = u16At(fmt + 8);
    Fmt.Channels = u16At(fmt + 10);
    Fmt.SampleRate = u32At(fmt + 12);
    Fmt.ByteRate = u32At(fmt + 16);
    Fmt.BlockAlign = u16At(fmt + 20);
    Fmt.BitsPerSample = u16At(fmt + 22);
    ChunkPos = -1;
    BytesRead = 0;
    ChunkSize = 0;
    ChunksSeen = 0;
    if (!sameId(Fmt.Id, FmtId))
        return false;
    // A rate of 0, or an "fmt " chunk that claims to run past the end, is no WAVE data.
    if (Fmt.SampleRate == 0 || FmtContentsOffset + int64_t(Fmt.Size) > stream->size())
        return false;
    // The walk to the first samples is done here: first samples past the
    // bound make the file unreadable, not merely silent.
    while (!AtEnd && int64_t(ChunkSize) <= BytesRead) {
        if (!SeekNextChunk())
            return false;
    }
    return true;
}

bool TWaveReader::SeekNextChunk()
{
    if (ChunksSeen >= MaxChunks) {
        AtEnd = true;
        return false;
    }
    const int64_t next =
        ChunkPos == -1 ? FmtContentsOffset + Fmt.Size : ChunkPos + ChunkSize + ChunkHeaderBytes;
    AtEnd = Stream->size() <= ChunkPos;
    if (AtEnd)
        return true;
    ChunkPos = next;
    ++ChunksSeen;
    char header[ChunkHeaderBytes];
    const qint64 got = Stream->seek(next) ? Stream->read(header, sizeof header) : 0;
    if (got == qint64(sizeof header)) {
        std::memcpy(ChunkId.data(), header, 4);
        ChunkSize = u32At(header + 4);
        BytesRead = sameId(ChunkId, DataId) ? 0 : int64_t(ChunkSize);
        return true;
    }
    // A short header skips nothing more: the next look starts past it.
    ChunkId = {};
    ChunkSize = 0;
    BytesRead = 0;
    return true;
}

int TWaveReader::Read(char* buffer, int count)
{
    std::memset(buffer, 0, count);
    int delivered = 0;
    while (!AtEnd && Stream && delivered < count) {
        if (int64_t(ChunkSize) > BytesRead) {
            const int64_t wanted = std::min<int64_t>(int64_t(ChunkSize) - BytesRead, count - delivered);
            // Reads in turn need no seek, which would drop the file's read buffer.
            const int64_t at = ChunkPos + ChunkHeaderBytes + BytesRead;
            if (Stream->pos() != at && !Stream->seek(at)) {
                AtEnd = true;
                break;
            }
            const qint64 got = Stream->read(buffer + delivered, wanted);
            if (got < 0)
                return 0;
            // A chunk that claims more than the file holds (a cut file, or
            // the size a streaming recorder leaves) ends the data here.
            if (got == 0) {
                AtEnd = true;
                break;
            }
            BytesRead += got;
            delivered += static_cast<int>(got);
        } else {
            SeekNextChunk(); // at the bound it ends the data
        }
    }
    return delivered;
}

// --- TOpenAL

TOpenAL::TOpenAL(std::unique_ptr<TSoundDevice> deviceCalls) : calls(std::move(deviceCalls))
{
    InitSoundResources();
}

TOpenAL::~TOpenAL()
{
    Destroy();
}

bool TOpenAL::OpenDevice()
{
    if (!calls || !calls->OpenDevice())
        return false;
    Device = calls.get();
    Device->DistanceModel(AL::InverseDistanceClamped);
    Source = Device->GenSource();
    Device->GenBuffers(Buffers);
    Transfer.assign(TransferBytes, 0);
    // Nothing plays until the first sound.
    Device->SetMixing(false);
    return true;
}

bool TOpenAL::OpenWave(const QString& name, bool isResource)
{
    Reader.Stream = nullptr;
    Stream.reset();
    std::unique_ptr<QFile> file;
    if (isResource) {
        const QString path = waveResourcePath(name);
        if (!path.isEmpty()) {
            file = std::make_unique<QFile>(path);
            if (!file->open(QIODevice::ReadOnly))
                file.reset();
        }
        if (!file) {
            reportMessage(QStringLiteral("File %1 could not be found.").arg(name));
            return false;
        }
    } else {
        if (!QFileInfo::exists(name)) {
            reportMessage(QStringLiteral("File %1 could not be found.").arg(name));
            return false;
        }
        file = OpenRegularFile(name);
    }
    if (!file || !Reader.Open(file.get())) {
        Reader.Stream = nullptr;
        reportMessage(QStringLiteral("Unable to read WAVE format of file %1").arg(name));
        return false;
    }
    Stream = std::move(file);
    if (Reader.Fmt.FormatTag != PcmTag) {
        Reader.Stream = nullptr;
        Stream.reset();
        reportMessage(QStringLiteral("WAVE file %1 is using compression which is unsupported. Please choose "
                                     "an uncompressed .wav file.")
                          .arg(name));
        return false;
    }
    const bool stereo = Reader.Fmt.Channels == Stereo;
    const bool eightBit = Reader.Fmt.BitsPerSample == EightBits;
    Format = stereo ? (eightBit ? AL::FormatStereo8 : AL::FormatStereo16)
                    : (eightBit ? AL::FormatMono8 : AL::FormatMono16);
    Rate = Reader.Fmt.SampleRate;
    return true;
}

int TOpenAL::ReadBlock()
{
    const int got = Reader.Read(Transfer.data(), TransferBytes);
    // The data is over: the file is closed at once.
    if (Reader.AtEnd && Stream) {
        Reader.Stream = nullptr;
        Stream.reset();
    }
    return got;
}

int TOpenAL::FrameBytes() const
{
    switch (Format) {
    case AL::FormatMono8:
        return 1;
    case AL::FormatMono16:
    case AL::FormatStereo8:
        return 2;
    default:
        return 4;
    }
}

void TOpenAL::PlayWave(const QString& name, bool isResource)
{
    if (!Device) {
        reportMessage(QStringLiteral("Unable to play sound. No sound device was detected on your computer."));
        return;
    }
    // The device keeps mixing into the next sound.
    HaltSource();
    if (!OpenWave(name, isResource)) {
        Device->SetMixing(false);
        return;
    }
    for (const uint32_t buffer : Buffers) {
        if (ReadBlock() == 0)
            break;
        // The whole block: a short last one is padded with silence.
        Device->BufferData(buffer, Format, Transfer.data(), TransferBytes, static_cast<int>(Rate));
        Device->SourceQueueBuffer(Source, buffer);
    }
    Device->Sourcei(Source, AL::Looping, 0);
    Device->SetMixing(true);
    Device->SourcePlay(Source);
    // The tick refills a streamed sound and stops the mixing when the sound is over.
    if (QCoreApplication::instance()) {
        if (!refillTimer) {
            refillTimer = std::make_unique<QTimer>();
            refillTimer->setInterval(RefillIntervalMs);
            QObject::connect(refillTimer.get(), &QTimer::timeout, [this] { RefillTick(); });
        }
        refillTimer->start();
    }
}

bool TOpenAL::IsPlaying() const
{
    return Device && Device->GetSourcei(Source, AL::SourceState) == AL::Playing;
}

void TOpenAL::Stop()
{
    HaltSource();
    if (Device)
        Device->SetMixing(false);
}

void TOpenAL::HaltSource()
{
    if (refillTimer)
        refillTimer->stop();
    if (!Device)
        return;
    Device->SourceStop(Source);
    Device->SourceRewind(Source);
    Device->Sourcei(Source, AL::Buffer, 0);
}

bool TOpenAL::Refill()
{
    if (!Device)
        return false;
    int processed = Device->GetSourcei(Source, AL::BuffersProcessed);
    bool result = true;
    int queued = 0;
    while (processed >= 1 && processed <= BufferCount) {
        const uint32_t buffer = Device->SourceUnqueueBuffer(Source);
        if (buffer == 0)
            break;
        --processed;
        // Whole sample frames only: OpenAL refuses a buffer that ends inside one.
        int got = ReadBlock();
        got -= got % FrameBytes();
        if (got == 0) {
            result = false;
            break;
        }
        Device->BufferData(buffer, Format, Transfer.data(), got, static_cast<int>(Rate));
        Device->SourceQueueBuffer(Source, buffer);
        ++queued;
    }
    // A source that ran dry stops although fresh blocks follow: the played
    // ones still in front are taken off (a stopped source counts the fresh
    // ones as played too, so by the count made above) and it starts again.
    if (queued > 0 && Device->GetSourcei(Source, AL::SourceState) == AL::Stopped) {
        for (; processed > 0; --processed)
            Device->SourceUnqueueBuffer(Source);
        Device->SourcePlay(Source);
    }
    return result;
}

void TOpenAL::RefillTick()
{
    if (Stream)
        Refill();
    if (!IsPlaying()) {
        if (refillTimer)
            refillTimer->stop();
        if (Device)
            Device->SetMixing(false);
    }
}

bool TOpenAL::RefillTimerActive() const
{
    return refillTimer && refillTimer->isActive();
}

void TOpenAL::Destroy()
{
    refillTimer.reset();
    if (Device) {
        Stop();
        Device->DeleteSource(Source);
        Device->DeleteBuffers(Buffers);
        Device->CloseDevice();
        Device = nullptr;
    }
    Transfer.clear();
    Reader.Stream = nullptr;
    Stream.reset();
}

// --- TSounds

TSounds::TSounds(std::unique_ptr<TSoundDevice> calls)
{
    OpenALPlayer = std::make_unique<TOpenAL>(std::move(calls));
    player = OpenALPlayer.get();
    DeviceOK = OpenALPlayer->OpenDevice();
    SetDefaults();
}

TSounds::~TSounds()
{
    // A newer event table may have made the player since.
    if (OpenALPlayer.get() == player)
        OpenALPlayer.reset();
    Events.clear();
}

void TSounds::SetDefaults()
{
    Events.clear();
    for (int event = 1; event <= EventCount; ++event)
        Events << QString::number(event);
}

void TSounds::LoadFromFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(MaxSoundsFileBytes + 1);
    const QStringList lines =
        bytes.size() > MaxSoundsFileBytes ? QStringList() : splitLines(QString::fromUtf8(bytes));
    if (lines.size() == EventCount)
        Events = lines;
    else
        SetDefaults();
}

bool TSounds::SaveToFile(const QString& path) const
{
    return WriteTextLines(path, Events);
}

void TSounds::Play(uint32_t event, uint8_t mode)
{
    if (!JigConfig.Sound || !OpenALPlayer)
        return;
    if (mode != ModeInterrupt && OpenALPlayer->IsPlaying())
        return;
    if (event < 1 || event > uint32_t(Events.size()))
        return;
    const QString& line = Events[event - 1];
    const int number = StrToIntDef(line, -1);
    if (number >= 1 && number <= BuiltInCount) {
        OpenALPlayer->PlayWave(QStringLiteral("Wave%1").arg(number), true);
        return;
    }
    // An assigned file that is gone plays nothing and says nothing.
    if (!line.isEmpty() && QFileInfo(line).isFile())
        OpenALPlayer->PlayWave(line, false);
}
