#pragma once

#include <functional>

#include "core/Geometry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

class QImage;
class QIODevice;

// Small shared routines of the game. The folder and file routines of this
// module are declared in UtilFiles.h.
#include "core/UtilFiles.h"

// ---------------------------------------------------------------------------
// Random generator

// The reproducible random generator. Every jigsaw is cut again from its stored
// seed, so the sequence must never change.
extern thread_local uint32_t RandSeed;

// Random(n): advances the seed and returns bits 32..63 of seed x n.
int32_t LcgRandom(int32_t n);

// ---------------------------------------------------------------------------
// Numbers and colours. A "toolkit colour" has red in the low byte ($00BBGGRR).

// ((n and $FFFF) + 7), resp. + 15, rounded down to a multiple of 8, resp. 16.
int32_t RoundUp8(int32_t n);
int32_t RoundUp16(int32_t n);

// The 6-byte real of the older file formats: byte 0 the exponent (bias 129,
// 0 for the value 0), bytes 1..5 the top 39 mantissa bits, least significant
// first, bit 7 of byte 5 the sign.
using TReal48 = std::array<uint8_t, 6>;
// The mantissa is truncated. Magnitudes too large for the format saturate to
// its largest value (board coordinates never come near it).
TReal48 DoubleToReal48(double value);

// Floor of the square root for n >= 2; n itself below 2.
int32_t ISqrt(int32_t n);
// A cheap estimate of the length of (a, b); a is the larger component.
int32_t ApproxDistance(int32_t a, int32_t b);
// True when red, green and blue of the two colours each differ by at most tolerance.
bool ColorsClose(uint32_t color1, uint32_t color2, int32_t tolerance);
// The mean toolkit colour of every tenth pixel of every tenth row among the
// first rows (rows < 1: all rows); $FFFFFF minus that with invert. 0 for an
// empty picture.
uint32_t AverageColor(const QImage& picture, bool invert, int32_t rows);
// Bits a pixel of the main screen.
int32_t ScreenColorDepth();
// The picture's size fitted into the box keeping its proportions (the box's
// size with stretch); both results are 16-bit unsigned values.
TPoint FitSize(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth, int32_t boxHeight,
               bool stretch);
// The fitted picture centred in the box; a margin narrower than fillPercent of
// the box is removed by stretching the picture to the box on that axis.
TRect FitRectCentered(int32_t pictureWidth, int32_t pictureHeight, int32_t boxWidth, int32_t boxHeight,
                      int32_t fillPercent);

// ---------------------------------------------------------------------------
// Strings and time

// Clears the list and adds the pieces of text between delimiters (none for an
// empty text; "a," gives "a" and an empty piece).
void SplitString(const QString& text, const QString& delimiter, QStringList& list);
// The text before / after the first delimiter; the whole text when absent.
QString BeforeDelim(const QString& delimiter, const QString& text);
QString AfterDelim(const QString& delimiter, const QString& text);
// The value after key up to the next end delimiter.
QString FieldValue(const QString& key, const QString& endDelimiter, const QString& text);
// The name of the folder holding the path's file followed by "/" ("/a/b/c.jsm" gives "b/").
QString ParentFolderName(const QString& path);
// The lower-cased text after its first "v" ("v7.41" gives "7.41").
QString VersionNumber(const QString& text);

// The runtime's conversion error.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A decimal number written with "." whatever the locale; throws EConvertError
// when the text is no number.
double StrToFloatDot(const QString& text);
// "hh:mm:ss" with the locale's time separator.
QString FormatHMS(int32_t seconds);
// Seconds of an eight-character masked time text "hh:mm:ss" ("_" counts as 0,
// minutes and seconds above 59 as 59, an unreadable field as 0).
int32_t ParseHMS(const QString& text);
// Right-aligns each two-digit field typed as one digit and a blank ("1_" gives "01").
QString FixMaskedTime(const QString& text);

// ---------------------------------------------------------------------------
// Keys, mouse and timing

// Values of ActionKey: which modifier is the action key.
constexpr uint8_t ActionKeyAlt = 1;
constexpr uint8_t ActionKeyCtrl = 2;
extern uint8_t ActionKey;

// The live keyboard and mouse state.
bool ShiftDown();
bool CtrlDown();
bool AltDown();
bool LeftButtonDown();
// CtrlDown when ActionKey is ActionKeyCtrl, else AltDown.
bool ActionKeyDown();

// Milliseconds within which a second click counts as a double click; 0 and
// values outside 250..5000 mean the default of 500.
extern uint32_t DoubleClickInterval;
// True when the previous test was less than the interval ago; remembers now.
bool IsDoubleClick();
// IsDoubleClick at a given millisecond tick (low 32 bits of the clock).
bool IsDoubleClickAt(uint32_t nowTicks);

// ---------------------------------------------------------------------------
// Status line and board

// The caller runs on the thread of the application's windows. The status
// line, the progress bar and the cursor belong to that thread: work on
// another one (a save's cut) shows nothing.
bool OnGameThread();
void ClearStatus();
// Shows done of total in the status line's progress bar in steps of 5 %; the
// caption goes to the status line at 0 %, the bar is hidden at 100 %.
void ShowProgress(int32_t done, int32_t total, const QString& caption);
// Hides the progress bar when the work that may show it ends, on every path
// (an early stop or an error included). Scopes nest: the outermost hides it.
class TProgressScope {
public:
    TProgressScope();
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    bool FCounted = false;
};
// Paints the board at once when the player asked for no motion trails.
void UpdateBoardNow();

// ---------------------------------------------------------------------------
// Help

// The page name of a help context id; "index" for an unknown id.
QString HelpTopicName(int32_t helpContext);
// The path percent-encoded for a "file://" address: bytes 0..32 and 127..255
// and " # % < > ? [ \ ] ^ _ ` { | } ~ become %XX; everything else stays.
QString EncodeURLPath(const QString& path);
// Opens the help page of the context in the browser.
// false when the desktop could not open it (then OnUrlNotOpened was told).
bool ShowHelpTopic(int32_t helpContext);
// Asks the platform to open scheme + address (e.g. "https://", "file://");
// false when nothing on the desktop opened it.
bool OpenURLWithScheme(const QString& address, const QString& scheme);
// Told the address (a file's path for a local page) of a page the desktop
// could not open; the window shows it to the player.
inline std::function<void(const QString& address)> OnUrlNotOpened;

// ---------------------------------------------------------------------------
// Streams and scrambling (little-endian)

// A 32-bit byte count, then the UTF-8 bytes; false when the device did not take them all.
bool WriteStringToStream(QIODevice& stream, const QString& text);
// A 32-bit count, then each string as above.
bool WriteStringsToStream(QIODevice& stream, const QStringList& list);

// Multiplier, addend and start value of the byte scrambler.
struct TScrambleKey {
    uint16_t Multiplier;
    uint16_t Addend;
    uint16_t Start;
};
// The built-in key of the stored mailbox identity; changing it makes stored data unreadable.
inline constexpr TScrambleKey DefaultScrambleKey{0x6A5D, 0x3C6F, 0x9E37};
// The key in use: the built-in one unless the settings name another.
extern TScrambleKey ScrambleKey;

// False when the lengths differ; the two are exact inverses.
bool ScrambleEncode(std::span<const uint8_t> source, std::span<uint8_t> dest, const TScrambleKey& key);
bool ScrambleDecode(std::span<const uint8_t> source, std::span<uint8_t> dest, const TScrambleKey& key);
// The bytes encoded or decoded with ScrambleKey; empty when the transform fails.
QByteArray ScrambleString(const QByteArray& text, bool encode);
