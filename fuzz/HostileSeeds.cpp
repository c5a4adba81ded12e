// Writes the starting corpora of the news, sound, texture and picture
// fuzzers into four folders under the one given: a few ordinary inputs of
// each kind and the hostile ones the tests know.

#include "common/LyingPictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QtEndian>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Each seed's file name and contents.
using TSeeds = std::vector<std::pair<QByteArray, QByteArray>>;

// Four little-endian bytes, used for the sizes in the wave headers.
QByteArray le32(uint32_t value)
{
    QByteArray out(4, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// Ordinary text and markup, plus markup with an extreme cell padding, tags opened 40 times over
// without closing, and style, script, comment and entity content.
TSeeds newsSeeds()
{
    return {
        {"plain", "Version 7.5 is out. See http://www.tessellora.example/news for more"},
        {"styled", "<b>New</b> <i>jigsaws</i> <u>today</u><br><p>Read <a href=\"x.example\">this</a> "
                   "in <font color=\"#aa0000\">red</font> &amp; more</p><img src=\"Skins/misty.jpg\">"},
        {"padded-table", "<table cellpadding=2147483647><tr><td>x</td></tr></table>"},
        {"nested", QByteArray("<table><tr><td><b><font size=7>").repeated(40) + "x"},
        {"hidden", "<style>p{padding:9999px}</style><script>x</script><!-- c -->text &#x1F600;"},
    };
}

// The format chunk is 4 + 4 + 4 + 4 = 16 bytes, matching its declared size. The outer size is the
// real body length, so only the chunks the caller passes can carry lying sizes.
QByteArray wave(const QByteArray& chunksAfterFmt)
{
    const QByteArray fmt =
        QByteArray("\x01\x00\x01\x00", 4) + le32(8000) + le32(8000) + QByteArray("\x01\x00\x08\x00", 4);
    const QByteArray body = "WAVEfmt " + le32(16) + fmt + chunksAfterFmt;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

TSeeds waveSeeds()
{
    // The seeds hold a plain data chunk, a data chunk after another chunk, two data chunks, 100
    // zero-length chunks ahead of data, and a data chunk claiming 0xFFFFFFFF bytes while holding
    // 300.
    const QByteArray samples(300, '\x40');
    return {
        {"data", wave("data" + le32(300) + samples)},
        {"list-then-data", wave("LIST" + le32(3) + "abc" + "data" + le32(300) + samples)},
        {"two-data", wave("data" + le32(100) + samples.left(100) + "data" + le32(200) + samples.left(200))},
        {"empty-chunks", wave(QByteArray("JUNK\0\0\0\0", 8).repeated(100) + "data" + le32(300) + samples)},
        {"data-too-long", wave("data" + le32(0xFFFFFFFF) + samples)},
    };
}

// An 8-bit texture: headers, a colour table and its rows, bottom up.
QByteArray texture(int32_t width, int32_t height, uint32_t imageSize, qsizetype pixelBytes)
{
    // Keeps the first 54 + 8 bytes of the generated picture, writes imageSize into the 32-bit
    // field at offset 34, then appends pixelBytes bytes of 1. For 3x2, each 3-byte row pads to 4,
    // so 8 bytes.
    QByteArray out = LyingPictures::bmp8Claiming(width, height, 0).left(54 + 8);
    qToLittleEndian<uint32_t>(imageSize, out.data() + 34);
    return out + QByteArray(pixelBytes, '\x01');
}

TSeeds textureSeeds()
{
    // Seeds for an exact size, a size field of 0, and 4000x4000 claimed while holding only 4
    // bytes.
    return {
        {"3x2", texture(3, 2, 8, 8)},
        {"3x2-size-0", texture(3, 2, 0, 8)},
        {"claims-more", texture(4000, 4000, 4, 4)},
    };
}

// A failed save leaves the buffer empty, and that empty output is still written as a seed.
QByteArray saved(const QImage& image, const char* format)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    image.save(&out, format);
    return out.data();
}

TSeeds pictureSeeds()
{
    QImage image(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 10, y * 15, 128, 200));
    TSeeds seeds = {
        {"small.png", saved(image, "png")},
        {"small.jpg", saved(image, "jpg")},
        {"small.bmp", saved(image.convertToFormat(QImage::Format_RGB32), "bmp")},
        {"small-8bit.bmp", saved(image.convertToFormat(QImage::Format_Indexed8), "bmp")},
        {"small.ppm", saved(image, "ppm")},
        {"small-png.ico", LyingPictures::iconHolding(LyingPictures::greyPngOfZeros(20, 10))},
    };
    int number = 0;
    // The shared lying pictures are numbered from 1 in list order.
    for (const LyingPictures::TLyingPicture& lying : LyingPictures::lyingPictures())
        seeds.emplace_back("lying-" + QByteArray::number(++number), lying.bytes);
    return seeds;
}

// Creates the folder and writes each seed, stopping at the first failure.
bool writeSeeds(const QDir& root, const char* folder, const TSeeds& seeds)
{
    QDir dir(root.filePath(QString::fromLatin1(folder)));
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    for (const auto& [name, bytes] : seeds) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before the application object, so no display is needed; the
    // object exists before any image is encoded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: hostile_seeds folder\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // The && chain stops at the first folder that fails, and the exit code is then 1.
    const bool written = writeSeeds(root, "news", newsSeeds()) && writeSeeds(root, "wave", waveSeeds()) &&
                         writeSeeds(root, "texture", textureSeeds()) &&
                         writeSeeds(root, "picture", pictureSeeds());
    return written ? 0 : 1;
}
