#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>

class QIODevice;

// One way into the game for every picture a player has: jigsaw pictures,
// skins, textures and captures. Whatever the file holds (greyscale,
// palettised, 16 bits a channel, CMYK, an orientation tag), the result is an
// upright 32-bit ARGB picture, or a fault with the reason.

// The largest picture a decoder may produce. The size is checked from the
// file's header before anything is decoded, at the size the decoder will
// make (a GIF's whole screen, the PNG an icon holds), and a picture whose
// header gives no size is not decoded. The decoded size is checked again, and the
// toolkit's allocation limit stops a decoder that would make more than the
// largest picture allowed.
struct TPictureLimits {
    int32_t maxSidePixels;
    int64_t maxPixels;
};

// Pictures the player opens: photos up to 128 million pixels (512 MB at 32
// bits). No caller's limits go beyond these.
inline constexpr TPictureLimits DefaultPictureLimits{32767, int64_t{1} << 27};

enum class TPictureFault : uint8_t {
    None,
    Unreadable, // not a picture the toolkit reads, or damaged
    TooLarge,   // beyond the limits
    OutOfMemory,
};

struct TDecodedPicture {
    QImage Picture; // Format_ARGB32, upright; null on a fault
    TPictureFault Fault = TPictureFault::None;
    QString Reason; // the game's text for the fault; empty without one

    bool ok() const { return Fault == TPictureFault::None; }
};

// Whether a picture of this size may be decoded.
bool PictureSizeFits(QSize size, const TPictureLimits& limits);
// The reader's allocation limit in megabytes for pictures within the limits,
// with room for the decoder's own working copy.
int PictureAllocationMegabytes(const TPictureLimits& limits);
// The toolkit's reader has one allocation limit for the whole process, read
// by every decode on every thread: it is set once, to what a picture within
// DefaultPictureLimits needs, and never changed, each caller's own limits
// being checked by the decoder instead. The decoder sets it before its first
// decode; a program sets it at start, before its threads decode.
void SetPictureReaderLimit();
// The game's message for a picture beyond the limits.
QString PictureTooLargeText(QSize size, const TPictureLimits& limits);

// The size of the picture the decoder will make, read from the headers
// without decoding the pixels; invalid when the toolkit cannot read the
// picture. The size is not checked against any limits.
QSize ReadPictureSize(const QByteArray& bytes, const QByteArray& format = {});

// What to do with an orientation tag: turn the picture upright, or keep the
// pixels as stored (a jigsaw file's picture, whose size its header gives).
enum class TOrientation : uint8_t { Upright, AsStored };

// Decodes from a device opened for reading; format may be empty to let the
// toolkit tell it from the contents.
TDecodedPicture DecodePicture(QIODevice& device, const QByteArray& format = {},
                              const TPictureLimits& limits = DefaultPictureLimits,
                              TOrientation orientation = TOrientation::Upright);
TDecodedPicture DecodePictureBytes(const QByteArray& bytes, const QByteArray& format = {},
                                   const TPictureLimits& limits = DefaultPictureLimits,
                                   TOrientation orientation = TOrientation::Upright);
// What of a picture to decode when only part of it is shown: the whole
// picture scaled to ScaledSize (the JPEG reader scales while it decodes), or,
// without a size, only ClipRect of the stored pixels. Empty members ask for
// nothing of the kind.
struct TDecodeRegion {
    QSize ScaledSize;
    QRect ClipRect;
};
TDecodedPicture DecodePictureBytes(const QByteArray& bytes, const QByteArray& format,
                                   const TPictureLimits& limits, TOrientation orientation,
                                   const TDecodeRegion& region);
TDecodedPicture DecodePictureFile(const QString& path, const TPictureLimits& limits = DefaultPictureLimits);
