// One step of the whole-process opening measurement, in a process of its own
// (bench/measure_open.sh runs it under /usr/bin/time):
//   make WIDTH HEIGHT PIECES JIGSAW JPEG  writes a jigsaw of a photo-like picture
//                                         and the JPEG that opening it decodes
//   open JIGSAW                           opens the jigsaw as a new game
//   decode JPEG                           only decodes the JPEG
// Every mode starts the same application object, so the two timed modes
// differ only in the work they do.
#include "OpenFixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: JigsawOpenProbe make W H PIECES JIGSAW JPEG | open JIGSAW | decode JPEG\n");
    return 2;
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
    std::printf("%d pieces, %lld bytes of JPEG\n", int(JigHeader.PieceCount), static_cast<long long>(bytes.size()));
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
    if (args.size() == 3 && args[1] == QLatin1String("decode")) {
        QFile file(args[2]);
        return file.open(QIODevice::ReadOnly) && openfixture::decodeJpeg(file.readAll()) ? 0 : 1;
    }
    return usage();
}
