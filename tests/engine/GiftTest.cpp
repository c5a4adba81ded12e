// Gift files: the viewer program copied byte for byte, the jigsaw's parts
// after it and the trailer last, with nothing unchecked or uninitialised in
// a file that goes to another person.
#include "engine/Gift.h"
#include "BoardFixture.h"
#include "common/PackedField.h"
#include "common/SpecialFiles.h"
#include "core/UtilFiles.h"
#include "engine/CustPiece.h"
#include "engine/JigFileReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fake viewer's length; every test expects the jigsaw's picture to start right after it, at
// offset 1000.
constexpr qint64 viewerBytes = 1000;

// A file that can't be opened reads as empty, so a comparison with it fails instead of the helper
// stopping the test.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only if the file opened for writing and every byte was written; WriteOnly truncates a file
// already there.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The trailer is the file's last giftTrailerSizeBytes bytes, copied raw into the struct; a file
// shorter than that leaves the trailer as it was constructed.
TGiftTrailer trailerOf(const QByteArray& gift)
{
    TGiftTrailer trailer;
    if (gift.size() >= giftTrailerSizeBytes)
        std::memcpy(static_cast<void*>(&trailer), gift.constData() + gift.size() - giftTrailerSizeBytes,
                    sizeof trailer);
    return trailer;
}

// Offsets count from the trailer's first byte: in a gift of N bytes, offset 35 reads from N -
// giftTrailerSizeBytes + 35.
QByteArray rawField(const QByteArray& gift, int32_t offset, int32_t width)
{
    return gift.mid(gift.size() - giftTrailerSizeBytes + offset, width);
}

// Every byte of a text field after its length (or its zero) is zero.
template <std::size_t N> bool tailIsZero(const TShortString<N>& s)
{
    // Starts at Length, so the text itself may hold anything; with Length 3 in a field of N bytes,
    // bytes 3 to N-1 must all be zero.
    for (std::size_t i = s.Length; i < N; ++i)
        if (s.Text[i] != 0)
            return false;
    return true;
}

bool tailIsZero(const char* field, std::size_t size)
{
    // strnlen stops at size, so a field with no zero at all counts as fully used and passes.
    const std::size_t used = strnlen(field, size);
    for (std::size_t i = used; i < size; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

// Each test gets a fresh folder with a fake viewer and a 24-piece jigsaw file; the global
// Templates list is filled in SetUp and emptied in TearDown, so no test sees another's templates.
class GiftFile : public BoardFixture {
protected:
    QString viewerPath;
    QString giftPath;
    QString jigsawPath;

    void SetUp() override
    {
        // The viewer lives at res/Savers/JigSaver.scr; the first test shows that a gift made from
        // this viewer keeps no board colour.
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("res/Savers")));
        viewerPath = folder.filePath(QStringLiteral("res/Savers/JigSaver.scr"));
        QByteArray viewer(viewerBytes, '\0');
        // The pattern i * 7 + 3 makes neighbouring bytes differ, so a shifted or partial copy of
        // the viewer cannot match.
        for (qsizetype i = 0; i < viewer.size(); ++i)
            viewer[i] = static_cast<char>(i * 7 + 3);
        ASSERT_TRUE(writeBytes(viewerPath, viewer));
        giftPath = folder.filePath(QStringLiteral("JigSaver.scr"));
        jigsawPath = folder.filePath(QStringLiteral("gift.jsm"));

        QImage picture(320, 200, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QPainter(&picture).fillRect(0, 0, 160, 100, Qt::yellow);
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        // A fixed seed before NewHeader makes the header's Seed and the cut the same on every run.
        RandSeed = 99;
        jigsaw.NewHeader(24, 5, 0, 1);
        // GridForCount fits a grid near 24 pieces to the 320 x 200 picture; its count, not 24, is
        // what the trailer must carry.
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 24, picture.width(), picture.height());
        // The title, creator and description set here are the ones the first test reads back from
        // the trailer.
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(jigsawPath, QStringLiteral("Bands"), QStringLiteral("Ada"),
                                         QStringLiteral("A gift")));
        // The templates a gift carries come from this list; the first test asserts it is not
        // empty.
        Templates.ScanFolder(ProgramFolder() + QStringLiteral("Pieces/"));
    }
    // Templates is global, so it is cleared for the next test.
    void TearDown() override { Templates.ClearList(); }

    // Returns the picture section exactly as the jigsaw file stores it, which the gift must hold
    // unchanged; returns empty if the file won't open.
    QByteArray storedJpeg() const
    {
        QFile file(jigsawPath);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        TJigFileReader reader(file);
        TJigHeader header;
        QByteArray bytes;
        reader.readHeader(header);
        reader.readPictureSection(header, false, bytes);
        return bytes;
    }

    // Returns the bytes SaveToStream writes for the current template list, which the gift must
    // carry verbatim after the picture and any attachments.
    static QByteArray templateBytes()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Templates.SaveToStream(buffer);
        return bytes;
    }
};

} // namespace

