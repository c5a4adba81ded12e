#pragma once

#include "core/BusyCursor.h"
#include "core/Geometry.h"
#include "core/Util.h"

#include <cstddef>
#include <cstdint>

class TMyBitmap;

// The state of one piece in an undo snapshot: one record per piece in grid
// order, little-endian, 28 bytes packed.
#pragma pack(push, 1)
struct TPieceUndoRec {
    int32_t Index = 0;
    TReal48 StoredX{};
    TReal48 StoredY{};
    uint32_t ChunkId = 0;
    uint16_t Box = 0; // the low 16 bits of the tray number
    uint16_t RandomKey = 0;
    uint8_t Angle = 0;
    uint8_t Joined = 0;
    uint8_t Enclosed = 0;
    uint8_t Dropped = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPieceUndoRec) == 28, "a piece's undo record is 28 bytes");
static_assert(offsetof(TPieceUndoRec, ChunkId) == 16);
static_assert(offsetof(TPieceUndoRec, Angle) == 24);

// Copies the source rectangle s of src into the rectangle d of dst (of the
// turned size) turned by 1, 2 or 3 clockwise quarter turns; any other count
// copies nothing. Turn 1 takes source pixel (s.Left + i, s.Top + j) to
// (d.Right - 1 - j, d.Top + i), turn 2 to (d.Right - 1 - i, d.Bottom - 1 - j),
// turn 3 to (d.Left + j, d.Bottom - 1 - i). Both rasters must be 32-bit;
// pixels outside either raster are left out.
void CopyRectRotated(const TMyBitmap& src, TMyBitmap& dst, const TRect& s, const TRect& d, int32_t turns);

struct TJigHeader;

// Makes the header's cells square (the smaller of CellWidth and CellHeight
// takes the larger), rounds CellWidth up to a multiple of 8 and sets
// SheetWidth := RoundUp16(CellWidth x Cols) and SheetHeight := CellHeight x Rows.
void SquareSheetCells(TJigHeader& header);
