#pragma once

// What a jigsaw or saved-game file may hold: the one table of limits that the
// writer keeps to and the reader checks, so that every file the game writes
// opens again and no file makes the game do work out of proportion to it.

#include "core/PictureDecoder.h"
#include "engine/PieceShape.h"

#include <QSize>
#include <QtGlobal>

#include <cstdint>

// --- The picture and the board ---
// Shapes are built at ShapeScale times the board scale with 16-bit
// coordinates, so a board side is at most 65535 / ShapeScale pixels.
inline constexpr int32_t maxBoardSidePixels = UINT16_MAX / ShapeScale; // 16383
// Pixels of the picture and of the board (256 MB at 32 bits).
inline constexpr int64_t maxBoardAreaPixels = int64_t{1} << 26;
inline constexpr int32_t minScalePercent = 10;
inline constexpr int32_t maxScalePercent = 300;
inline constexpr int32_t unscaledPercent = 100;

// --- The cut grid and the sheets ---
inline constexpr uint16_t maxIrregularity = 10;
// The grids of the cut have cells below twice their largest cell size of 512
// pixels, at most three times that at the largest scale. A file may ask for
// far larger cells, whose shapes at four times the scale would need gigabytes.
inline constexpr int32_t maxCellSidePixels = 3 * 2 * 512;
// The piece sheet and mask sheet sizes are 16-bit header fields.
inline constexpr int32_t maxSheetSidePixels = UINT16_MAX;
inline constexpr int32_t cellWidthMultiplePixels = 8;
inline constexpr int32_t sheetWidthMultiplePixels = 16;
// Pixels of the piece sheet: far more than any grid of sensible pieces needs,
// far less than a file can ask for with elongated cells.
inline constexpr int64_t maxPieceSheetPixels = 4 * maxBoardAreaPixels;

// --- The play sections of a saved game ---
// Boxes of a saved game, the board included.
inline constexpr int32_t maxTrayCount = 1024;
inline constexpr int32_t maxTraySidePixels = maxBoardSidePixels;
// Stored piece positions lie on the desk, whose sides are 16-bit; anything far
// beyond is damage.
inline constexpr double maxStoredCoordinate = 1 << 20;
inline constexpr uint8_t maxAngle = 3; // West
// Chunk ids stay far below the point where counting up would wrap to 0.
inline constexpr uint32_t maxChunkId = 0x3FFFFFFF;
// The ghost picture's centre, as a share of the board, lies at most half a
// board beyond its edges.
inline constexpr float minGhostFraction = -0.5f;
inline constexpr float maxGhostFraction = 1.5f;

// --- Reading the picture ---
// Pictures are read whole into memory before decoding.
inline constexpr qint64 maxPictureSectionBytes = qint64{512} << 20;
// The largest picture a jigsaw file's picture decodes to: the largest board.
inline constexpr TPictureLimits jigPictureLimits{maxBoardSidePixels, maxBoardAreaPixels};

// A board (or picture) of width x height pixels can be cut and shaped by the engine.
constexpr bool JigBoardSizeFits(int32_t width, int32_t height)
{
    return width >= 1 && height >= 1 && width <= maxBoardSidePixels && height <= maxBoardSidePixels &&
           int64_t{width} * height <= maxBoardAreaPixels;
}

// The piece and mask sheets of a grid of cols x rows cells of the given size
// fit their 16-bit fields and the sheet's pixel budget.
constexpr bool JigSheetSizeFits(int32_t cellWidth, int32_t cellHeight, int32_t cols, int32_t rows)
{
    const int64_t width = int64_t{cellWidth} * cols;
    const int64_t roundedWidth =
        (width + sheetWidthMultiplePixels - 1) / sheetWidthMultiplePixels * sheetWidthMultiplePixels;
    const int64_t height = int64_t{cellHeight} * rows;
    return cellWidth >= 0 && cellHeight >= 0 && roundedWidth <= maxSheetSidePixels &&
           height <= maxSheetSidePixels && roundedWidth * height <= maxPieceSheetPixels;
}

// The largest size of the picture's aspect ratio within the board limits: the
// size itself when it fits, an empty size when no such size exists.
QSize JigFitPictureSize(QSize size);
