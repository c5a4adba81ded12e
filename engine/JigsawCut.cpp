// The cut layout: the grid for a piece count, the jittered corners and knob
// values of every cell, the fun pieces, the frame and inner edges, and the
// repair pass over the cut map. Every jigsaw is cut again from its stored seed
// by this code, so the random draws, their order and ranges, and every
// rounding are part of the file format: one draw more or less changes every
// piece of every saved jigsaw.
#include "engine/Jigsaw.h"

#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/CutLayout.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/PieceSheet.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

using namespace CutLayout;

// The Make-a-Jigsaw window's label that shows the size of each new cut.
const QString cutSizeLabelName = QStringLiteral("GenStats");

// A grid is never larger than a 16-bit piece count.
constexpr int64_t maxGridPieces = 65535;
// Piece shapes are made at ShapeScale times the board scale in 16-bit coordinates.
constexpr int64_t maxShapeCoordinate = UINT16_MAX;

// Jitter divisors: the larger, the less a corner moves.
constexpr int32_t funJitterDivisor = 400;
constexpr int32_t classicJitterDivisor = 210;
constexpr int32_t roundJitterDivisor = 230;
constexpr int32_t mixtureJitterDivisor = 220;
constexpr int32_t plainJitterDivisor = 200;

// Fun pieces: FunAmount twentieths of the pieces (plus one).
constexpr uint32_t funAmountDivisor = 20;

// Logical shift right of a 32-bit value.
int32_t shr(int32_t value, int32_t bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) >> bits);
}

// Walks the cells with an even column + row in cell order; a border cell
// uses the border quota, any other the inner quota. Each such cell acts once
// (takes one template, or makes one swap) while its quota is above 0; a loop
// on one cell would let the first cell use up the whole quota, and a jigsaw
// would get one or two fun pieces instead of its share.
template <typename Action>
void walkFunCells(int32_t cols, int32_t rows, int64_t borderQuota, int64_t innerQuota, Action action)
{
    for (int32_t j = 1; j <= rows; ++j) {
        for (int32_t i = 1; i <= cols; ++i) {
            if ((i + j) % 2 != 0)
                continue;
            const bool border = i == 1 || j == 1 || i == cols || j == rows;
            int64_t& quota = border ? borderQuota : innerQuota;
            if (quota > 0) {
                action(i, j, border);
                --quota;
            }
        }
    }
}

// The grid of a cell size: max(1, (s div 2 + extent) div s) each way.
int32_t cellsFor(int32_t extent, int32_t cellSize)
{
    return std::max(1, (cellSize / 2 + extent) / cellSize);
}

} // namespace

uint16_t TJigsaw::GridForCount(TJigHeader& header, int32_t wanted, int32_t width, int32_t height)
{
    // Ties keep the larger cell: among equal distances the last size before
    // the distance grows wins.
    int64_t best = std::numeric_limits<int32_t>::max();
    int32_t size = maxGridCellPx;
    for (int32_t s = minGridCellPx; s <= maxGridCellPx; ++s) {
        const int64_t n = int64_t{cellsFor(width, s)} * cellsFor(height, s);
        const int64_t distance = n > wanted ? n - wanted : wanted - n;
        if (distance > best) {
            size = s - 1;
            break;
        }
        best = distance;
        if (n > maxGridPieces)
            best = std::numeric_limits<int32_t>::max();
    }
    header.PicWidth = static_cast<uint16_t>(width);
    header.BoardWidth = static_cast<uint16_t>(width);
    header.PicHeight = static_cast<uint16_t>(height);
    header.BoardHeight = static_cast<uint16_t>(height);
    header.Cols = static_cast<uint16_t>(cellsFor(width, size));
    header.Rows = static_cast<uint16_t>(cellsFor(height, size));
    return static_cast<uint16_t>(header.Cols * header.Rows);
}

// A header may come from a file made elsewhere. The cut needs at least one
// cell each way, a pixel per cell, the grid matching the piece count, an
// irregularity of 0..10 and a board whose coordinates fit 16 bits at four
// times the scale (a record-mode cut runs on the enlarged header already).
bool TCutBoard::CanCutHeader(const TJigHeader& header, bool record)
{
    const int64_t cols = header.Cols;
    const int64_t rows = header.Rows;
    const int64_t width = header.BoardWidth;
    const int64_t height = header.BoardHeight;
    const int64_t scale = record ? 1 : ShapeScale;
    return cols >= 1 && rows >= 1 && cols * rows == header.PieceCount &&
           header.Irregularity <= maxIrregularity && width >= cols && height >= rows &&
           width * scale <= maxShapeCoordinate && height * scale <= maxShapeCoordinate;
}

