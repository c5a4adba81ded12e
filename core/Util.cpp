/*
 * A grab bag of helpers used across the game: a seeded linear congruential random generator,
 * integer and colour arithmetic, conversion to a 6-byte real format, picture fitting,
 * delimiter-based string slicing, hh:mm:ss formatting and parsing, keyboard and mouse state
 * queries with double-click timing, a progress bar driven through the main window link, help page
 * lookup and URL opening, length-prefixed string writing and a keyed byte scrambler. Most helpers
 * are stateless; the shared state is the random seed, the last click time and the progress
 * counters, which only the game thread updates.
 */
#include "core/Util.h"

#include "core/MainWindowLink.h"
#include "core/Mmtimer.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QIODevice>
#include <QImage>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

// Thread-local, so each thread starts its own sequence at 0, and setting the seed changes only the
// calling thread's sequence.
thread_local uint32_t RandSeed = 0;
uint8_t ActionKey = 0;
TScrambleKey ScrambleKey = DefaultScrambleKey;
// 0 until it is set, which makes IsDoubleClickAt fall back to the default interval.
uint32_t DoubleClickInterval = 0;

namespace {

// ---------------------------------------------------------------------------
// Tunables

constexpr uint32_t DefaultDoubleClickMs = 500;
// An interval outside this range (0 included) is replaced by DefaultDoubleClickMs.
constexpr uint32_t MinDoubleClickMs = 250;
constexpr uint32_t MaxDoubleClickMs = 5000;
constexpr int32_t ProgressStepPercent = 5;
// Every tenth column of every tenth row is sampled.
constexpr int32_t AverageColorStepPixels = 10;
// Reported when there is no primary screen, as in a process without a GUI.
constexpr int32_t FallbackColorDepthBits = 32;
// roundUpLow16 rounds only the low 16 bits of its argument.
constexpr uint16_t Uint16Mask = 0xFFFF;

// Tick of the previous IsDoubleClickAt call, whether or not that call was a double click.
uint32_t lastClickTicks = 0;
// Starts at 1, not 0, so that the first ShowProgress call at 0 % differs from it and shows the
// bar.
int32_t lastPercentage = 1;
// Open progress scopes, and whether the bar is up.
int32_t progressScopes = 0;
// Set when ShowProgress showed the bar and cleared when it reached 100 %, so the last
// TProgressScope hides only a bar that is still up.
bool progressShown = false;

// ---------------------------------------------------------------------------
// Help pages, searched from the first row.

struct HelpEntry {
    int32_t id;
    const char* name;
};

// HelpTopicName searches this table in order and takes the first row whose id matches.
constexpr std::array<HelpEntry, 76> HelpMap{{
    {2, "HowToPlay"},
    {3, "GuideToFeatures"},
    {4, "AdvancedFeatures"},
    {5, "AdvancedOptions1"},
    {6, "Menus"},
    {7, "Screens"},
    {54, "Version7Changes"},
    {100, "index"},
    {103, "GettingStarted"},
    {106, "FAQ"},
    {110, "MysteryMode"},
    {150, "SolvingAJigsaw"},
    {160, "Cheating"},
    {170, "UsingTheToolbars"},
    {190, "ViewMenu"},
    {195, "UndoingMistakes"},
    {200, "ArrangingAndSortingPieces"},
    {222, "TrayMenu"},
    {230, "Rotation"},
    {240, "AlternativeMouseAction"},
    {247, "ChangingThePieceSizeAndShape"},
    {248, "PopupFunShapes"},
    {250, "Options"},
    {260, "Printing"},
    {280, "Shortcuts"},
    {290, "MusicAndSound"},
    {310, "WhatMakes"},
    {321, "TermsConditions"},
    {340, "ToolsMenu"},
    {360, "BoardMenu"},
    {380, "SelectDifficulty"},
    {500, "BackgroundColor"},
    {520, "PieceMenu"},
    {1020, "RubberBand"},
    {2000, "CreatingNewJigsaws"},
    {2001, "NumPieces"},
    {2002, "Oddness"},
    {2003, "Generate"},
    {2004, "Stretch"},
    {2005, "GenerateSave"},
    {2020, "PlacesToLookForPictures"},
    {2055, "PopupCrop"},
    {2056, "PopupFun"},
    {2057, "PopupRotate"},
    {2100, "Newdlg"},
    {2110, "EditingAJigsaw"},
    {3000, "OpenExistingFile"},
    {3005, "SizeAndShape"},
    {3006, "MostRecent"},
    {3008, "Style"},
    {3009, "Fun"},
    {3020, "CreateJigsawMailbox"},
    {3021, "SendJigsaw"},
    {3022, "MailboxLogin"},
    {3023, "Mailbox"},
    {3024, "Buddies"},
    {3025, "MailboxProfile"},
    {3030, "SendingJigsaws"},
    {3100, "CustomDifficultyDlg"},
    {3200, "CustomScaleDlg"},
    {3400, "TimeLimit"},
    {3500, "WorkingWithTrays"},
    {3600, "Deleting"},
    {3610, "ImportingJigsaws"},
    {3900, "SoundOptions"},
    {4000, "ColorOptions"},
    {4100, "MouseOptions"},
    {4300, "MiscOptions"},
    {4400, "Autosolvedlg"},
    {4800, "Wallpaper"},
    {4900, "Screensaver"},
    {5000, "FunPiecesOptions"},
    {5100, "FunPiecesCreation"},
    {5200, "CheckForNews"},
    {9000, "AdditionalJigsaws"},
    {9100, "WebSite"},
}};

// The page for any id missing from HelpMap.
constexpr char DefaultHelpTopic[] = "index";
constexpr char HelpSubfolder[] = "Help/MkDocs/";
constexpr char HelpPageExtension[] = ".html";
// Put in front of the already encoded path, so the scheme's own slashes are never percent-encoded.
constexpr char FileScheme[] = "file://";
// Besides controls, blanks and non-ASCII bytes: the characters that would end
// or change the meaning of a path inside an address ("#" and "?" included).
constexpr std::string_view UrlPathReservedChars = "\"#%<>?[\\]^_`{|}~";
// Upper-case digits, so EncodeURLPath writes escapes such as %2F rather than %2f.
constexpr char HexDigits[] = "0123456789ABCDEF";

// ---------------------------------------------------------------------------
// Helpers

int32_t roundUpLow16(int32_t n, int32_t multiple)
{
    // The mask form needs multiple to be a power of two. Example: RoundUp8(13) gives (13 + 7) & ~7
    // = 16, and RoundUp8(0x10005) gives 8 because only the low word 5 is kept.
    return ((n & Uint16Mask) + multiple - 1) & ~(multiple - 1);
}

// The separator between hours and minutes in the locale's short time format.
QString localeTimeSeparator()
{
    // The separator runs from just after the first group of h or H letters to the next letter or
    // quote. Example: "h:mm AP" gives ":"; when nothing lies between, ":" is used.
    const QString format = QLocale().timeFormat(QLocale::ShortFormat);
    const auto isHour = [&](qsizetype i) { return format[i] == u'h' || format[i] == u'H'; };
    qsizetype start = 0;
    while (start < format.size() && !isHour(start))
        ++start;
    while (start < format.size() && isHour(start))
        ++start;
    qsizetype end = start;
    while (end < format.size() && !format[end].isLetter() && format[end] != u'\'')
        ++end;
    const QString separator = format.mid(start, end - start);
    return separator.isEmpty() ? QStringLiteral(":") : separator;
}

QString twoDigits(uint16_t value)
{
    // Field width 2 is a minimum, so 100 hours prints as "100".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The scrambler's key stream: the plain bytes feed it in both directions.
bool scramble(std::span<const uint8_t> source, std::span<uint8_t> dest, const TScrambleKey& key,
              bool encoding)
{
    // Mismatched sizes leave dest untouched; empty spans succeed.
    if (source.size() != dest.size())
        return false;
    uint16_t k = key.Start;
    for (size_t i = 0; i < source.size(); ++i) {
        const uint8_t in = source[i];
        // Each output byte is the input XOR the high byte of the running 16-bit key.
        const auto out = static_cast<uint8_t>(in ^ (k >> 8));
        dest[i] = out;
        // The key always advances on the plain byte (the input when encoding, the output when
        // decoding), which is why decoding with the same key restores the encoded bytes.
        const uint8_t plain = encoding ? in : out;
        k = static_cast<uint16_t>(key.Addend + ((k + plain) & 0xFF) * key.Multiplier);
    }
    return true;
}

bool writeUInt32LE(QIODevice& stream, uint32_t value)
{
    if (!stream.isWritable())
        return false;
    // Least significant byte first, whatever the host's byte order.
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    return stream.write(bytes, sizeof bytes) == qint64(sizeof bytes);
}

} // namespace

// ---------------------------------------------------------------------------
// Random generator

int32_t LcgRandom(int32_t n)
{
    // Wraps modulo 2^32 as unsigned arithmetic.
    RandSeed = RandSeed * 134775813u + 1u;
    const int64_t product = static_cast<int64_t>(static_cast<uint64_t>(RandSeed)) * static_cast<int64_t>(n);
    // The high 32 bits of seed × n scale the seed into [0, n) for positive n. Example: a seed of
    // 0x80000000 and n = 10 give 21474836480 >> 32 = 5.
    int32_t e = static_cast<int32_t>(static_cast<uint64_t>(product) >> 32);
    // For n below -2^30, e + n leaves the 32-bit range and wraps; stored seeds rely on that.
    if (e < 0)
        e = static_cast<int32_t>(static_cast<uint32_t>(e) + static_cast<uint32_t>(n));
    return e;
}

// ---------------------------------------------------------------------------
// Numbers and colours

int32_t RoundUp8(int32_t n)
{
    return roundUpLow16(n, 8);
}

int32_t RoundUp16(int32_t n)
{
    return roundUpLow16(n, 16);
}

TReal48 DoubleToReal48(double value)
{
    // Doubles with a smaller exponent, zero and denormals included, convert to all-zero bytes.
    constexpr int32_t MinExponent = 894;  // 2^-129: the smallest the format holds
    constexpr int32_t MaxExponent = 1149; // 2^126
    TReal48 result{};
    const auto bits = std::bit_cast<uint64_t>(value);
    const auto exponent = static_cast<int32_t>((bits >> 52) & 0x7FF);
    const bool negative = (bits >> 63) != 0;
    if (exponent < MinExponent)
        return result;
    // Too large magnitudes, infinities and NaNs become the largest value of matching sign: every
    // byte 0xFF, with the top byte 0x7F for positive values.
    if (exponent > MaxExponent) {
        result.fill(0xFF);
        result[5] = negative ? 0xFF : 0x7F;
        return result;
    }
    std::array<uint8_t, 8> d{};
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>(bits >> (8 * i));
    // Byte 0 is the rebased exponent: 1.0 has double exponent 1023 and gets 129.
    result[0] = static_cast<uint8_t>(exponent - MinExponent);
    for (size_t k = 5; k >= 1; --k)
        result[k] = static_cast<uint8_t>(((d[k + 1] << 3) | (d[k] >> 5)) & 0xFF);
    // Bit 7 of byte 5 would hold the low exponent bit; it is replaced by the sign.
    result[5] = static_cast<uint8_t>((result[5] & 0x7F) | (negative ? 0x80 : 0));
    return result;
}

int32_t ISqrt(int32_t n)
{
    // 0, 1 and every negative n are returned unchanged.
    if (n < 2)
        return n;
    auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    // The two loops correct any rounding in the double square root; 64-bit arithmetic keeps (root
    // + 1)² from overflowing near INT32_MAX.
    while (root * root > n)
        --root;
    while ((root + 1) * (root + 1) <= n)
        ++root;
    return static_cast<int32_t>(root);
}

int32_t ApproxDistance(int32_t a, int32_t b)
{
    const int64_t big = std::abs(static_cast<int64_t>(a));
    const int64_t small = std::abs(static_cast<int64_t>(b));
    // An integer estimate of the hypotenuse. Example: (30, 10) gives 30 + 1 = 31 against 31.6, and
    // (40, 30) gives 40 − 5 + 15 = 50.
    const int64_t distance = big >= 3 * small ? big + small / 8 : big - big / 8 + small / 2;
    return static_cast<int32_t>(distance);
}

bool ColorsClose(uint32_t color1, uint32_t color2, int32_t tolerance)
{
    // Only the three low bytes are compared; the top byte is ignored.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t c1 = static_cast<int32_t>((color1 >> shift) & 0xFF);
        const int32_t c2 = static_cast<int32_t>((color2 >> shift) & 0xFF);
        if (std::abs(c1 - c2) > tolerance)
            return false;
    }
    return true;
}

