/*
 * Holds the piece sprite, the wood edge texture and the piece sheet as globals, and the pieces of
 * TPieces. The constructor makes the sprite with the anti-alias setting and loads the edge texture
 * with the sprite's palette. When the texture file is absent, it shows a message instead. The
 * destructor frees both. CreatePieceList makes the pieces from the header's piece count, and
 * AllPieces lends them out as plain pointers.
 */
#include "engine/Piece.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/Sprites.h"

#include <QFileInfo>

std::unique_ptr<TSprite> PieceSprite;
std::unique_ptr<TMyBitmap> EdgeTexture;
std::unique_ptr<TMyBitmap> PieceSheet;

namespace {

// Map value that piece sprites code as transparent.
constexpr uint8_t pieceSpriteKey = 0;

QString edgeTexturePath()
{
    return ProgramFolder() + QStringLiteral("Gui") + u'/' + QStringLiteral("Wood.bmp");
}

void freeSpriteAndTexture()
{
    PieceSprite.reset();
    EdgeTexture.reset();
}

} // namespace

TPieces::TPieces()
{
    // A constructor that throws gets no destructor run, so a failure here frees what was already
    // made before passing the exception on.
    try {
        PieceSprite = std::make_unique<TSprite>(pieceSpriteKey);
        PieceSprite->SetBlend(JigConfig.AntiAlias);
        EdgeTexture = std::make_unique<TMyBitmap>();
        const QString path = edgeTexturePath();
        if (QFileInfo::exists(path))
            EdgeTexture->LoadFromBMP(path, PieceSprite->Palette);
        else
            mainWindow().showMessage(QStringLiteral("File %1 could not be found.").arg(path));
    } catch (...) {
        freeSpriteAndTexture();
        throw;
    }
}

TPieces::~TPieces()
{
    freeSpriteAndTexture();
}

void TPieces::CreatePieceList()
{
    const int32_t count = JigHeader.PieceCount;
    std::vector<std::unique_ptr<TFormPiece>> list;
    list.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto piece = std::make_unique<TFormPiece>();
        piece->Index = i;
        list.push_back(std::move(piece));
    }
    // The list is built aside and moved in, so Pieces keeps its old pieces if an allocation
    // throws.
    Pieces = std::move(list);
}

TPieceList TPieces::AllPieces() const
{
    TPieceList list;
    list.reserve(Pieces.size());
    for (const auto& piece : Pieces)
        list.push_back(piece.get());
    return list;
}

void TPieces::FreePieces()
{
    // Swapping with an empty list gives the memory back, not only the elements.
    std::vector<std::unique_ptr<TFormPiece>>().swap(Pieces);
}
