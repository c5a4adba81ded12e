#pragma once

#include "core/MyBitmaps.h"

#include <QImage>

#include <memory>
#include <vector>

class TSprite;

// One piece of the jigsaw in hand.
class TFormPiece {
public:
    int32_t Index = 0; // grid index
};

// Created by TPieces' constructor, freed by its destructor.
extern std::unique_ptr<TSprite> PieceSprite;
extern std::unique_ptr<TMyBitmap> EdgeTexture;

// First level of the board object: the pieces of the jigsaw in hand and the
// pictures they are cut from.
class TPieces {
public:
    TPieces();
    ~TPieces();
    TPieces(const TPieces&) = delete;
    TPieces& operator=(const TPieces&) = delete;

    // The pieces in grid-index order.
    std::vector<std::unique_ptr<TFormPiece>> Pieces;
    // One flood-fill seed point per cell.
    std::vector<TPoint> SeedPoints;
    // The picture at board size, as a toolkit image and as a buffer.
    QImage Picture;
    std::unique_ptr<TMyBitmap> PictureBits;
    // Two work buffers of one sheet cell.
    std::unique_ptr<TMyBitmap> CellBuffer[2];

    void CreatePieceList();
    void FreePieces();
};