// Samples the picture's own rows when its pixels already are B, G, R, A bytes
// (as decoded photographs are): one pixel in a hundred is read, nothing is
// copied. Palettised and 1-bit pictures (as Qt loads some PNG files) and
// other formats are widened first.
uint32_t AverageColor(const QImage& picture, bool invert, int32_t rows)
{
    if (picture.width() == 0 || picture.height() == 0)
        return 0;
    const bool bgra = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32;
    const QImage pixels = bgra ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (pixels.isNull())
        return 0;
    // A rows value below 1 means the whole picture.
    const int32_t lastRow = rows < 1 ? pixels.height() : std::min(rows, pixels.height());
    // 64-bit sums and count: a large picture has more than 65535 samples.
    uint64_t blue = 0, green = 0, red = 0, count = 0;
    for (int32_t y = 0; y < lastRow; y += AverageColorStepPixels) {
        const uint8_t* row = pixels.constScanLine(y);
        for (int32_t x = 0; x < pixels.width(); x += AverageColorStepPixels) {
            const uint8_t* pixel = row + 4 * static_cast<size_t>(x);
            // Byte 0 is blue only where ARGB32 words are stored low byte first.
            blue += pixel[0];
            green += pixel[1];
            red += pixel[2];
            ++count;
        }
    }
    if (count == 0)
        return 0;
    // Packed with red in the low byte and blue in bits 16 to 23; invert then complements each
    // channel, for example pure red 255 becomes 0xFFFF00.
    const auto color = static_cast<uint32_t>(red / count + (green / count) * 256 + (blue / count) * 65536);
    return invert ? 0xFFFFFFu - color : color;
}