// Without sound and skin: the viewer, the stored JPEG as it stands, the
// templates and the trailer, each where the trailer says.
TEST_F(GiftFile, LaysOutViewerPictureTemplatesAndTrailer)
{
    // A non-zero board colour, so the check below that this viewer gets 0 means something.
    JigConfig.BackColor = 0x00123456;
    JigConfig.Rotation = true;
    JigConfig.OutlineMode = 2;
    ASSERT_GT(Templates.Count(), 0);
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));

    const QByteArray gift = fileBytes(giftPath);
    const TGiftTrailer t = trailerOf(gift);
    const QByteArray jpeg = storedJpeg();
    const QByteArray templates = templateBytes();
    // The viewer comes first, byte for byte.
    EXPECT_EQ(gift.left(viewerBytes), fileBytes(viewerPath));
    EXPECT_EQ(t.Magic.toQString(), QStringLiteral("$#GiftHdrStart#$"));
    // The trailer states its own size; the same 3475 is used below to find where the templates
    // end.
    EXPECT_EQ(packed(t.TrailerSize), 3475);
    EXPECT_EQ(packed(t.PicturePos), 1000u);
    EXPECT_EQ(packed(t.PictureSize), uint32_t(jpeg.size()));
    // The picture sits at 1000, right after the 1000 viewer bytes.
    EXPECT_EQ(gift.mid(1000, jpeg.size()), jpeg);
    const uint32_t afterPicture = 1000 + uint32_t(jpeg.size());
    // With no sound and no skin, both sizes are 0, so the sound, skin and template positions all
    // equal the end of the picture.
    EXPECT_EQ(packed(t.SoundPos), afterPicture);
    EXPECT_EQ(packed(t.SkinPos), afterPicture);
    EXPECT_EQ(packed(t.TemplatesPos), afterPicture);
    EXPECT_EQ(packed(t.SoundSize), 0u);
    EXPECT_EQ(packed(t.SkinSize), 0u);
    EXPECT_EQ(packed(t.TemplateCount), uint32_t(Templates.Count()));
    EXPECT_EQ(gift.mid(afterPicture, templates.size()), templates);
    // Viewer, picture, templates and trailer account for every byte of the file, so nothing else
    // is written between them.
    EXPECT_EQ(gift.size(), qsizetype(t.TemplatesPos) + templates.size() + 3475);
    EXPECT_EQ(packed(t.BoardColour), 0u) << "the screensaver viewer gets no board colour";
    EXPECT_EQ(rawField(gift, 3446, 4), QByteArray(4, '\xFF'));
    EXPECT_EQ(rawField(gift, 35, 6), QByteArray("\x05v7.41"));
    // Written must lie within 1.0 of the current value, so the stamp is the time of writing and is
    // not shifted by the jigsaw file's date.
    const double today = GiftWrittenNow();
    EXPECT_NEAR(packed(t.Written), today, 1.0) << "no file-date offset";
    EXPECT_EQ(t.Title.toQString(), QStringLiteral("Bands"));
    EXPECT_EQ(t.Creator.toQString(), QStringLiteral("Ada"));
    EXPECT_STREQ(t.Description, "A gift");
    // The cut settings are copied from the jigsaw's header.
    EXPECT_EQ(packed(t.PieceCount), packed(JigHeader.PieceCount));
    EXPECT_EQ(packed(t.Seed), packed(JigHeader.Seed));
    EXPECT_EQ(packed(t.Irregularity), packed(JigHeader.Irregularity));
    EXPECT_EQ(packed(t.Style), packed(JigHeader.Style));
    EXPECT_EQ(packed(t.OutlineMode), 2u);
    EXPECT_EQ(packed(t.IntroAlign), uint32_t(gaCentre));
    EXPECT_EQ(t.IntroColour.toQString(), QStringLiteral("clWhite"));
    EXPECT_EQ(packed(t.Mystery), 0);

    // Another viewer keeps the board colour; Mystery Mode and rotation off.
    JigConfig.Rotation = false;
    jigsaw.GiftValues.Mystery = true;
    // The same viewer bytes under another name, res/Viewer.scr; a gift made from it does keep the
    // board colour.
    const QString otherViewer = folder.filePath(QStringLiteral("res/Viewer.scr"));
    ASSERT_TRUE(QFile::copy(viewerPath, otherViewer));
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, otherViewer, giftPath));
    const QByteArray second = fileBytes(giftPath);
    // The same BackColor as before, now kept.
    EXPECT_EQ(packed(trailerOf(second).BoardColour), 0x00123456u);
    // Rotation is 0 because JigConfig.Rotation was turned off before this gift.
    EXPECT_EQ(packed(trailerOf(second).Rotation), 0);
    EXPECT_EQ(rawField(second, 3473, 2), QByteArray(2, '\xFF'));
}

