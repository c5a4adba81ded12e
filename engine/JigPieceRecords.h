#pragma once

// The piece sections of jigsaw and saved-game files: shapes, positions and box
// numbers, one record per piece in grid-index order. The readers fill pieces
// that already exist, one per cell of the header's grid.

#include "engine/JigHeader.h"

#include <memory>
#include <vector>

class QIODevice;
class TFormPiece;
class TJigFileReader;

using TPieceOwners = std::vector<std::unique_ptr<TFormPiece>>;

TPieceShapeRec PieceShapeRecord(const TFormPiece& piece);
TPiecePosRec PiecePosRecord(const TFormPiece& piece);
void ApplyPieceShapeRecord(TFormPiece& piece, const TPieceShapeRec& record);
// Also exchanges the width and height of a piece turned East or West. The
// record's angle must be 0..3 (the reader checks it).
void ApplyPiecePosRecord(TFormPiece& piece, const TPiecePosRec& record);

// Each writes its section at the device's position; false when the device refuses it.
bool SavePieceShapes(QIODevice& device, const TPieceOwners& pieces);
bool SavePiecePositions(QIODevice& device, const TPieceOwners& pieces);
bool SavePieceBoxNumbers(QIODevice& device, const TPieceOwners& pieces);

// Each reads its section from where the header or play record puts it. The
// pieces change only when the whole section was read and is sound.
bool LoadPieceShapes(TJigFileReader& reader, const TJigHeader& header, TPieceOwners& pieces);
bool LoadPiecePositions(TJigFileReader& reader, const TJigHeader& header, TPieceOwners& pieces);
bool LoadPieceBoxNumbers(TJigFileReader& reader, const TJigHeader& header, const TJigPlayRecord& play,
                         TPieceOwners& pieces);