bool TJigsaw::Cut()
{
    const TJigHeader& header = JigHeader;
    mainWindow().setCaption(cutSizeLabelName, SizeText(header));
    if (!CanCutHeader(header, false)) {
        // No cut map is better than one that does not match the header.
        CutMap.clear();
        return false;
    }
    NeedFileShapes = false;
    const TBusyCursor busy(true); // and the status line emptied in every case
    return CutBoardMap(header);
}

TCutBoard::~TCutBoard() = default;

bool TCutBoard::CutBoardMap(const TJigHeader& header)
{
    if (!CanCutHeader(header, false)) {
        CutMap.clear();
        return false;
    }
    bool done = false;
    try {
        const size_t width = header.BoardWidth;
        const size_t height = header.BoardHeight;
        CutMap.assign(width * height, 0);
        SeedPoints.assign(static_cast<size_t>(header.Cols) * header.Rows, TPoint{});
        Bezier = std::make_unique<TBezier>();
        Bezier->Init(bmMask, header.BoardWidth, header.BoardHeight, header.Cols, CutMap.data(), nullptr);
        done = CutCurrent(false, header);
        if (done)
            FillCutGaps(header);
    } catch (const std::bad_alloc&) {
        CutMap.clear();
        done = false;
    }
    Bezier.reset();
    return done;
}

void TCutBoard::ResetCorners()
{
    ResetCorners(JigHeader);
}

void TCutBoard::ResetCorners(const TJigHeader& header)
{
    const size_t cols = header.Cols;
    const size_t rows = header.Rows;
    Corners.assign(cols + 1, std::vector<TCornerRec>(rows + 1));
    for (size_t i = 0; i <= cols; ++i) {
        Corners[i][0].Y = 0;
        Corners[i][0].StyleX = styleSquare;
        Corners[i][0].TemplateX = 0;
    }
    for (size_t j = 0; j <= rows; ++j) {
        Corners[0][j].X = 0;
        Corners[0][j].StyleY = styleSquare;
        Corners[0][j].TemplateY = 0;
    }
}

TCornerRec* TCutBoard::CornerRecordAt(int32_t i, int32_t j)
{
    if (i < 0 || j < 0 || static_cast<size_t>(i) >= Corners.size() ||
        static_cast<size_t>(j) >= Corners[static_cast<size_t>(i)].size())
        return nullptr;
    return &Corners[static_cast<size_t>(i)][static_cast<size_t>(j)];
}

uint16_t& TCutBoard::FunAt(int32_t i, int32_t j)
{
    return FunGrid[static_cast<size_t>(i) * static_cast<size_t>(FunGridRows) + static_cast<size_t>(j)];
}

uint16_t TCutBoard::FunAt(int32_t i, int32_t j) const
{
    return FunGrid[static_cast<size_t>(i) * static_cast<size_t>(FunGridRows) + static_cast<size_t>(j)];
}

// A cell next to a fun piece moves its corners less, so that the template's
// outline keeps its shape.
int32_t TCutBoard::JitterDivisor(const TJigHeader& header, int32_t i, int32_t j) const
{
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    const bool nearFun = FunAt(i, j) != 0 || (i < cols && FunAt(i + 1, j) != 0) ||
                         (j < rows && FunAt(i, j + 1) != 0) ||
                         (i < cols && j < rows && FunAt(i + 1, j + 1) != 0);
    if (nearFun)
        return funJitterDivisor;
    switch (CutStyle) {
    case styleClassic:
        return classicJitterDivisor;
    case styleRound:
        return roundJitterDivisor;
    case styleMixture:
        return mixtureJitterDivisor;
    default:
        return plainJitterDivisor;
    }
}

int32_t TCutBoard::Jitter(int32_t r) const
{
    const int32_t v = LcgRandom(r);
    int32_t cap = r;
    if (CutStyle == styleClassic || CutStyle == styleBlip || CutStyle == styleMixture)
        cap = div64(int64_t{r} * 7, 8);
    else if (CutStyle == styleRound)
        cap = div64(int64_t{r} * 3, 4);
    return std::min(v, cap);
}

