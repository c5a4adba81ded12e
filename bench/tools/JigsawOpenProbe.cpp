// One step of the whole-process opening measurement, in a process of its own
// (bench/measure_open.sh runs it under /usr/bin/time):
//   make WIDTH HEIGHT PIECES JIGSAW JPEG  writes a jigsaw of a photo-like picture
//                                         and the JPEG that opening it decodes
//   open JIGSAW                           opens the jigsaw as a new game
//   paint JIGSAW [lazily]                 opens it on a 1920 x 1080 desk, up to the
//                                         first painted board; lazily: the pieces'
//                                         drawing made by that paint, not ahead
//   decode JPEG                           only decodes the JPEG
//   digest JIGSAW [OUTLINE]               opens the jigsaw and prints a digest of
//                                         what opening made (picture, sheet, pieces'
//                                         boxes, sprites and colour order), to show
//                                         that two builds open it bit for bit alike
// Every mode starts the same application object, so the two timed modes
// differ only in the work they do.
#include "OpenFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: JigsawOpenProbe make W H PIECES JIGSAW JPEG | open JIGSAW | paint JIGSAW "
                         "[lazily] | decode JPEG | "
                         "digest JIGSAW [OUTLINE]\n");
    return 2;
}

template <typename T> void addBytes(QCryptographicHash& hash, const T* data, size_t count)
{
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(count * sizeof(T))));
}

// Everything opening makes that does not depend on the clock (the pieces'
// places on the desk do).
int printDigest(const QString& path, int32_t outlineMode)
{
    openfixture::setUpNewUserConfig();
    JigConfig.OutlineMode = outlineMode;
    // Turned pieces take the sheet's turning copies too.
    JigConfig.Rotation = true;
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->FileDialogValues.ScaleOrig = true;
    jigsaw->SetMode(jmPlay);
    if (!jigsaw->Load(path, true, 0, 0, unscaledPercent, 0, -1))
        return 1;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QImage& picture = jigsaw->Picture;
    for (int32_t y = 0; y < picture.height(); ++y)
        addBytes(hash, picture.constScanLine(y), size_t(picture.width()) * 4);
    addBytes(hash, PieceSheet->Data(), PieceSheet->DataSize());
    addBytes(hash, jigsaw->MaskSheetData.data(), jigsaw->MaskSheetData.size());
    addBytes(hash, &jigsaw->PictureColour, 1);
    for (const auto& piece : jigsaw->Pieces) {
        const int32_t box[] = {
            piece->SheetX, piece->SheetY, piece->SourceX,        piece->SourceY,
            piece->Width,  piece->Height, int32_t(piece->Angle), int32_t(piece->ColourOrder)};
        addBytes(hash, box, std::size(box));
        for (const TSpriteData* sprite : {&piece->ShadeSprite, &piece->CoverSprite, &piece->ShadowSprite}) {
            const auto size = uint64_t(sprite->size());
            addBytes(hash, &size, 1);
            addBytes(hash, sprite->data(), sprite->size());
        }
    }
    std::printf("%s\n", hash.result().toHex().constData());
    return 0;
}

int makeFiles(const QStringList& args)
{
    const int32_t width = args[2].toInt();
    const int32_t height = args[3].toInt();
    const int32_t pieces = args[4].toInt();
    QTemporaryDir folder;
    const QImage picture =
        openfixture::pictureThroughJpeg(width, height, folder.filePath(QStringLiteral("photo.jpg")));
    if (picture.isNull() || !openfixture::makeJigsaw(picture, pieces, args[5])) {
        std::fprintf(stderr, "the jigsaw could not be made\n");
        return 1;
    }
    QFile jpeg(args[6]);
    const QByteArray bytes = openfixture::storedJpeg(args[5]);
    if (bytes.isEmpty() || !jpeg.open(QIODevice::WriteOnly) || jpeg.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "the stored picture could not be written\n");
        return 1;
    }
    std::printf("%d pieces, %lld bytes of JPEG\n", int(JigHeader.PieceCount),
                static_cast<long long>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 7 && args[1] == QLatin1String("make"))
        return makeFiles(args);
    if (args.size() == 3 && args[1] == QLatin1String("open")) {
        if (!openfixture::openJigsaw(args[2]))
            return 1;
        const TJigHeader& h = JigHeader;
        std::printf("%d pieces, board %d x %d, cells %d x %d, sheet %d x %d (%.2f times the board)\n",
                    int(h.PieceCount), int(h.BoardWidth), int(h.BoardHeight), int(h.CellWidth),
                    int(h.CellHeight), int(h.SheetWidth), int(h.SheetHeight),
                    double(h.SheetWidth) * h.SheetHeight / (double(h.BoardWidth) * h.BoardHeight));
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("paint")) {
        double bytes = 0;
        if (!openfixture::openAndPaintJigsaw(args[2], &bytes,
                                             args.size() == 4 && args[3] == QLatin1String("lazily")))
            return 1;
        std::printf("%d pieces, %.0f bytes of drawing per piece\n", int(JigHeader.PieceCount), bytes);
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("decode")) {
        QFile file(args[2]);
        return file.open(QIODevice::ReadOnly) && openfixture::decodeJpeg(file.readAll()) ? 0 : 1;
    }
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("digest"))
        return printDigest(args[2], args.size() == 4 ? args[3].toInt() : JigConfig.OutlineMode);
    return usage();
}