// A sound and a skin picture go between the picture and the templates.
TEST_F(GiftFile, AttachmentsLieWhereTheTrailerSays)
{
    // Each sound starts with its kind's usual signature bytes, followed by filler that differs per
    // kind, so any copy offset would show.
    QByteArray wav("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    wav += QByteArray(40, '\x11');
    QByteArray mid("MThd\x00\x00\x00\x06", 8);
    mid += QByteArray(30, '\x22');
    QByteArray mp3("ID3\x03", 4);
    mp3 += QByteArray(50, '\x33');
    // Exactly as large as a gift's sound may be.
    QByteArray capWav = wav;
    // Filled to exactly giftSoundMaxBytes, the largest sound accepted; one byte more is refused in
    // the refusal test.
    capWav.resize(giftSoundMaxBytes, '\x44');
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* ext;
    };
    // The extension keeps the case it was written in: ".MID" stays upper case.
    const Case cases[] = {{"tune.wav", wav, ".wav"},
                          {"tune.MID", mid, ".MID"},
                          {"tune.mp3", mp3, ".mp3"},
                          {"at the cap.wav", capWav, ".wav"}};
    QImage skin(64, 48, QImage::Format_ARGB32);
    skin.fill(Qt::magenta);
    const QString skinPath = folder.filePath(QStringLiteral("skin.png"));
    // The skin is written as PNG but read back below as JPEG, so the gift holds a recoded picture,
    // not the file's bytes.
    ASSERT_TRUE(skin.save(skinPath, "PNG"));
    const QByteArray jpeg = storedJpeg();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString soundPath = folder.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeBytes(soundPath, c.bytes));
        jigsaw.GiftValues.MusicFile = soundPath;
        jigsaw.GiftValues.SkinFile = skinPath;
        // Each pass overwrites the same gift path.
        ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));
        const QByteArray gift = fileBytes(giftPath);
        const TGiftTrailer t = trailerOf(gift);
        EXPECT_EQ(packed(t.SoundPos), 1000u + uint32_t(jpeg.size()));
        EXPECT_EQ(packed(t.SoundSize), uint32_t(c.bytes.size()));
        EXPECT_EQ(gift.mid(t.SoundPos, t.SoundSize), c.bytes);
        EXPECT_EQ(t.SoundExt.toQString(), QString::fromLatin1(c.ext));
        // The order is picture, sound, skin, templates, each starting where the one before ends.
        EXPECT_EQ(packed(t.SkinPos), t.SoundPos + t.SoundSize);
        ASSERT_GT(packed(t.SkinSize), 0u);
        // Decoding as JPEG checks that the skin was converted, and the 64 x 48 size checks that it
        // wasn't scaled.
        const QImage stored = QImage::fromData(gift.mid(t.SkinPos, t.SkinSize), "JPEG");
        EXPECT_EQ(stored.size(), QSize(64, 48));
        EXPECT_EQ(packed(t.TemplatesPos), t.SkinPos + t.SkinSize);
        EXPECT_EQ(gift.size(), qsizetype(t.TemplatesPos) + templateBytes().size() + 3475);
    }
}