void TCutBoard::SwapFunPiece(const TJigHeader& header, int32_t i, int32_t j, bool border)
{
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    int32_t c = 1;
    int32_t r = 1;
    if (border) {
        switch (LcgRandom(4)) {
        case 0:
            c = 1;
            r = LcgRandom(rows - 1) + 1;
            break;
        case 1:
            c = cols;
            r = LcgRandom(rows - 1) + 1;
            break;
        case 2:
            c = LcgRandom(cols - 1) + 1;
            r = 1;
            break;
        default:
            c = LcgRandom(cols - 1) + 1;
            r = rows;
            break;
        }
    } else {
        c = LcgRandom(cols - 2) + 2;
        r = LcgRandom(rows - 2) + 2;
    }
    // Fun pieces stay on cells with an even column + row.
    if ((c + r) % 2 != 0)
        ++c;
    if (c > cols)
        c -= 2;
    if (c < 1) {
        c = 1;
        r = 1;
    }
    if (c <= cols && r >= 1 && r <= rows)
        std::swap(FunAt(i, j), FunAt(c, r));
}

// Fun pieces go on cells with an even column + row, never two side by side:
// first in cell order, border cells and inner cells each from their own
// quota, then shuffled by swapping with random cells. The generator's seed is
// put back afterwards, so the cell loop starts from the same seed whether or
// not fun pieces were placed.
void TCutBoard::PlaceFunPieces(const TJigHeader& header)
{
    const int32_t templateCount = TemplateCount();
    const uint32_t pieceCount = header.PieceCount;
    const uint32_t total = (pieceCount + 1) * header.FunAmount / funAmountDivisor;
    if (total < 1 || templateCount == 0)
        return;
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    const uint32_t savedSeed = RandSeed;
    const int64_t innerRoom = int64_t{(pieceCount + 1) >> 1} - (rows + cols - 2);
    const int64_t borderQuota = std::max<int64_t>(0, int64_t{total} - innerRoom);
    const int64_t innerQuota = std::min<int64_t>(innerRoom, total);
    int32_t next = LcgRandom(templateCount);

    // Assignment pass, then shuffle pass, both with the quotas as they start.
    walkFunCells(cols, rows, borderQuota, innerQuota, [&](int32_t i, int32_t j, bool) {
        FunAt(i, j) = static_cast<uint16_t>(next + 1);
        next = (next + 1) % templateCount;
    });
    walkFunCells(cols, rows, borderQuota, innerQuota,
                 [&](int32_t i, int32_t j, bool border) { SwapFunPiece(header, i, j, border); });
    RandSeed = savedSeed;
}

// An inner edge of a fun piece follows the template: the cell's own, or its
// neighbour's below or to the right, whose top or left side this edge is.
void TCutBoard::DrawInnerEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side)
{
    int32_t templateNo = FunAt(CutCol, CutRow);
    if (templateNo == 0) {
        if (side == 2)
            templateNo = FunAt(CutCol, CutRow + 1);
        else if (side == 1)
            templateNo = FunAt(CutCol + 1, CutRow);
        if (templateNo != 0)
            side = static_cast<uint8_t>((side + 2) % 4);
    }
    DrawEdge(style, x0, y0, x1, y1, templateNo, side, CutRecord);
}

bool TCutBoard::CutCurrent(bool record)
{
    return CutCurrent(record, JigHeader);
}