int32_t ScreenColorDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : FallbackColorDepthBits;
}

TPoint FitSize(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth, int32_t boxHeight, bool stretch)
{
    // A zero or negative picture side counts as 1, so the divisions below never divide by zero.
    const int64_t pw = std::max(pictureWidth, 1);
    const int64_t ph = std::max(pictureHeight, 1);
    int64_t width = boxWidth;
    int64_t height = boxHeight;
    if (!stretch) {
        // Fits the box width first and falls back to fitting its height. Example: 400×300 into
        // 200×200 gives 200×150, while 300×400 gives height 266, over 200, so 150×200.
        height = ph * boxWidth / pw;
        if (static_cast<uint16_t>(height) > boxHeight) {
            height = boxHeight;
            width = pw * boxHeight / ph;
        }
    }
    // Both sides are truncated to 16 bits.
    return {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
}

TRect FitRectCentered(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth, int32_t boxHeight,
                      int32_t fillPercent)
{
    const TPoint size = FitSize(pictureWidth, pictureHeight, boxWidth, boxHeight, false);
    int32_t width = size.X;
    int32_t height = size.Y;
    int32_t x = (boxWidth - width) / 2;
    int32_t y = (boxHeight - height) / 2;
    // A margin smaller than fillPercent of the box is dropped and the picture fills that axis.
    // Example: 400×300 centred in 200×200 gives y = 25; with fillPercent 20 the limit is 40 > 25,
    // so the rectangle becomes the whole box.
    if (static_cast<int64_t>(boxWidth) * fillPercent / 100 > x) {
        x = 0;
        width = boxWidth;
    }
    if (static_cast<int64_t>(boxHeight) * fillPercent / 100 > y) {
        y = 0;
        height = boxHeight;
    }
    // Left, top, right, bottom; right and bottom lie one past the last pixel.
    return {x, y, x + width, y + height};
}

// ---------------------------------------------------------------------------
// Strings and time

void SplitString(const QString& text, const QString& delimiter, QStringList& list)
{
    list.clear();
    // Empty text gives an empty list; an empty delimiter gives the whole text as one item.
    if (text.isEmpty())
        return;
    qsizetype start = 0;
    for (;;) {
        const qsizetype found = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, start);
        if (found < 0) {
            list << text.mid(start);
            return;
        }
        // Adjacent or trailing delimiters give empty items: "a,,b" splits into "a", "", "b".
        list << text.mid(start, found - start);
        start = found + delimiter.size();
    }
}

