#pragma once

// The jigsaws that the opening benchmarks open: a photo-like picture made by
// code (smooth colour fields plus fine grain, so that its JPEG is as large
// and as slow to decode as a photograph's), saved as a JPEG, read back as a
// player's picture would be and made into a jigsaw through the engine.
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace openfixture {

inline constexpr uint32_t jigsawSeed = 20240601;
inline constexpr int32_t irregularity = 6;
inline constexpr int32_t deskWidthPx = 1600;
inline constexpr int32_t deskHeightPx = 1000;
inline constexpr int32_t photoJpegQuality = 90;

// Colour fields of a few hundred pixels with a grain of a few levels: what a
// camera's JPEG decoder sees, within a factor of two of its size.
inline QImage photoLikePicture(int32_t width, int32_t height)
{
    QImage image(width, height, QImage::Format_RGB32);
    uint32_t noise = 2463534242u;
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        const double fy = double(y) / height;
        for (int32_t x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int32_t grain = int32_t(noise % 29) - 14;
            const auto channel = [grain](double v) {
                return uint32_t(std::clamp(int32_t(v) + grain, 0, 255));
            };
            // Texture of a few pixels' period, as foliage or fabric has.
            const double texture =
                18 * std::sin(x * 0.37 + 7 * std::sin(y * 0.011)) * std::sin(y * 0.29 + x * 0.013);
            const double r = 128 + 90 * std::sin(fx * 9.1 + 1.3) * std::cos(fy * 6.3) + 30 * fy + texture;
            const double g = 120 + 80 * std::sin((fx + fy) * 7.7) + 20 * std::cos(fx * 31.0) + texture;
            const double b = 60 + 150 * fy + 30 * std::sin(fx * fy * 40.0) + texture / 2;
            row[x] = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    return image;
}

// The picture as a JPEG file and read back from it, as the game reads a
// picture the player chose.
inline QImage pictureThroughJpeg(int32_t width, int32_t height, const QString& jpegPath)
{
    if (!photoLikePicture(width, height).save(jpegPath, "JPEG", photoJpegQuality))
        return {};
    return QImage(jpegPath);
}

inline void setUpNewUserConfig()
{
    JigConfig.DeskWidth = deskWidthPx;
    JigConfig.DeskHeight = deskHeightPx;
}

// Cuts a jigsaw of about `pieces` pieces from the picture at its own size and
// writes it; false when the engine could not.
inline bool makeJigsaw(const QImage& picture, int32_t pieces, const QString& jigsawPath)
{
    setUpNewUserConfig();
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->FileDialogValues.ScaleOrig = true;
    jigsaw->SetMode(jmCreate);
    jigsaw->Picture = picture;
    RandSeed = jigsawSeed;
    jigsaw->NewHeader(pieces, irregularity, 0, styleClassic);
    JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, pieces, picture.width(), picture.height());
    return jigsaw->SaveNewJigsaw(jigsawPath, QStringLiteral("Bench"), QString(), QString()).ok();
}

// The JPEG that opening the jigsaw decodes, as stored in the file.
inline QByteArray storedJpeg(const QString& jigsawPath)
{
    QFile file(jigsawPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TJigFileReader reader(file);
    TJigHeader header;
    QByteArray bytes;
    const char* format = nullptr;
    if (!reader.readHeader(header) || !reader.readPictureSection(header, false, bytes, &format))
        return {};
    return bytes;
}

// A new game of the jigsaw, at the picture's own size, on a board object of its own.
inline bool openJigsaw(const QString& jigsawPath)
{
    setUpNewUserConfig();
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->FileDialogValues.ScaleOrig = true;
    jigsaw->SetMode(jmPlay);
    return jigsaw->Load(jigsawPath, true, 0, 0, unscaledPercent, 0, -1).ok();
}

// The screen the first paint is measured on.
inline constexpr int32_t paintDeskWidthPx = 1920;
inline constexpr int32_t paintDeskHeightPx = 1080;

// The main window as far as opening needs it: a board of the screen's size,
// so that a new game scatters its pieces over the whole desk as the game does.
class TDeskLink : public NullMainWindowLink {
public:
    QSize controlSize(const QString&) const override { return {paintDeskWidthPx, paintDeskHeightPx}; }
};

// What the pieces' drawing keeps (shaded pictures with their coverage and
// the shading outside their masks, solid rows), in bytes per piece.
inline double drawingBytesPerPiece(const TJigsaw& jigsaw)
{
    double bytes = 0;
    for (const auto& piece : jigsaw.Pieces) {
        bytes += double(piece->SolidRows.capacity() * sizeof(TRowSpan));
        if (const TPieceDrawing* drawing = piece->Drawing.get())
            bytes += double(drawing->MemoryBytes());
    }
    return jigsaw.Pieces.empty() ? 0 : bytes / double(jigsaw.Pieces.size());
}

// A new game of the jigsaw opened on a desk of the fixture's size: the
// pieces scattered over it and the board painted once, as the player first
// sees it with the outlines a new player has. The drawing's bytes per piece
// go to bytesPerPiece when given. Lazily, the first paint makes each piece's
// drawing as it draws it, as the game did before opening made it ahead.
inline bool openAndPaintJigsaw(const QString& jigsawPath, double* bytesPerPiece = nullptr,
                               bool lazily = false)
{
    static TDeskLink desk;
    setMainWindow(&desk);
    setUpNewUserConfig();
    JigConfig.OutlineMode = TJigConfig::OutlinePaper;
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->DrawingAhead = !lazily;
    jigsaw->FileDialogValues.ScaleOrig = true;
    jigsaw->SetMode(jmPlay);
    const bool opened = jigsaw->Load(jigsawPath, true, 0, 0, unscaledPercent, 0, -1).ok();
    setMainWindow(nullptr);
    if (bytesPerPiece)
        *bytesPerPiece = drawingBytesPerPiece(*jigsaw);
    return opened;
}

// Only what opening cannot do without: the JPEG decoded with the toolkit.
inline bool decodeJpeg(const QByteArray& jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage image;
    return reader.read(&image) && !image.isNull();
}

} // namespace openfixture
