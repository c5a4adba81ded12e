// Feeds arbitrary bytes to the jigsaw-file reader as the loader would read a
// saved game: every section, the pieces and both pictures.

#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/JigPieceRecords.h"
#include "engine/Jigsaw.h"
#include "engine/Piece.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    TJigFileReader reader(buffer);
    TJigHeader header;
    TJigPlayRecord play;
    if (!reader.readHeader(header) || !TJigsaw::ReadPlayRecord(reader, header, play))
        return 0;
    TPieceOwners pieces;
    for (int k = 0; k < header.PieceCount; ++k)
        pieces.push_back(std::make_unique<TFormPiece>());
    LoadPieceShapes(reader, header, pieces);
    if (header.PlayPos != 0)
        LoadPiecePositions(reader, header, pieces);
    if (play.BoxNumbersPos != 0)
        LoadPieceBoxNumbers(reader, header, play, pieces);
    std::vector<TTrayRecord> trays;
    if (play.TraysPos != 0)
        reader.readTrays(header, play, trays);
    QByteArray mask;
    reader.readMaskSheet(header, mask);
    // Each picture through a reader of its own, so that an earlier failure does not hide it.
    QImage image;
    TJigsaw::ReadPicture(header, buffer, image, false);
    TJigsaw::ReadPicture(header, buffer, image, true);
    TJigsaw::FixHeader(header);
    if (reader.fault() != TJigFileFault::None && reader.errorText().isEmpty())
        std::abort();
    return 0;
}