QString BeforeDelim(const QString& delimiter, const QString& text)
{
    const qsizetype found = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    // A missing or empty delimiter returns the whole text, as AfterDelim does.
    return found < 0 ? text : text.left(found);
}

QString AfterDelim(const QString& delimiter, const QString& text)
{
    const qsizetype found = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    return found < 0 ? text : text.mid(found + delimiter.size());
}

QString FieldValue(const QString& key, const QString& endDelimiter, const QString& text)
{
    // Example: key "name=", end ";" and "x;name=Bob;y" give "Bob". Without the key the search runs
    // on the whole text, giving "x".
    return BeforeDelim(endDelimiter, AfterDelim(key, text));
}

QString ParentFolderName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : path.left(slash);
    // Example: "C:/a/b/file.txt" gives "b/". A path without a slash, or with only a leading one,
    // gives "/".
    return folder.mid(folder.lastIndexOf(u'/') + 1) + u'/';
}

QString VersionNumber(const QString& text)
{
    // Lower-cased text after the first 'v' or 'V'; without one, the whole lower-cased text.
    return AfterDelim(QStringLiteral("v"), text.toLower());
}

double StrToFloatDot(const QString& text)
{
    QLocale locale;
    // Digit grouping is refused, so a separator in the text makes the parse fail.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    QString localised = text;
    const qsizetype dot = localised.indexOf(u'.');
    // Only the first dot becomes the locale's decimal point: "3.5" reads as 3.5 even where the
    // locale writes 3,5.
    if (dot >= 0)
        localised.replace(dot, 1, locale.decimalPoint());
    bool ok = false;
    const double value = locale.toDouble(localised, &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("\"%1\" is an invalid float").arg(text).toStdString());
    return value;
}

