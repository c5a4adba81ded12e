/*
 * Converts pieces to the fixed records of their file sections and back. The savers build one
 * record per piece in list order and hand the whole vector to WriteJigRecords. Each loader first
 * checks the piece count against the header, lets the reader fill a vector of records, and only
 * then applies record i to piece i. Box numbers skip the record structs and go as plain 16-bit
 * values.
 */
#include "engine/JigPieceRecords.h"

#include "engine/JigFileReader.h"
#include "engine/JigFileWriter.h"
#include "engine/Piece.h"

#include <algorithm>
#include <utility>

TPieceShapeRec PieceShapeRecord(const TFormPiece& piece)
{
    TPieceShapeRec r;
    // The casts keep only the low 16 bits, so source corner and size must stay within 65535, the
    // sheet side limit.
    r.SourceX = static_cast<uint16_t>(piece.SourceX);
    r.SourceY = static_cast<uint16_t>(piece.SourceY);
    r.Width = static_cast<uint16_t>(piece.Width);
    r.Height = static_cast<uint16_t>(piece.Height);
    r.ColourOrder = piece.ColourOrder;
    return r;
}

TPiecePosRec PiecePosRecord(const TFormPiece& piece)
{
    TPiecePosRec r;
    r.StoredX = DoubleToReal48(piece.StoredX);
    r.StoredY = DoubleToReal48(piece.StoredY);
    // Ids up to maxChunkId fit the signed field unchanged.
    r.ChunkId = static_cast<int32_t>(piece.ChunkId);
    r.RandomKey = piece.RandomKey;
    r.Angle = piece.Angle;
    // Flags go out as 0 or 1; reading takes any nonzero byte as set.
    r.Joined = piece.Joined ? 1 : 0;
    r.Enclosed = piece.Enclosed ? 1 : 0;
    r.Dropped = piece.Dropped ? 1 : 0;
    return r;
}

void ApplyPieceShapeRecord(TFormPiece& piece, const TPieceShapeRec& r)
{
    piece.SourceX = r.SourceX;
    piece.SourceY = r.SourceY;
    piece.Width = r.Width;
    piece.Height = r.Height;
    piece.ColourOrder = r.ColourOrder;
    PieceLayoutChanged();
}

void ApplyPiecePosRecord(TFormPiece& piece, const TPiecePosRec& r)
{
    piece.StoredX = Real48ToDouble(r.StoredX);
    piece.StoredY = Real48ToDouble(r.StoredY);
    // A negative id means the back; ids above maxChunkId are numbered again
    // once every piece is read, in their order (a clamp here would merge them).
    const int32_t chunk = r.ChunkId;
    // For example, a stored -3 reads as chunk 0.
    piece.ChunkId = static_cast<uint32_t>(std::max(chunk, 0));
    piece.RandomKey = r.RandomKey;
    // A byte that is no angle falls back to North rather than failing the load.
    piece.Angle = AngleFromByte(r.Angle).value_or(North);
    piece.Joined = r.Joined != 0;
    piece.Enclosed = r.Enclosed != 0;
    piece.Dropped = r.Dropped != 0;
    // Width and height arrive upright from the shape record: a 40 x 60 piece at East is laid out
    // 60 x 40.
    if (piece.Angle == East || piece.Angle == West)
        std::swap(piece.Width, piece.Height);
    PieceLayoutChanged();
}

namespace {

// Records follow the owners' order, which is grid-index order for the reader.
template <class Record, class MakeRecord>
bool savePieces(QIODevice& device, const TPieceOwners& pieces, MakeRecord makeRecord)
{
    std::vector<Record> records;
    records.reserve(pieces.size());
    for (const auto& piece : pieces)
        records.push_back(makeRecord(*piece));
    return WriteJigRecords<Record>(device, records);
}

bool piecesMatchGrid(TJigFileReader& reader, const TJigHeader& header, const TPieceOwners& pieces)
{
    // On a mismatch the result is markDamaged's, and the reader is never asked for the section.
    return pieces.size() == header.PieceCount || reader.markDamaged(QStringLiteral("piece count"));
}

} // namespace

bool SavePieceShapes(QIODevice& device, const TPieceOwners& pieces)
{
    return savePieces<TPieceShapeRec>(device, pieces, PieceShapeRecord);
}

bool SavePiecePositions(QIODevice& device, const TPieceOwners& pieces)
{
    return savePieces<TPiecePosRec>(device, pieces, PiecePosRecord);
}

bool SavePieceBoxNumbers(QIODevice& device, const TPieceOwners& pieces)
{
    // The box number is narrowed to the 16-bit field.
    return savePieces<uint16_t>(device, pieces,
                                [](const TFormPiece& p) { return static_cast<uint16_t>(p.Box); });
}

bool LoadPieceShapes(TJigFileReader& reader, const TJigHeader& header, TPieceOwners& pieces)
{
    std::vector<TPieceShapeRec> records;
    if (!piecesMatchGrid(reader, header, pieces) || !reader.readPieceShapes(header, records))
        return false;
    // The loop runs over the records, so the reader must return no more than PieceCount of them.
    for (std::size_t i = 0; i < records.size(); ++i)
        ApplyPieceShapeRecord(*pieces[i], records[i]);
    return true;
}

bool LoadPiecePositions(TJigFileReader& reader, const TJigHeader& header, TPieceOwners& pieces)
{
    std::vector<TPiecePosRec> records;
    if (!piecesMatchGrid(reader, header, pieces) || !reader.readPiecePositions(header, records))
        return false;
    for (std::size_t i = 0; i < records.size(); ++i)
        ApplyPiecePosRecord(*pieces[i], records[i]);
    return true;
}

bool LoadPieceBoxNumbers(TJigFileReader& reader, const TJigHeader& header, const TJigPlayRecord& play,
                         TPieceOwners& pieces)
{
    std::vector<uint16_t> boxes;
    if (!piecesMatchGrid(reader, header, pieces) || !reader.readBoxNumbers(header, play, boxes))
        return false;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        pieces[i]->Box = boxes[i];
    return true;
}