// One pass over the cells, row by row, left to right. The random draws
// (numbered 1 to 11 in the comments below) happen only here and in DrawEdge,
// in this order, in both modes. Everything is read from the header given,
// never from the one in hand.
bool TCutBoard::CutCurrent(bool record, const TJigHeader& header)
{
    const TProgressScope progress;
    if (!CanCutHeader(header, record))
        return false;
    const int32_t cols = header.Cols;
    const int32_t rows = header.Rows;
    const int32_t boardWidth = header.BoardWidth;
    const int32_t boardHeight = header.BoardHeight;
    if (record) {
        if (Corners.size() != static_cast<size_t>(cols) + 1 ||
            Corners[0].size() != static_cast<size_t>(rows) + 1)
            ResetCorners(header);
    } else {
        if (!Bezier || CutMap.size() < static_cast<size_t>(boardWidth) * static_cast<size_t>(boardHeight))
            return false;
        if (SeedPoints.size() < static_cast<size_t>(cols) * static_cast<size_t>(rows))
            SeedPoints.resize(static_cast<size_t>(cols) * static_cast<size_t>(rows));
    }

    // In create mode the header holds the make-a-jigsaw window's style, set
    // up before every new preview; the window keeps it within 1..6.
    CutStyle = CutsStyleAsGiven()
                   ? static_cast<int32_t>(header.Style)
                   : std::clamp(static_cast<int32_t>(header.Style), styleClassic, styleMixture);
    CutRecord = record;
    std::vector<uint16_t> topX(static_cast<size_t>(cols) + 1, 0);
    std::vector<uint16_t> rowY(static_cast<size_t>(cols) + 1, 0);
    FunGridRows = rows + 1;
    FunGrid.assign(static_cast<size_t>(cols + 1) * static_cast<size_t>(rows + 1), 0);
    PlaceFunPieces(header);
    const int32_t irr = header.Irregularity * 10;
    CutIrregularity = irr;
    auto& k = Knobs;

    for (int32_t j = 1; j <= rows; ++j) {
        int32_t prevX = 0;
        int32_t prevTopX = 0;
        for (int32_t i = 1; i <= cols; ++i) {
            const auto column = static_cast<size_t>(i);
            CutCol = i;
            CutRow = j;
            if (j == 1)
                rowY[column] = 0;
            const int32_t y0 = rowY[column];
            const int32_t divisor = JitterDivisor(header, i, j);

            // Bottom-right corner: y, then x. [Draws 1, 2, 3]
            int32_t y = div64(int64_t{j} * boardHeight, rows);
            const int32_t ry = div64(int64_t{y - y0 + 1} * irr, divisor);
            if (j == rows)
                y = boardHeight - 1;
            else if (irr > irrJitterThreshold)
                y = y + Jitter(ry) - shr(ry, 1);
            const int32_t h = y - y0 + 1;
            const int32_t hh = shr(h, 1);
            const int32_t hq = shr(h, 2);
            k[K9] = div64(h, 3);
            k[K11] = hq;

            int32_t x = div64(int64_t{i} * boardWidth, cols);
            if (i == cols) {
                x = boardWidth - 1;
                if (j == 1)
                    topX[column] = static_cast<uint16_t>(x);
            } else if (irr > irrJitterThreshold) {
                const int32_t rx = div64(int64_t{x - prevX + 1} * irr, divisor);
                if (j == 1)
                    topX[column] = static_cast<uint16_t>(x + Jitter(rx) - shr(rx, 1));
                x = x + Jitter(rx) - shr(rx, 1);
            } else if (j == 1) {
                topX[column] = static_cast<uint16_t>(x);
            }
            const int32_t w = x - prevX + 1;
            const int32_t wh = shr(w, 1);
            const int32_t wq = shr(w, 2);
            k[K4] = div64(w, 3);
            k[K10] = wq;

            // Shoulders and knob controls. [Draws 4 to 7; Random(0) still advances]
            int32_t a = div64(int64_t{irr} * wh, divisor);
            int32_t d = LcgRandom(2 * a) - a;
            k[K0] = wh + d;
            k[K2] = wq - d;
            d = LcgRandom(2 * a) - a;
            k[K1] = wh + d;
            k[K3] = wq - d;
            shrinkToEdge(w, k[K0], k[K1]);
            a = div64(int64_t{irr} * hh, divisor);
            d = LcgRandom(2 * a) - a;
            k[K5] = hh + d;
            k[K7] = hq - d;
            d = LcgRandom(2 * a) - a;
            k[K6] = hh + d;
            k[K8] = hq - d;
            shrinkToEdge(h, k[K5], k[K6]);

            // Which way the knobs point. [Draws 8, 9]
            if (irr > 0) {
                if (LcgRandom(2) == 0)
                    k[K10] = -k[K10];
                if (LcgRandom(2) != 0)
                    k[K11] = -k[K11];
            }
            if (CutStyle == styleRound && k[K11] < 0 && k[K10] < 0) {
                k[K11] = div64(int64_t{k[K11]} * 2, 3);
                k[K10] = div64(int64_t{k[K10]} * 2, 3);
            }
            if (i == cols)
                k[K10] = 0;
            if (j == rows)
                k[K11] = 0;
            if (FunAt(i, j) != 0) {
                k[K10] = 0;
                k[K11] = 0;
            }

            if (record) {
                CurrentCorner = CornerRecordAt(i, j);
                CurrentCorner->X = static_cast<uint16_t>(x);
                CurrentCorner->Y = static_cast<uint16_t>(y);
                for (int32_t n = 0; n < KnobCount; ++n)
                    CurrentCorner->K[n] = static_cast<int16_t>(k[static_cast<size_t>(n)]);
                if (j == 1)
                    CornerRecordAt(i, 0)->X = topX[column];
                if (i == 1)
                    CornerRecordAt(0, j)->Y = static_cast<uint16_t>(y);
            } else {
                Bezier->SetPenValue(CutMapLabel(i, j));
            }

            // Frame edges, square.
            if (j == 1)
                DrawEdge(styleSquare, prevTopX, y0, topX[column], y0, 0, 0, record);
            if (j == rows)
                DrawEdge(styleSquare, prevX, y, x, y, 0, 2, record);
            if (i == 1)
                DrawEdge(styleSquare, prevX, y0, prevX, y, 0, 3, record);
            if (i == cols)
                DrawEdge(styleSquare, x, y0, x, y, 0, 1, record);

            // Inner edges. [Draws 10, 11, mixture only]
            const int32_t yLeft = i == 1 ? y : rowY[column - 1];
            if (j < rows)
                DrawInnerEdge(CutStyle, prevX, yLeft, x, y, 2);
            if (i < cols)
                DrawInnerEdge(CutStyle, topX[column], rowY[column], x, y, 1);

            const auto cell =
                static_cast<size_t>(j - 1) * static_cast<size_t>(cols) + static_cast<size_t>(i - 1);
            if (record) {
                CellTemplate(cell, FunAt(i, j));
            } else {
                SeedPoints[cell] = {prevX + wh, rowY[column] + hh};
            }

            prevX = x;
            prevTopX = topX[column];
            topX[column] = static_cast<uint16_t>(x);
            rowY[column] = static_cast<uint16_t>(y);
            if (!record)
                ShowProgress((j - 1) * cols + i, header.PieceCount, GeneratingCaption);
        }
    }
    CurrentCorner = nullptr;
    FunGrid.clear();
    return true;
}