QString FormatHMS(int32_t seconds)
{
    const QString separator = localeTimeSeparator();
    // Example: 3725 seconds gives 01:02:05 with the locale's separator.
    return twoDigits(static_cast<uint16_t>(seconds / 3600)) + separator +
           twoDigits(static_cast<uint16_t>((seconds % 3600) / 60)) + separator +
           twoDigits(static_cast<uint16_t>(seconds % 60));
}

int32_t ParseHMS(const QString& text)
{
    constexpr int32_t MaxMinuteOrSecond = 59;
    QString digits = text;
    // Blanks of an input mask count as zeros, so "1_" reads as 10; FixMaskedTime first turns it
    // into "01".
    digits.replace(u'_', u'0');
    const auto field = [&](qsizetype start) {
        bool ok = false;
        const int32_t value = digits.mid(start, 2).toInt(&ok);
        return ok ? value : 0;
    };
    // Fields sit at fixed offsets 0, 3 and 6; an unreadable field counts as 0 and minutes and
    // seconds are capped at 59. Example: "10:75:00" gives 10·3600 + 59·60 = 38340.
    const int32_t hours = field(0);
    const int32_t minutes = std::min(field(3), MaxMinuteOrSecond);
    const int32_t secs = std::min(field(6), MaxMinuteOrSecond);
    return hours * 3600 + minutes * 60 + secs;
}