// A description filling all 1024 bytes carries the header's next byte; a
// shorter one leaves nothing of the header after its zero.
TEST_F(GiftFile, DescriptionTakesTheByteAfterAFullOne)
{
    // Fills every byte of the header's description, so it has no terminating zero.
    std::memset(JigHeader.Description, 'd', sizeof JigHeader.Description);
    // This is the header's byte right after the description, which a full description runs into.
    JigHeader.Reserved1200[0] = 'Z';
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));
    TGiftTrailer t = trailerOf(fileBytes(giftPath));
    EXPECT_EQ(QByteArray(t.Description, 1024), QByteArray(1024, 'd'));
    // The trailer's field has 1025 bytes, so its last byte comes from the header's next byte.
    EXPECT_EQ(t.Description[1024], 'Z');

    // A zero at index 10 makes a 10-byte description; the 'd's after it must not reach the gift.
    JigHeader.Description[10] = '\0';
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));
    t = trailerOf(fileBytes(giftPath));
    EXPECT_EQ(strnlen(t.Description, 1025), 10u);
    // Checks all 1025 bytes, the last one included.
    EXPECT_TRUE(tailIsZero(t.Description, 1025));
}

// Nothing of memory or of the jigsaw file's unused bytes goes into the gift.
TEST_F(GiftFile, EveryByteAfterATextIsZero)
{
    // Letters fill the text arrays past the lengths set, as in a header with stale bytes.
    std::memset(JigHeader.Title.Text, 'x', sizeof JigHeader.Title.Text);
    JigHeader.Title.Length = 3;
    std::memset(JigHeader.Creator.Text, 'y', sizeof JigHeader.Creator.Text);
    JigHeader.Creator.Length = 2;
    jigsaw.GiftValues.Intro.Text = QStringLiteral("Happy birthday");
    jigsaw.GiftValues.Intro.Font = QFont(QStringLiteral("DejaVu Sans"), 12);
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));
    const TGiftTrailer t = trailerOf(fileBytes(giftPath));
    // Only Length bytes of the title are taken, giving "xxx".
    EXPECT_EQ(t.Title.toQString(), QStringLiteral("xxx"));
    EXPECT_TRUE(tailIsZero(t.Title));
    EXPECT_TRUE(tailIsZero(t.Creator));
    // The writer fills these fields itself, and they too must be zeroed past their text.
    EXPECT_TRUE(tailIsZero(t.VersionText));
    EXPECT_TRUE(tailIsZero(t.SoundExt));
    EXPECT_TRUE(tailIsZero(t.IntroColour));
    EXPECT_TRUE(tailIsZero(t.EndColour));
    EXPECT_TRUE(tailIsZero(t.IntroFont.Name));
    EXPECT_TRUE(tailIsZero(t.EndFont.Name));
    // The intro text is stored as a zero-terminated C string.
    EXPECT_STREQ(t.IntroText, "Happy birthday");
    EXPECT_TRUE(tailIsZero(t.IntroText, 1025));
    EXPECT_TRUE(tailIsZero(t.EndText, 1025));
}

