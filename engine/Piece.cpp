#include "engine/Piece.h"

#include "engine/Sprites.h"

std::unique_ptr<TSprite> PieceSprite;
std::unique_ptr<TMyBitmap> EdgeTexture;

TPieces::TPieces() = default;

TPieces::~TPieces() = default;

void TPieces::CreatePieceList() {}

void TPieces::FreePieces()
{
    Pieces.clear();
}