QString FixMaskedTime(const QString& text)
{
    QString fixed = text;
    for (const qsizetype start : {0, 3, 6}) {
        // A field whose second character is a blank gets its one digit moved right behind a zero:
        // "1_:5_:__" becomes "01:05:0_".
        if (start + 1 < fixed.size() && fixed[start + 1] == u'_') {
            fixed[start + 1] = fixed[start];
            fixed[start] = u'0';
        }
    }
    return fixed;
}

// ---------------------------------------------------------------------------
// Keys, mouse and timing

bool ShiftDown()
{
    // Asks the system for the current modifiers rather than using those of the last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool CtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool AltDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

bool LeftButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool ActionKeyDown()
{
    // Any ActionKey other than ActionKeyCtrl means Alt.
    return ActionKey == ActionKeyCtrl ? CtrlDown() : AltDown();
}

bool IsDoubleClick()
{
    return IsDoubleClickAt(static_cast<uint32_t>(THRTimer::GetTicks()));
}

bool IsDoubleClickAt(uint32_t nowTicks)
{
    uint32_t interval = DoubleClickInterval;
    if (interval < MinDoubleClickMs || interval > MaxDoubleClickMs)
        interval = DefaultDoubleClickMs;
    // The difference of two ticks stays right when the 32-bit clock wraps.
    const bool result = nowTicks - lastClickTicks < interval;
    // Every call records its time, so the third of three quick clicks is again a double click,
    // paired with the second.
    lastClickTicks = nowTicks;
    return result;
}

// ---------------------------------------------------------------------------
// Status line and board

bool OnGameThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object any thread counts as the game thread.
    return !app || QThread::currentThread() == app->thread();
}

void ClearStatus()
{
    mainWindow().setStatusText(QString());
}

void ShowProgress(int32_t done, int32_t total, const QString& caption)
{
    // Calls from other threads or with no total change nothing, not even the remembered
    // percentage.
    if (total < 1 || !OnGameThread())
        return;
    // 64-bit product, so done × 100 cannot overflow. Example: 3 of 40 gives 7 %, which is stored
    // but not shown, since only multiples of 5 update the bar.
    const auto percent = static_cast<int32_t>(static_cast<int64_t>(done) * 100 / total);
    if (percent == lastPercentage)
        return;
    if (percent % ProgressStepPercent == 0) {
        MainWindowLink& window = mainWindow();
        // Only the 0 % step writes the caption and shows the bar; 100 % hides it.
        if (percent == 0) {
            window.setStatusText(caption);
            window.repaintStatus();
            window.setProgressVisible(true);
            progressShown = true;
        }
        window.setProgressPosition(percent);
        if (percent == 100) {
            window.setProgressVisible(false);
            progressShown = false;
        }
    }
    lastPercentage = percent;
}

TProgressScope::TProgressScope() : FCounted(OnGameThread())
{
    // Only scopes opened on the game thread are counted, matching ShowProgress, which ignores
    // other threads.
    if (FCounted)
        ++progressScopes;
}

TProgressScope::~TProgressScope()
{
    // Only the outermost counted scope does the clean-up.
    if (!FCounted || --progressScopes > 0)
        return;
    // The next work starts its bar afresh at 0 %.
    lastPercentage = -1;
    if (!progressShown)
        return;
    progressShown = false;
    // Any exception is swallowed, since an exception leaving a destructor would end the program.
    try {
        mainWindow().setProgressVisible(false);
    } catch (...) {
    }
}