TEST(GiftRecords, FontRecords)
{
    struct Case {
        const char* name;
        QFont font;
        uint32_t colour;
        uint16_t height;
        uint16_t pitch;
        uint32_t style;
    };
    QFont bold(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    QFont pixels(QStringLiteral("DejaVu Serif"));
    pixels.setPixelSize(20);
    pixels.setItalic(true);
    pixels.setUnderline(true);
    pixels.setStrikeOut(true);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"), 9);
    fixed.setFixedPitch(true);
    QFont italic(QStringLiteral("DejaVu Serif"), 12);
    italic.setItalic(true);
    QFont underlined(QStringLiteral("DejaVu Serif"), 12);
    underlined.setUnderline(true);
    // Worked from these cases: 0xFFEC is -20 as a signed 16-bit value, the pixel size negated, and
    // 12 and 9 points give -16 and -12. For style, bold is 1, italic 2 and underline 4, and 14 = 2
    // + 4 + 8 puts strike-out at 8. A fixed pitch gives 2.
    const Case cases[] = {
        {"12 points bold", bold, 0x0000FF, 0xFFF0, 0, 1},
        {"20 pixels, italic, underlined, struck out", pixels, 0x123456, 0xFFEC, 0, 14},
        {"9 points fixed pitch", fixed, 0, 0xFFF4, 2, 0},
        {"italic only", italic, 0, 0xFFF0, 0, 2},
        {"underlined only", underlined, 0, 0xFFF0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TGiftFont f = GiftFontRecord(c.font, c.colour);
        EXPECT_EQ(packed(f.Colour), c.colour);
        EXPECT_EQ(packed(f.Height), c.height);
        EXPECT_EQ(packed(f.Pitch), c.pitch);
        EXPECT_EQ(packed(f.Style), c.style);
        EXPECT_EQ(f.Name.toQString(), c.font.family());
    }
    // A long name is cut to 31 bytes without splitting a character.
    const TGiftFont cut = GiftFontRecord(QFont(QString(20, QChar(0x00E9))), 0);
    // Each é is two bytes in UTF-8: 20 of them make 40 bytes, over the 31 allowed. 15 make 30 and
    // a 16th would make 32, so the name stops at 30.
    EXPECT_EQ(cut.Name.Length, 30);
    EXPECT_EQ(cut.Name.toQString(), QString(15, QChar(0x00E9)));
}

TEST(GiftRecords, ColourTexts)
{
    // Red is in the low byte: 0x0000FF is clRed and 0xFF0000 is clBlue. Sixteen values get names;
    // any other is written as $ and eight hex digits, high byte included, as 0x80000005 shows.
    const struct {
        uint32_t colour;
        const char* text;
    } cases[] = {
        {0x000000, "clBlack"},   {0x0000FF, "clRed"},       {0xFF0000, "clBlue"},   {0x00FFFF, "clYellow"},
        {0xFFFF00, "clAqua"},    {0x000080, "clMaroon"},    {0x800000, "clNavy"},   {0x008080, "clOlive"},
        {0x808000, "clTeal"},    {0x008000, "clGreen"},     {0x00FF00, "clLime"},   {0x800080, "clPurple"},
        {0xFF00FF, "clFuchsia"}, {0x808080, "clGray"},      {0xC0C0C0, "clSilver"}, {0xFFFFFF, "clWhite"},
        {0x123456, "$00123456"}, {0x80000005, "$80000005"}, {0xA4A0A0, "$00A4A0A0"}};
    for (const auto& c : cases)
        EXPECT_EQ(GiftColourText(c.colour), QString::fromLatin1(c.text)) << c.text;
}

TEST(GiftRecords, TextsAreCutOnCharacterBoundaries)
{
    char field[1025];
    std::memset(field, 'q', sizeof field);
    // 600 é are 1200 bytes; the cap giftMessageMaxBytes leaves room for 1023, and 511 whole
    // characters take 1022, so half a character is never written.
    SetGiftText(field, sizeof field, QString(600, QChar(0x00E9)), giftMessageMaxBytes);
    EXPECT_EQ(strnlen(field, sizeof field), 1022u) << "511 two-byte characters fit in 1023 bytes";
    // The bytes after the text, which were all 'q', are zeroed up to the field's end.
    EXPECT_TRUE(tailIsZero(field, sizeof field));
    SetGiftText(field, sizeof field, QString(2000, QLatin1Char('a')), giftMessageMaxBytes);
    // One-byte characters fill the cap exactly, 1023 bytes.
    EXPECT_EQ(strnlen(field, sizeof field), 1023u);

    const struct {
        const char* name;
        const char* ext;
    } exts[] = {{"song.midi", ".mid"}, {"song.wav", ".wav"}, {"song", ""}, {"", ""}, {"a.b.MP3", ".MP3"}};
    for (const auto& e : exts)
        EXPECT_EQ(GiftSoundExtText(QString::fromLatin1(e.name)), QString::fromLatin1(e.ext)) << e.name;
}

// A mistyped attachment never puts another file into a gift: it is refused
// by name, and the last good gift stays as it was.
TEST_F(GiftFile, RefusesAttachmentsThatAreNotWhatTheySay)
{
    // A good gift is written first; each refusal below must leave exactly these bytes at the gift
    // path.
    ASSERT_TRUE(jigsaw.WriteGift(jigsawPath, viewerPath, giftPath));
    const QByteArray good = fileBytes(giftPath);

    const QString folderWav = folder.filePath(QStringLiteral("folder.wav"));
    ASSERT_TRUE(QDir().mkpath(folderWav));
    const QString textWav = folder.filePath(QStringLiteral("notes.wav"));
    // Text under a sound's name; its bytes must never end up in a gift.
    ASSERT_TRUE(writeBytes(textWav, "Dear diary, my password is ..."));
    const QString bigWav = folder.filePath(QStringLiteral("big.wav"));
    {
        QFile big(bigWav);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // A real RIFF/WAVE start, so only the size is wrong: resize pads it with zeros to one byte
        // over giftSoundMaxBytes.
        big.write(QByteArray("RIFF\0\0\0\0WAVE", 12));
        ASSERT_TRUE(big.resize(giftSoundMaxBytes + 1));
    }
    // A device behind a name that looks like a sound.
    const QString deviceWav = folder.filePath(QStringLiteral("device.wav"));
    // The link has a sound's name but leads to a device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), deviceWav));
    // Opening a pipe would wait for a writer for ever.
    const QString pipeWav = folder.filePath(QStringLiteral("pipe.wav"));
    // mkfifo returns 0 on success; the pipe is readable and writable by its owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeWav).constData(), 0600), 0);
    const QString textPng = folder.filePath(QStringLiteral("skin.png"));
    // Named like the skin used elsewhere, but holding text.
    ASSERT_TRUE(writeBytes(textPng, "not a picture"));
    struct Case {
        const char* name;
        QString music;
        QString skin;
        QString named;
    };
    // named is the path the refusal message must contain.
    const Case cases[] = {
        {"a folder", folderWav, {}, folderWav},
        {"a device", deviceWav, {}, deviceWav},
        {"a named pipe", pipeWav, {}, pipeWav},
        {"a text file named .wav", textWav, {}, textWav},
        {"a file over the cap", bigWav, {}, bigWav},
        {"a missing file",
         folder.filePath(QStringLiteral("gone.mid")),
         {},
         folder.filePath(QStringLiteral("gone.mid"))},
        {"a skin that is no picture", {}, textPng, textPng},
        {"a missing skin",
         {},
         folder.filePath(QStringLiteral("gone.jpg")),
         folder.filePath(QStringLiteral("gone.jpg"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        jigsaw.GiftValues.MusicFile = c.music;
        jigsaw.GiftValues.SkinFile = c.skin;
        // Watches pipeWav during this case's WriteGift; readerOpened() is checked right after.
        PipeReaderWatch pipe(pipeWav);
        const TJigResult result = jigsaw.WriteGift(jigsawPath, viewerPath, giftPath);
        EXPECT_FALSE(pipe.readerOpened()) << "the pipe was opened";
        EXPECT_FALSE(result);
        EXPECT_TRUE(result.message().contains(c.named)) << result.message().toStdString();
        // The refused write leaves the earlier good gift untouched.
        EXPECT_EQ(fileBytes(giftPath), good);
    }
}

// A data folder that cannot be written leaves no file at all, and a missing
// viewer writes nothing.
TEST_F(GiftFile, FailuresLeaveNoFile)
{
    // A viewer path that does not exist.
    const QString missing = folder.filePath(QStringLiteral("res/Savers/Nothing.scr"));
    TJigResult result = jigsaw.WriteGift(jigsawPath, missing, giftPath);
    EXPECT_FALSE(result);
    // The message names the missing viewer exactly.
    EXPECT_EQ(result.message(), QStringLiteral("File %1 could not be found.").arg(missing));
    EXPECT_FALSE(QFile::exists(giftPath));

    // A gift past what its 32-bit positions reach is refused before anything
    // is read or written (the viewer is a sparse file).
    const QString hugeViewer = folder.filePath(QStringLiteral("res/Huge.scr"));
    {
        QFile huge(hugeViewer);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // At 2^32 bytes the file is one byte past what a 32-bit position can reach (at most
        // 4294967295); resize makes it sparse.
        ASSERT_TRUE(huge.resize(qint64{1} << 32));
    }
    result = jigsaw.WriteGift(jigsawPath, hugeViewer, giftPath);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.message().endsWith(QStringLiteral("A gift file holds at most 4 GB.")));
    // Removed at once, so later steps don't carry a 4 GB file.
    EXPECT_FALSE(QFile::exists(giftPath));
    QFile::remove(hugeViewer);

    // Permissions do not bind the superuser: a folder of the kernel's stands in then.
    const bool superuser = ::geteuid() == 0;
    // For the superuser, /proc/sys stands in; otherwise the test makes a folder that its owner may
    // only read and enter.
    const QString locked =
        superuser ? QStringLiteral("/proc/sys") : folder.filePath(QStringLiteral("locked"));
    if (!superuser) {
        ASSERT_TRUE(QDir().mkpath(locked));
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    }
    // The listing before the attempt; an equal listing after it shows that no partial or temporary
    // file was left.
    const QStringList before = QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString lockedGift = locked + QStringLiteral("/JigSaver.scr");
    result = jigsaw.WriteGift(jigsawPath, viewerPath, lockedGift);
    // The exact message, with the path of the gift that could not be written.
    EXPECT_EQ(result.message(),
              QStringLiteral("File %1 could not be written. The disk may be full, read-only or off-line.")
                  .arg(lockedGift));
    EXPECT_EQ(QDir(locked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    // Write permission is given back so the test folder can be removed.
    if (!superuser)
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A gift the writer refuses says why: what took the gift's name, or the
// folder that went, and leaves it as it was.
TEST_F(GiftFile, ARefusedGiftSaysWhy)
{
    // MakeRefusedNames gives paths under "taken" where something stops a gift from being written,
    // each with a kind for the trace and a reason the message must contain.
    for (const TRefusedName& name :
         MakeRefusedNames(folder.filePath(QStringLiteral("taken")), "JigSaver.scr")) {
        SCOPED_TRACE(name.kind);
        // EntryAt's snapshot of what stands at the path, compared again after the refusal.
        const auto before = EntryAt(name.path);
        const TJigResult result = jigsaw.WriteGift(jigsawPath, viewerPath, name.path);
        EXPECT_FALSE(result);
        EXPECT_TRUE(
            result.message().startsWith(QStringLiteral("File %1 could not be written. ").arg(name.path)));
        EXPECT_TRUE(result.message().contains(name.reason)) << result.message().toStdString();
        EXPECT_EQ(EntryAt(name.path), before);
    }
}