namespace {

constexpr uint64_t lowSevenBits = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t highBits = 0x8080808080808080ull;

uint64_t load8(const uint8_t* p)
{
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The top bit of each byte set where the byte is not 0.
uint64_t nonZeroBytes(uint64_t v)
{
    return (((v & lowSevenBits) + lowSevenBits) | v) & highBits;
}

} // namespace

// One pass in raster order over the inner pixels: a 0 whose four neighbours
// are all cut lines takes its left neighbour's value. The pass works in
// place; a filled pixel is the left neighbour of the next one and the upper
// neighbour of the one below, but neither of those can be a hole itself (each
// was a non-zero neighbour of the filled one), so the holes can be found eight
// pixels at a time from the values as they were.
void TCutBoard::FillCutGaps()
{
    FillCutGaps(JigHeader);
}

void TCutBoard::FillCutGaps(const TJigHeader& header)
{
    const int32_t width = header.BoardWidth;
    const int32_t height = header.BoardHeight;
    if (width < 3 || height < 3 || CutMap.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return;
    constexpr int32_t blockBytes = 8;
    for (int32_t y = 1; y <= height - 2; ++y) {
        uint8_t* row = CutMap.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const uint8_t* up = row - width;
        const uint8_t* down = row + width;
        int32_t x = 1;
        for (; x + blockBytes <= width - 1; x += blockBytes) {
            const uint64_t holes = ~nonZeroBytes(load8(row + x)) & nonZeroBytes(load8(row + x - 1)) &
                                   nonZeroBytes(load8(row + x + 1)) & nonZeroBytes(load8(up + x)) &
                                   nonZeroBytes(load8(down + x)) & highBits;
            if (holes == 0)
                continue;
            for (int32_t k = 0; k < blockBytes; ++k)
                if ((holes >> (8 * k + 7)) & 1)
                    row[x + k] = row[x + k - 1];
        }
        for (; x <= width - 2; ++x)
            if (row[x] == 0 && row[x - 1] != 0 && row[x + 1] != 0 && up[x] != 0 && down[x] != 0)
                row[x] = row[x - 1];
    }
}

void TJigsaw::CellTemplate(size_t cell, uint16_t templateNo)
{
    if (cell < Pieces.size() && Pieces[cell])
        Pieces[cell]->SetTemplate(templateNo);
}
