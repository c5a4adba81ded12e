#pragma once

#include "core/Config.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <cstdint>
#include <memory>

inline constexpr int32_t squareBoardDeskW = 1920;
inline constexpr int32_t squareBoardDeskH = 1080;

// A squareBoardDeskW x squareBoardDeskH board of columns x rows square pieces of cell pixels, all
// drawn from one opaque grey sheet cell and spread over the desk, each its
// own chunk, in the Foil outline and with drop shadows as asked.
inline std::unique_ptr<TJigsaw> squarePieceBoard(int32_t columns, int32_t rows, int32_t cell, bool shadows)
{
    constexpr int32_t deskW = squareBoardDeskW;
    constexpr int32_t deskH = squareBoardDeskH;
    JigConfig.DeskWidth = deskW;
    JigConfig.DeskHeight = deskH;
    JigConfig.SnapDivisor = 4;
    JigConfig.GhostPicture = false;
    JigConfig.Shadows = shadows;
    JigConfig.OutlineMode = TJigConfig::OutlineFoil;
    JigHeader = TJigHeader{};
    JigHeader.Cols = uint16_t(columns);
    JigHeader.Rows = uint16_t(rows);
    JigHeader.PieceCount = uint16_t(columns * rows);
    JigHeader.CellWidth = cell;
    JigHeader.CellHeight = cell;
    auto jigsaw = std::make_unique<TJigsaw>();
    jigsaw->InitBoard();
    PieceSheet->SetPixelFormat(pf32bit);
    PieceSheet->SetSize(cell, cell);
    for (int32_t y = 0; y < cell; ++y)
        for (int32_t x = 0; x < cell; ++x)
            PieceSheet->SetPixel(x, y, 0xFF808080u);
    for (const auto& p : jigsaw->Pieces) {
        const int32_t col = p->Index % columns;
        const int32_t row = p->Index / columns;
        p->SetShape(col * cell, row * cell, cell, cell);
        p->X = col * 19 % (deskW - cell);
        p->Y = row * 10 % (deskH - cell);
        p->ChunkId = uint32_t(p->Index + 1);
    }
    JigHeader.NextChunkId = uint32_t(columns * rows + 1);
    jigsaw->SetMode(jmPlay);
    jigsaw->SetBoardSize(deskW, deskH);
    return jigsaw;
}
