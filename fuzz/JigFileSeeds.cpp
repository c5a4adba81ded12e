// Writes sound jigsaw and saved-game files of each kind into a folder, as the
// fuzzer's starting corpus.

#include "engine/JigFileSample.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // The offscreen platform lets the QGuiApplication start without a display, so the seeds can be
    // written on a machine with no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Exit codes are 2 for a wrong argument count, 1 when the folder cannot be made or a file
    // cannot be written, and 0 once every seed is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: jigfile_seeds folder\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 1;
    struct Kind {
        const char* name;
        bool savedGame;
        int16_t version;
        uint32_t pictureFormat;
    };
    // There are five seeds: one saved game and jigsaws of versions 5, 4, 3 and 1, with versions 3
    // and 1 given BMP pictures.
    for (const Kind& k :
         {Kind{"game-v5.jss", true, 5, pictureFormatJpeg}, Kind{"jigsaw-v5.jsm", false, 5, pictureFormatJpeg},
          Kind{"jigsaw-v4.jsm", false, 4, pictureFormatJpeg},
          Kind{"jigsaw-v3.jsm", false, 3, pictureFormatBmp},
          Kind{"jigsaw-v1.jsm", false, 1, pictureFormatBmp}}) {
        JigFileSample::Sample s = JigFileSample::makeSample(k.savedGame);
        s.header.Version = k.version;
        s.header.PictureFormat = k.pictureFormat;
        QFile file(dir.filePath(QString::fromLatin1(k.name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(JigFileSample::writeSample(s)) < 0)
            return 1;
    }
    return 0;
}
