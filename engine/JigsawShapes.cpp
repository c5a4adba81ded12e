// Piece shapes: every piece's outline drawn from the corner grid at four
// times the board scale, filled, bevelled and reduced to its mask, shading
// and coverage at board scale; then the masks packed into the mask sheet.
#include "engine/Jigsaw.h"

#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/ParallelWork.h"
#include "engine/PieceShape.h"
#include "engine/PieceSheet.h"

#include <algorithm>
#include <cstring>

namespace {

// A piece is drawn in a four-fold mask three cells wide and high.
constexpr int32_t shapeMaskCells = 3;
// Curves of a side get (mask width div this) div 2 steps, at most 20.
constexpr int32_t shapeStepDivisor = 3;
// Bevel thickness: a four-fold cell width divided by this, limited by outline mode.
constexpr int32_t bevelCellDivisor = 13;
constexpr int32_t plainBevelPx = 1;
constexpr int32_t foilBevelMaxPx = 4;
constexpr int32_t paperBevelMaxPx = 6;
constexpr int32_t cardBevelMinPx = 4;
constexpr int32_t cardBevelMaxPx = 12;
// The wood side's depth: a four-fold cell width divided by this, in 1..20 px.
constexpr int32_t shadowCellDivisor = 60;
constexpr int32_t minShadowDepthPx = 1;
constexpr int32_t maxShadowDepthPx = 20;
// Outlines are kept for this many pieces at a time while their shapes are rendered.
constexpr size_t shapeBatchPieces = 1024;
// Each thread renders at least this many pieces: short lists use fewer threads.
constexpr size_t minPiecesPerThread = 8;

int32_t bevelWidthFor(int32_t outlineMode, int32_t c)
{
    switch (outlineMode) {
    case TJigConfig::OutlineFoil:
        return std::min(c, foilBevelMaxPx);
    case TJigConfig::OutlinePaper:
        return std::min(c, paperBevelMaxPx);
    case TJigConfig::OutlineCard:
    case TJigConfig::OutlineWood:
        return std::clamp(c, cardBevelMinPx, cardBevelMaxPx);
    default:
        return plainBevelPx;
    }
}

// The working state of one MakePieceShapes, freed on every way out.
class TShapeSession {
public:
    explicit TShapeSession(TJigsaw& jigsaw) : FJigsaw(jigsaw) {}
    ~TShapeSession()
    {
        FJigsaw.Bezier.reset();
        std::vector<std::vector<uint8_t>>().swap(FJigsaw.PieceMasks);
    }
    TShapeSession(const TShapeSession&) = delete;
    TShapeSession& operator=(const TShapeSession&) = delete;

private:
    TJigsaw& FJigsaw;
};

// Pieces given twice would be rendered by two threads at once.
bool allDistinct(std::span<TFormPiece* const> list, size_t pieceCount)
{
    std::vector<bool> seen(pieceCount, false);
    for (const TFormPiece* piece : list) {
        const auto index = size_t(piece->Index);
        if (seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

} // namespace

bool TJigsaw::MakePieces()
{
    // The status line is emptied by the shaping itself.
    const TBusyCursor busy(true, false);
    return MakePieceShapes(AllPieces(), true);
}

// The cut works on a copy of the header with the board enlarged ShapeScale
// times, so JigHeader keeps the real board size for everything else. No
// progress is reported and no events are handled meanwhile.
bool TJigsaw::RecordShapeCut()
{
    TJigHeader scaled = JigHeader;
    if (int32_t(scaled.BoardWidth) * ShapeScale > UINT16_MAX ||
        int32_t(scaled.BoardHeight) * ShapeScale > UINT16_MAX)
        return false;
    scaled.BoardWidth = uint16_t(scaled.BoardWidth * ShapeScale);
    scaled.BoardHeight = uint16_t(scaled.BoardHeight * ShapeScale);
    return CutCurrent(true, scaled);
}

bool TJigsaw::MakePieceShapes(std::span<TFormPiece* const> list, bool recut)
{
    TJigHeader& header = JigHeader;
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    if (cols < 1 || rows < 1)
        return false;
    const int32_t width4 = ShapeScale * header.BoardWidth;
    const int32_t height4 = ShapeScale * header.BoardHeight;
    const int32_t maskWidth4 = width4 * shapeMaskCells / cols;
    const int32_t maskHeight4 = height4 * shapeMaskCells / rows;
    const TMakingScope making(*this);
    const TShapeSession session(*this);
    const int32_t c = width4 / (cols * bevelCellDivisor);
    BevelWidth = bevelWidthFor(JigConfig.OutlineMode, c);
    ShadowDepth = std::clamp(width4 / (cols * shadowCellDivisor), minShadowDepthPx, maxShadowDepthPx);
    PieceMasks.assign(size_t(cols) * size_t(rows), {});
    Bezier = std::make_unique<TBezier>();
    Bezier->Init(bmPoints, maskWidth4, maskHeight4, shapeStepDivisor, nullptr, nullptr);
    Bezier->SetPenValue(ShapeInside);
    if (recut) {
        header.CellWidth = 0;
        header.CellHeight = 0;
        if (!RecordShapeCut())
            return false;
    }
    if (Corners.size() != size_t(cols) + 1 ||
        std::any_of(Corners.begin(), Corners.end(),
                    [&](const auto& column) { return column.size() != size_t(rows) + 1; }))
        return false;
    ShapePieces(list, recut);
    if (recut)
        PackMaskSheet();
    return true;
}

// Outlines are drawn one piece after another through the board's rasteriser;
// the rendering of a batch of them is spread over the cores, each piece's
// result depending on its own outline only. O(total piece area).
void TJigsaw::ShapePieces(std::span<TFormPiece* const> list, bool recut)
{
    const TProgressScope progress;
    const TJigHeader& header = JigHeader;
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    const size_t pieceCount = size_t(cols) * size_t(rows);
    std::vector<TFormPiece*> pieces;
    pieces.reserve(list.size());
    for (TFormPiece* piece : list) {
        if (piece && piece->Index >= 0 && size_t(piece->Index) < pieceCount)
            pieces.push_back(piece);
    }
    const bool whole = list.size() == Pieces.size() &&
                       std::equal(list.begin(), list.end(), Pieces.begin(),
                                  [](const TFormPiece* a, const auto& b) { return a == b.get(); });
    const size_t threads = allDistinct(pieces, pieceCount)
                               ? WorkThreadCount(ShapeThreads, pieces.size(), minPiecesPerThread)
                               : 1;
    const int32_t width4 = ShapeScale * header.BoardWidth;
    const int32_t height4 = ShapeScale * header.BoardHeight;
    std::vector<std::unique_ptr<TShapeRenderer>> renderers;
    for (size_t t = 0; t < threads; ++t)
        renderers.push_back(std::make_unique<TShapeRenderer>(width4 * shapeMaskCells / cols,
                                                             height4 * shapeMaskCells / rows, BevelWidth));

    std::vector<std::array<TSideOutline, 4>> outlines;
    std::vector<TRect> shapes;
    const auto total = int32_t(list.size());
    for (size_t first = 0; first < pieces.size(); first += shapeBatchPieces) {
        const size_t count = std::min(shapeBatchPieces, pieces.size() - first);
        outlines.resize(count);
        shapes.assign(count, {});
        for (size_t k = 0; k < count; ++k)
            MakeOutline(*pieces[first + k], outlines[k]);
        ForEachItem(
            count, threads,
            [&](size_t worker, size_t k) {
                shapes[k] = RenderPieceShape(*renderers[worker], outlines[k], *pieces[first + k], recut);
            },
            [&](size_t done) {
                if (whole)
                    ShowProgress(int32_t(first + done) - 1, total - 1, GeneratingCaption);
            });
        for (size_t k = 0; k < count && recut; ++k) {
            const TRect& r = shapes[k];
            pieces[first + k]->SetShape(r.Left, r.Top, r.width(), r.height());
            JigHeader.CellWidth = uint16_t(std::max<int32_t>(JigHeader.CellWidth, r.width()));
            JigHeader.CellHeight = uint16_t(std::max<int32_t>(JigHeader.CellHeight, r.height()));
        }
    }
    if (whole) {
        ShowProgress(total - 1, total - 1, GeneratingCaption);
        ClearStatus();
    }
}

// The corners around cell (col, row): A top-left, B top-right, C bottom-left,
// D bottom-right. Each side takes the knob values of the corner that ends its
// edge in the cut, so it matches its neighbour's side point for point.
void TJigsaw::MakeOutline(TFormPiece& piece, std::array<TSideOutline, 4>& outline)
{
    const int32_t cols = JigHeader.Cols;
    const int32_t col = piece.Index % cols + 1;
    const int32_t row = piece.Index / cols + 1;
    const TCornerRec& a = Corners[size_t(col - 1)][size_t(row - 1)];
    const TCornerRec& b = Corners[size_t(col)][size_t(row - 1)];
    const TCornerRec& c = Corners[size_t(col - 1)][size_t(row)];
    const TCornerRec& d = Corners[size_t(col)][size_t(row)];
    ShapeIndex = piece.Index;
    LoadKnobs(b);
    DrawPieceSide(b.StyleX, a.X, a.Y, b.X, b.Y, b.TemplateX, 0);
    LoadKnobs(c);
    DrawPieceSide(c.StyleY, a.X, a.Y, c.X, c.Y, c.TemplateY, 3);
    LoadKnobs(d);
    DrawPieceSide(d.StyleX, c.X, c.Y, d.X, d.Y, d.TemplateX, 2);
    DrawPieceSide(d.StyleY, b.X, b.Y, d.X, d.Y, d.TemplateY, 1);
    piece.SetSideShapes(-b.K[K11], -d.K[K10], d.K[K11], c.K[K10]);
    piece.RotateSideShapes(piece.Angle);
    std::copy(std::begin(Sides), std::end(Sides), outline.begin());
}

TRect TJigsaw::RenderPieceShape(TShapeRenderer& renderer, std::array<TSideOutline, 4>& outline,
                                TFormPiece& piece, bool recut)
{
    renderer.RenderPieceShape(outline, piece.Angle);
    const int32_t w = renderer.Width();
    const int32_t h = renderer.Height();
    StoreShapeSprites(piece.Index, w, h, w, renderer.ShadeMap(), renderer.CoverMap());
    if (recut)
        PieceMasks[size_t(piece.Index)] = renderer.TakeMask();
    return Bounds(renderer.Left(), renderer.Top(), w, h);
}

void TJigsaw::LoadKnobs(const TCornerRec& corner)
{
    for (size_t n = 0; n < Knobs.size(); ++n)
        Knobs[n] = corner.K[n];
}

// A template edge is the fun piece's own side: its neighbour on the odd cell
// draws it by the fun piece's side code. Corner styles are resolved (1..5).
void TJigsaw::DrawPieceSide(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo,
                            uint8_t side)
{
    if (!Bezier)
        return;
    Bezier->SetPointList(&Sides[side & 3]);
    if (templateNo != 0) {
        const int32_t cols = std::max<int32_t>(JigHeader.Cols, 1);
        const bool odd = (ShapeIndex % cols + ShapeIndex / cols) % 2 != 0;
        DrawEdge(0, x0, y0, x1, y1, templateNo, odd ? uint8_t((side + 2) % 4) : side, false);
    } else if (style >= styleClassic && style <= styleRound) {
        DrawEdge(style, x0, y0, x1, y1, 0, side, false);
    }
}

// Cells are made square and the sheet sized for them; each piece's mask rows
// go to its cell, whose left edge is a multiple of 8 pixels.
void TJigsaw::PackMaskSheet()
{
    TJigHeader& header = JigHeader;
    NeedFileShapes = true;
    SquareSheetCells(header);
    const size_t sheetRowBytes = header.SheetWidth >> 3;
    const size_t sheetRows = size_t(header.SheetHeight) + size_t(std::max(ShadowDepth, 0));
    header.MaskSize = uint32_t(sheetRows * sheetRowBytes);
    std::vector<uint8_t>().swap(MaskSheetData);
    MaskSheetData.assign(header.MaskSize, 0xFF);
    const int32_t cols = std::max<int32_t>(header.Cols, 1);
    for (size_t k = 0; k < Pieces.size() && k < PieceMasks.size(); ++k) {
        std::vector<uint8_t>& mask = PieceMasks[k];
        const TFormPiece& piece = *Pieces[k];
        const size_t rowBytes = (size_t(std::max(piece.Width, 0)) + 7) / 8;
        const size_t top = k / size_t(cols) * header.CellHeight;
        const size_t offset = k % size_t(cols) * header.CellWidth / 8;
        for (size_t r = 0; r < size_t(std::max(piece.Height, 0)) && (r + 1) * rowBytes <= mask.size(); ++r) {
            if (top + r >= sheetRows || offset >= sheetRowBytes)
                break;
            const size_t n = std::min(rowBytes, sheetRowBytes - offset);
            std::memcpy(MaskSheetData.data() + (top + r) * sheetRowBytes + offset, mask.data() + r * rowBytes,
                        n);
        }
        std::vector<uint8_t>().swap(mask);
    }
}