void UpdateBoardNow()
{
    mainWindow().updateBoardNow();
}

// ---------------------------------------------------------------------------
// Help

QString HelpTopicName(int32_t helpContext)
{
    const auto entry =
        std::find_if(HelpMap.begin(), HelpMap.end(), [&](const HelpEntry& e) { return e.id == helpContext; });
    // Ids missing from the table open the index page.
    return QString::fromLatin1(entry == HelpMap.end() ? DefaultHelpTopic : entry->name);
}

QString EncodeURLPath(const QString& path)
{
    const QByteArray bytes = path.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        // Control bytes, the space, DEL, every non-ASCII UTF-8 byte and the listed characters
        // become %XX; "/" and ":" stay. Example: "a b_c" gives "a%20b%5Fc".
        if (byte <= 32 || byte >= 127 || UrlPathReservedChars.find(c) != std::string_view::npos) {
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(HexDigits[byte >> 4]);
            encoded += QLatin1Char(HexDigits[byte & 0xF]);
        } else
            encoded += QLatin1Char(c);
    }
    return encoded;
}

bool ShowHelpTopic(int32_t helpContext)
{
    const QString path = ProgramFolder() + QLatin1String(HelpSubfolder) + HelpTopicName(helpContext) +
                         QLatin1String(HelpPageExtension);
    // The page path is ProgramFolder() + "Help/MkDocs/" + topic + ".html", encoded before the
    // scheme is added.
    return OpenURLWithScheme(EncodeURLPath(path), QLatin1String(FileScheme));
}

bool OpenURLWithScheme(const QString& address, const QString& scheme)
{
    const QUrl url(scheme + address);
    if (QDesktopServices::openUrl(url))
        return true;
    // A local page is named by its path, as the player finds it in a file manager.
    if (OnUrlNotOpened)
        OnUrlNotOpened(url.isLocalFile() ? url.toLocalFile() : url.toString());
    return false;
}

// ---------------------------------------------------------------------------
// Streams and scrambling

bool WriteStringToStream(QIODevice& stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() > std::numeric_limits<uint32_t>::max())
        return false;
    // A uint32 little-endian byte count, then the UTF-8 bytes with no terminator: "ab" writes 02
    // 00 00 00 61 62.
    return writeUInt32LE(stream, static_cast<uint32_t>(bytes.size())) && stream.write(bytes) == bytes.size();
}

bool WriteStringsToStream(QIODevice& stream, const QStringList& list)
{
    if (list.size() > std::numeric_limits<uint32_t>::max())
        return false;
    if (!writeUInt32LE(stream, static_cast<uint32_t>(list.size())))
        return false;
    // Stops at the first failed string; the ones before it stay written.
    return std::all_of(list.begin(), list.end(),
                       [&](const QString& s) { return WriteStringToStream(stream, s); });
}

bool ScrambleEncode(std::span<const uint8_t> source, std::span<uint8_t> dest, const TScrambleKey& key)
{
    return scramble(source, dest, key, true);
}

bool ScrambleDecode(std::span<const uint8_t> source, std::span<uint8_t> dest, const TScrambleKey& key)
{
    return scramble(source, dest, key, false);
}

QByteArray ScrambleString(const QByteArray& text, bool encode)
{
    // Source and destination share the text's length, so the size check in scramble passes and an
    // empty text gives an empty result.
    QByteArray result(text.size(), Qt::Uninitialized);
    const std::span<const uint8_t> source(reinterpret_cast<const uint8_t*>(text.constData()),
                                          static_cast<size_t>(text.size()));
    const std::span<uint8_t> dest(reinterpret_cast<uint8_t*>(result.data()),
                                  static_cast<size_t>(result.size()));
    const bool ok =
        encode ? ScrambleEncode(source, dest, ScrambleKey) : ScrambleDecode(source, dest, ScrambleKey);
    return ok ? result : QByteArray();
}
