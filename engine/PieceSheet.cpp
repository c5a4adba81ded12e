// The piece sheet: the pieces' rectangles found in the cut map, the mask sets
// stored in jigsaw files, every piece's picture copied into its cell of
// PieceSheet, the wood sides, the colour chain, the pieces' undo records and
// the export of one piece as a picture.
#include "engine/PieceSheet.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/MyBitmaps.h"
#include "core/SaveFiles.h"
#include "core/UtilFiles.h"
#include "engine/CutLayout.h"
#include "engine/JigHeader.h"
#include "engine/ParallelWork.h"
#include "engine/Piece.h"

#include <QDesktopServices>
#include <QIODevice>
#include <QImage>
#include <QUrl>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString extractingCaption = QStringLiteral("Extracting: ");
const QString drawingCaption = QStringLiteral("Drawing: ");
const QString sortingCaption = QStringLiteral("Sorting colors: ");
const QString exportFileName = QStringLiteral("piece.png");

// A bounding box narrower than this after the fill is widened to it.
constexpr int32_t minFillExtentPx = 8;
// The box scanned for cut-line pixels of the cell's label grows by this share.
constexpr int32_t labelMarginPercent = 20;
// Colour averages sample one pixel in every fourth column of every fourth row.
constexpr int32_t colourSampleStepPx = 4;
constexpr int32_t pixelBytes = 4;
// Each thread drawing the sheet takes at least this many rows of cells.
constexpr size_t minCellRowsPerThread = 4;
// Each thread writing masks takes at least this many rows of the grid.
constexpr size_t minGridRowsPerMaskThread = 2;
// The check that every pixel belongs to a piece works in bands of this many
// board rows, each thread taking at least this many bands.
constexpr size_t strayBandRows = 64;
constexpr size_t minStrayBandsPerThread = 4;
constexpr uint32_t alphaMask = 0xFF000000u;
// The cut map's labels: cutLabelBase and the 15 after it.
constexpr size_t cutLabelCount = 16;

uint8_t cellLabel(int32_t index, int32_t cols)
{
    return CutMapLabel(index % cols + 1, index / cols + 1);
}

bool isPixels32(const TMyBitmap& bitmap)
{
    return bitmap.PixelFormat == pf32bit && bitmap.Width > 0 && bitmap.Height > 0 && bitmap.Data() &&
           bitmap.DataSize() >= size_t(bitmap.Width) * size_t(bitmap.Height) * pixelBytes;
}

uint32_t* row32(TMyBitmap& bitmap, int32_t y)
{
    return reinterpret_cast<uint32_t*>(bitmap.ScanLine(y));
}

// Rows of 32-bit B, G, R, A pixels that are only read, from a buffer or
// straight from a toolkit picture, so the picture need not be copied to be
// read. Empty when the pixels are not in that form.
struct TSourceRows {
    const uint8_t* Bits = nullptr;
    size_t Stride = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool empty() const { return Bits == nullptr; }
    const uint32_t* row(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(Bits + size_t(y) * Stride);
    }
    TRect bounds() const { return {0, 0, Width, Height}; }
};

TSourceRows sourceRowsOf(const TMyBitmap& bitmap)
{
    if (!isPixels32(bitmap))
        return {};
    return {bitmap.Data(), size_t(bitmap.Width) * pixelBytes, bitmap.Width, bitmap.Height};
}

bool isBgraImage(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
}

// The picture's own rows when they are B, G, R, A bytes; else those of
// `converted`, which receives the picture in that form.
TSourceRows sourceRowsOf(const QImage& picture, QImage& converted)
{
    const QImage* pixels = &picture;
    if (!isBgraImage(picture)) {
        converted = picture.convertToFormat(QImage::Format_ARGB32);
        pixels = &converted;
    }
    if (pixels->isNull() || pixels->width() <= 0 || pixels->height() <= 0)
        return {};
    return {pixels->constBits(), size_t(pixels->bytesPerLine()), pixels->width(), pixels->height()};
}

// Bounds of one piece while its cell is filled: min and max x and y.
struct TFillBounds {
    int32_t MinX;
    int32_t MinY;
    int32_t MaxX;
    int32_t MaxY;

    void widen(int32_t left, int32_t right, int32_t y)
    {
        MinX = std::min(MinX, left);
        MaxX = std::max(MaxX, right);
        MinY = std::min(MinY, y);
        MaxY = std::max(MaxY, y);
    }
};

// Byte searches for the fill, eight bytes at a time: a word of eight 0 bytes
// is passed over whole.
constexpr int32_t wordBytes = int32_t(sizeof(uint64_t));

uint64_t loadWord(const uint8_t* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Position in memory order of the first (or last) non-0 byte of a non-0 word.
int32_t firstByteSet(uint64_t word)
{
    return std::endian::native == std::endian::little ? std::countr_zero(word) / 8
                                                      : std::countl_zero(word) / 8;
}
int32_t lastByteSet(uint64_t word)
{
    return wordBytes - 1 -
           (std::endian::native == std::endian::little ? std::countl_zero(word) / 8
                                                       : std::countr_zero(word) / 8);
}

// The eight bytes as mask bits, the first byte the highest bit: set where the byte is the label.
uint32_t labelBits(uint64_t bytes, uint8_t label)
{
    constexpr uint64_t lowBits = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t eachByte = 0x0101010101010101ull;
    // The top bit of each byte equal to the label, exactly (no carry crosses a byte).
    const uint64_t diff = bytes ^ (eachByte * label);
    const uint64_t same = ~(((diff & lowBits) + lowBits) | diff | lowBits);
    if constexpr (std::endian::native == std::endian::little) {
        // Byte i's flag goes to bit 7 - i of the top byte; no two products meet.
        constexpr uint64_t gather = 0x8040201008040201ull;
        return uint32_t(((same >> 7) * gather) >> 56);
    } else {
        uint32_t bits = 0;
        for (int32_t i = 0; i < wordBytes; ++i)
            bits |= uint32_t((same >> (8 * (wordBytes - 1 - i) + 7)) & 1u) << (7 - i);
        return bits;
    }
}

// The first x in [from, end) whose byte is not 0, else end.
int32_t firstNonZeroFrom(const uint8_t* row, int32_t from, int32_t end)
{
    int32_t x = from;
    for (; x + wordBytes <= end; x += wordBytes) {
        if (const uint64_t word = loadWord(row + x); word != 0)
            return x + firstByteSet(word);
    }
    while (x < end && row[x] == 0)
        ++x;
    return x;
}

// The last x in [0, to] whose byte is not 0, else -1.
int32_t lastNonZeroUpTo(const uint8_t* row, int32_t to)
{
    int32_t x = to;
    for (; x + 1 >= wordBytes; x -= wordBytes) {
        if (const uint64_t word = loadWord(row + x + 1 - wordBytes); word != 0)
            return x + 1 - wordBytes + lastByteSet(word);
    }
    while (x >= 0 && row[x] == 0)
        --x;
    return x;
}

// Scan-line fill of the label into the 0 bytes around a seed, with the bounds
// of every span. Rows above and below a span are entered only from rows that
// are neither the map's first nor its last. The first span starts at the seed
// whatever its byte; further spans only at bytes still 0.
class TLabelFill {
public:
    // edgeRowsSpread: spans on the map's first and last rows enter their
    // neighbouring rows too, as a plain fill does.
    TLabelFill(std::span<uint8_t> map, int32_t width, int32_t height, bool edgeRowsSpread = false)
        : FMap(map), FWidth(width), FHeight(height), FEdgeRowsSpread(edgeRowsSpread)
    {
    }

    void Fill(int32_t x, int32_t y, uint8_t label, TFillBounds& bounds)
    {
        FStack.clear();
        FillSpan(x, y, label, bounds);
        while (!FStack.empty()) {
            const TPoint p = FStack.back();
            FStack.pop_back();
            if (Row(p.Y)[p.X] == 0)
                FillSpan(p.X, p.Y, label, bounds);
        }
    }

private:
    uint8_t* Row(int32_t y) { return FMap.data() + size_t(y) * size_t(FWidth); }

    // The run of 0 bytes through x (after x when x's byte is not 0) takes the label.
    void FillSpan(int32_t x, int32_t y, uint8_t label, TFillBounds& bounds)
    {
        uint8_t* row = Row(y);
        const int32_t left = lastNonZeroUpTo(row, x) + 1;
        const int32_t end = firstNonZeroFrom(row, x + 1, FWidth);
        if (left < end)
            std::memset(row + left, label, size_t(end - left));
        const int32_t right = end - 1;
        bounds.widen(left, right, y);
        if (FEdgeRowsSpread) {
            if (y > 0)
                PushRuns(left, right, y - 1);
            if (y < FHeight - 1)
                PushRuns(left, right, y + 1);
            return;
        }
        if (y <= 0 || y >= FHeight - 1)
            return;
        PushRuns(left, right, y - 1);
        PushRuns(left, right, y + 1);
    }

    // One seed for each run of 0 bytes of the row within [left, right].
    void PushRuns(int32_t left, int32_t right, int32_t y)
    {
        const uint8_t* row = Row(y);
        int32_t x = left;
        while (x <= right) {
            const auto* open = static_cast<const uint8_t*>(std::memchr(row + x, 0, size_t(right - x + 1)));
            if (!open)
                return;
            x = int32_t(open - row);
            FStack.push_back({x, y});
            x = firstNonZeroFrom(row, x + 1, right + 1);
        }
    }

    std::span<uint8_t> FMap;
    int32_t FWidth;
    int32_t FHeight;
    bool FEdgeRowsSpread;
    std::vector<TPoint> FStack;
};

// The cut lines drawn with the cell's label lie around the filled area: the
// bounds take in every such byte of the box widened by a fifth of its size.
void takeInLabelPixels(std::span<const uint8_t> map, int32_t width, int32_t height, uint8_t label,
                       TFillBounds& bounds)
{
    if (bounds.MaxX <= bounds.MinX)
        bounds.MaxX = bounds.MinX + minFillExtentPx;
    if (bounds.MaxY <= bounds.MinY)
        bounds.MaxY = bounds.MinY + minFillExtentPx;
    const int32_t mx = (bounds.MaxX - bounds.MinX + 1) * labelMarginPercent / 100;
    const int32_t my = (bounds.MaxY - bounds.MinY + 1) * labelMarginPercent / 100;
    const int32_t left = std::max(bounds.MinX - mx, 0);
    const int32_t right = std::min(bounds.MaxX + mx, width - 1);
    const int32_t top = std::max(bounds.MinY - my, 0);
    const int32_t bottom = std::min(bounds.MaxY + my, height - 1);
    if (left > right)
        return;
    // Only each row's first and last label byte can widen the bounds: the
    // row is searched from both ends, which inside the filled piece stops at
    // once, O(box area) at worst.
    const size_t span = size_t(right - left + 1);
    TFillBounds found = bounds;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint8_t* from = map.data() + size_t(y) * size_t(width) + left;
        const auto* first = static_cast<const uint8_t*>(std::memchr(from, label, span));
        if (!first)
            continue;
        const auto* last = static_cast<const uint8_t*>(memrchr(from, label, span));
        found.widen(left + int32_t(first - from), left + int32_t(last - from), y);
    }
    bounds = found;
}

// Where cut lines meet or cross they can close off a few pixels that no
// cell's fill reaches; each such pocket takes the label of the pixel left of
// (else above) its first pixel, so that every pixel of the board has a label.
// O(board area).
void fillPockets(std::span<uint8_t> map, int32_t width, int32_t height, uint8_t firstLabel)
{
    TLabelFill fill(map, width, height, true);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = map.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const auto* open = static_cast<const uint8_t*>(std::memchr(row + x, 0, size_t(width - x)));
            if (!open)
                break;
            x = int32_t(open - row);
            uint8_t label = firstLabel;
            if (x > 0)
                label = row[x - 1];
            else if (y > 0)
                label = row[x - width];
            TFillBounds unused{x, y, x, y};
            fill.Fill(x, y, label, unused);
        }
    }
}

// The distance, in pixels along x plus along y, from (x, y) to a piece's rectangle.
int64_t distanceToShape(const TFillBounds& b, int32_t x, int32_t y)
{
    const int64_t dx = x < b.MinX ? b.MinX - x : (x > b.MaxX ? x - b.MaxX : 0);
    const int64_t dy = y < b.MinY ? b.MinY - y : (y > b.MaxY ? y - b.MaxY : 0);
    return dx + dy;
}

// A long cut line can reach beyond the box that tightening scans: every
// labelled pixel that no rectangle of a piece of its label covers widens the
// nearest such rectangle, so that every pixel belongs to a piece. The pixels
// covered are marked in a bit map, eight at a time: O(board area / 8 + the
// rectangles' areas / 8), and O(pieces) for each pixel left, of which there
// are few or none.
void claimStrayPixels(std::span<const uint8_t> map, int32_t width, int32_t height, int32_t cols,
                      int32_t threadsWanted, std::vector<TFillBounds>& shapes)
{
    // Bit 7 of a byte is its leftmost pixel; the bits past the row's end count as covered.
    const size_t rowBytes = (size_t(width) + 7) / 8;
    std::vector<uint8_t> covered(rowBytes * size_t(height), 0);
    if (const int32_t spare = int32_t(rowBytes * 8) - width; spare > 0)
        for (int32_t y = 0; y < height; ++y)
            covered[size_t(y) * rowBytes + rowBytes - 1] = uint8_t((1u << spare) - 1);
    std::vector<std::vector<size_t>> byLabel(cutLabelCount);
    for (size_t k = 0; k < shapes.size(); ++k)
        byLabel[size_t(cellLabel(int32_t(k), cols) - cutLabelBase)].push_back(k);
    // Bands of board rows share out over the cores: each marks its own rows.
    const size_t bands = (size_t(height) + strayBandRows - 1) / strayBandRows;
    const auto markBand = [&](size_t, size_t band) {
        const auto top = int32_t(band * strayBandRows);
        const int32_t bottom = std::min(height, top + int32_t(strayBandRows)) - 1;
        for (size_t k = 0; k < shapes.size(); ++k) {
            const uint8_t label = cellLabel(int32_t(k), cols);
            const TFillBounds& b = shapes[k];
            const int32_t left = std::max(b.MinX, 0);
            const int32_t end = std::min(b.MaxX, width - 1) + 1;
            for (int32_t y = std::max(b.MinY, top); y <= std::min(b.MaxY, bottom); ++y) {
                const uint8_t* row = map.data() + size_t(y) * size_t(width);
                uint8_t* mark = covered.data() + size_t(y) * rowBytes;
                // Whole groups of eight pixels, the ones outside [left, end) masked off.
                for (int32_t x = left & ~7; x < end; x += wordBytes) {
                    uint32_t bits = 0;
                    if (x + wordBytes <= width) {
                        bits = labelBits(loadWord(row + x), label);
                    } else {
                        for (int32_t i = 0; i < wordBytes && x + i < width; ++i)
                            bits |= uint32_t(row[x + i] == label) << (7 - i);
                    }
                    const uint32_t from = uint32_t(std::max(left - x, 0));
                    const uint32_t past = uint32_t(std::max(x + wordBytes - end, 0));
                    bits &= (0xFFu >> from) & (0xFFu << past);
                    mark[x / 8] |= uint8_t(bits);
                }
            }
        }
    };
    ForEachItem(bands, WorkThreadCount(threadsWanted, bands, minStrayBandsPerThread), markBand,
                [](size_t) {});
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* mark = covered.data() + size_t(y) * rowBytes;
        for (size_t i = 0; i < rowBytes; ++i) {
            if (mark[i] == 0xFF)
                continue;
            for (int32_t bit = 0; bit < 8; ++bit) {
                const int32_t x = int32_t(i) * 8 + bit;
                if (x >= width || (mark[i] & (0x80u >> bit)) != 0)
                    continue;
                const uint8_t label = map[size_t(y) * size_t(width) + size_t(x)];
                if (label < cutLabelBase || label >= cutLabelBase + cutLabelCount)
                    continue;
                size_t nearest = shapes.size();
                int64_t nearestDistance = std::numeric_limits<int64_t>::max();
                for (const size_t k : byLabel[size_t(label - cutLabelBase)]) {
                    if (const int64_t d = distanceToShape(shapes[k], x, y); d < nearestDistance) {
                        nearest = k;
                        nearestDistance = d;
                    }
                }
                if (nearest < shapes.size())
                    shapes[nearest].widen(x, x, y);
            }
        }
    }
}

// The mask sets of a file: in each, a bit for every sheet pixel, cleared where
// the pixel belongs to its cell's piece.
class TMaskSets {
public:
    TMaskSets(const TJigHeader& header, std::span<uint8_t> mask, size_t setBytes)
        : FHeader(header), FMask(mask), FSetBytes(setBytes), FRowBytes(header.SheetWidth / 8)
    {
    }

    // The board rows the piece covers: [first, second).
    std::pair<int32_t, int32_t> Rows(const TFormPiece& piece) const
    {
        return {std::max(piece.SourceY, 0),
                std::min(piece.SourceY + piece.Height, int32_t(FHeader.BoardHeight))};
    }

    // Clears, in the set starting at setOffset, the bits of the piece's pixels
    // of board row y whose map byte is its label, a mask byte at a time.
    void WriteRow(const TFormPiece& piece, std::span<const uint8_t> map, int32_t y, uint8_t label,
                  size_t setOffset)
    {
        const TJigHeader& h = FHeader;
        const int64_t sheetRow = int64_t(piece.Index / h.Cols) * h.CellHeight + y - piece.SourceY;
        if (sheetRow < 0)
            return;
        // The set's bytes that may change, and the sheet column of board column x: x + dx.
        const int64_t limit =
            std::min<int64_t>(int64_t(FSetBytes), int64_t(FMask.size()) - int64_t(setOffset));
        const int64_t dx = int64_t(piece.Index % h.Cols) * h.CellWidth - piece.SourceX;
        const auto x0 = int32_t(std::max<int64_t>({piece.SourceX, 0, -dx}));
        const auto x1 = int32_t(std::min<int64_t>(
            {int64_t(piece.SourceX) + piece.Width, int64_t(h.BoardWidth), FRowBytes * 8 - dx}));
        const uint8_t* row = map.data() + size_t(y) * h.BoardWidth;
        for (int32_t x = x0; x < x1;) {
            const int64_t column = x + dx;
            const int64_t byte = sheetRow * FRowBytes + column / 8;
            if (byte >= limit)
                return;
            const auto end = int32_t(std::min<int64_t>(x1, x + 8 - column % 8));
            uint32_t bits = 0;
            if (end - x == wordBytes) {
                bits = labelBits(loadWord(row + x), label);
                x = end;
            }
            for (int32_t shift = 7 - int32_t(column % 8); x < end; ++x, --shift)
                bits |= uint32_t(row[x] == label) << shift;
            FMask[setOffset + size_t(byte)] &= static_cast<uint8_t>(~bits);
        }
    }

private:
    const TJigHeader& FHeader;
    std::span<uint8_t> FMask;
    size_t FSetBytes;
    int64_t FRowBytes;
};

// Whether every piece's mask lies in a cell of its own, whole bytes wide:
// each has its own index on the grid and fits its cell.
bool masksApart(const TJigHeader& header, std::span<const std::unique_ptr<TFormPiece>> pieces)
{
    if (header.CellWidth % 8 != 0 || size_t(header.Cols) * header.Rows < pieces.size())
        return false;
    std::vector<bool> taken(pieces.size(), false);
    for (const auto& piece : pieces) {
        const auto index = size_t(piece->Index);
        if (piece->Index < 0 || index >= pieces.size() || taken[index] || piece->Width > header.CellWidth ||
            piece->Height > header.CellHeight)
            return false;
        taken[index] = true;
    }
    return true;
}

// Narrows [lo, hi) to the steps i for which c + a x i lies in 0 .. n - 1 (a is -1, 0 or 1).
void clipSteps(int32_t c, int32_t a, int32_t n, int32_t& lo, int32_t& hi)
{
    if (a == 0) {
        if (c < 0 || c >= n)
            hi = lo;
    } else if (a > 0) {
        lo = std::max(lo, -c);
        hi = std::min(hi, n - c);
    } else {
        lo = std::max(lo, c - n + 1);
        hi = std::min(hi, c + 1);
    }
}

// The rotated copy of CopyRectRotated, with the target clipped to `clip`
// (inside dst). Along a source row the target moves by one pixel along one
// axis, so each row is clipped once and copied with a fixed pointer step.
void copyRectRotated(const TSourceRows& src, TMyBitmap& dst, const TRect& s, const TRect& d, int32_t turns,
                     const TRect& clip)
{
    if (turns < 1 || turns > 3 || src.empty() || !isPixels32(dst) || clip.isEmpty())
        return;
    const TRect from = IntersectRect(s, src.bounds());
    const int32_t w = dst.Width;
    uint32_t* target = row32(dst, 0);
    for (int32_t sy = from.Top; sy < from.Bottom; ++sy) {
        const int32_t j = sy - s.Top;
        // Target of i = 0 and its step per i.
        TPoint base;
        TPoint step;
        if (turns == 1) {
            base = {d.Right - 1 - j, d.Top};
            step = {0, 1};
        } else if (turns == 2) {
            base = {d.Right - 1, d.Bottom - 1 - j};
            step = {-1, 0};
        } else {
            base = {d.Left + j, d.Bottom - 1};
            step = {0, -1};
        }
        int32_t lo = from.Left - s.Left;
        int32_t hi = from.Right - s.Left;
        clipSteps(base.X - clip.Left, step.X, clip.width(), lo, hi);
        clipSteps(base.Y - clip.Top, step.Y, clip.height(), lo, hi);
        if (lo >= hi)
            continue;
        const uint32_t* in = src.row(sy) + s.Left + lo;
        const ptrdiff_t delta = ptrdiff_t(step.X) + ptrdiff_t(step.Y) * w;
        uint32_t* out =
            target + (ptrdiff_t(base.Y) + ptrdiff_t(step.Y) * lo) * w + base.X + ptrdiff_t(step.X) * lo;
        for (int32_t i = lo; i < hi; ++i, out += delta)
            *out = *in++;
    }
}

// The mask of the pieces as the sheet reads it: rows of SheetWidth bits, a
// set bit transparent. A row the mask does not cover in full keeps its pixels.
struct TSheetMask {
    std::span<const uint8_t> Bits;
    size_t RowBits = 0;
    size_t RowBytes = 0;

    const uint8_t* row(int32_t y) const
    {
        const size_t start = size_t(y) * RowBits / 8;
        if (Bits.data() == nullptr || start + RowBytes > Bits.size())
            return nullptr;
        return Bits.data() + start;
    }
};

// Pixels x0 .. x1 - 1 of a sheet row through the mask: transparent black where
// the bit is set, else opaque with the row's colour, or black when keepColour
// is off (the cell around the piece). Whole mask bytes at a time where they
// are all set or all clear.
void maskRun(uint32_t* row, const uint8_t* bits, int32_t x0, int32_t x1, bool keepColour)
{
    const uint32_t colourMask = keepColour ? 0xFFFFFFFFu : 0u;
    int32_t x = x0;
    while (x < x1) {
        if (x % 8 == 0 && x + 8 <= x1) {
            const uint8_t byte = bits[x / 8];
            if (byte == 0xFF) {
                std::fill_n(row + x, 8, 0u);
                x += 8;
                continue;
            }
            if (byte == 0) {
                for (int32_t k = 0; k < 8; ++k)
                    row[x + k] = (row[x + k] & colourMask) | alphaMask;
                x += 8;
                continue;
            }
        }
        row[x] = (bits[x / 8] & (0x80u >> (x % 8))) ? 0u : (row[x] & colourMask) | alphaMask;
        ++x;
    }
}

// Copies the piece's picture rectangle, upright, clipped to the cell and the picture.
void copyUpright(const TFormPiece& piece, const TSourceRows& picture, TMyBitmap& sheet, const TRect& cell)
{
    if (picture.empty())
        return;
    const int32_t dx = piece.SheetX - piece.SourceX;
    const int32_t dy = piece.SheetY - piece.SourceY;
    const TRect shown = IntersectRect(Bounds(piece.SheetX, piece.SheetY, piece.Width, piece.Height), cell);
    const TRect area = IntersectRect(shown, OffsetRect(picture.bounds(), dx, dy));
    if (area.isEmpty())
        return;
    for (int32_t y = area.Top; y < area.Bottom; ++y)
        std::memcpy(row32(sheet, y) + area.Left, picture.row(y - dy) + (area.Left - dx),
                    size_t(area.width()) * pixelBytes);
}

// One cell of the sheet, every pixel written once: the piece's picture turned
// to its angle in the cell's top-left Width x Height pixels, black around it,
// then the alpha from the mask. `piece` is null for a cell without a piece.
void drawCell(const TFormPiece* piece, const TSourceRows& picture, TMyBitmap& sheet, const TRect& cell,
              const TSheetMask& mask)
{
    TRect shown{cell.Left, cell.Top, cell.Left, cell.Top};
    if (piece) {
        const bool sideways = piece->Angle == East || piece->Angle == West;
        const int32_t w = sideways ? piece->Height : piece->Width;
        const int32_t h = sideways ? piece->Width : piece->Height;
        const TRect source = Bounds(piece->SourceX, piece->SourceY, w, h);
        const TRect target = Bounds(piece->SheetX, piece->SheetY, piece->Width, piece->Height);
        shown = IntersectRect(target, cell);
        if (shown.isEmpty())
            shown = {cell.Left, cell.Top, cell.Left, cell.Top};
        // Only a piece reaching out of the picture or its cell leaves pixels of
        // its rectangle unwritten; those are black.
        const bool whole =
            !picture.empty() && shown == target && IntersectRect(source, picture.bounds()) == source;
        if (!whole) {
            for (int32_t y = shown.Top; y < shown.Bottom; ++y)
                std::fill_n(row32(sheet, y) + shown.Left, shown.width(), 0u);
        }
        if (piece->Angle == North)
            copyUpright(*piece, picture, sheet, cell);
        else
            copyRectRotated(picture, sheet, source, target, piece->Angle, cell);
    }
    for (int32_t y = cell.Top; y < cell.Bottom; ++y) {
        uint32_t* row = row32(sheet, y);
        const bool inPiece = y >= shown.Top && y < shown.Bottom;
        const int32_t pieceRight = inPiece ? shown.Right : cell.Left;
        if (const uint8_t* bits = mask.row(y)) {
            maskRun(row, bits, cell.Left, pieceRight, true);
            maskRun(row, bits, pieceRight, cell.Right, false);
        } else {
            std::fill(row + pieceRight, row + cell.Right, 0u);
        }
    }
}

struct TColour {
    int32_t B0 = 0;
    int32_t B1 = 0;
    int32_t B2 = 0;
};

// The mean of the colour bytes of every fourth pixel of every fourth row of
// the piece's rectangle, starting 4 pixels in.
TColour averageColour(const TFormPiece& piece, const TSourceRows& picture)
{
    int64_t sum[3] = {};
    int64_t n = 0;
    for (int32_t y = colourSampleStepPx; y < piece.Height; y += colourSampleStepPx) {
        const int32_t py = piece.SourceY + y;
        if (py < 0 || py >= picture.Height)
            continue;
        const auto* row = reinterpret_cast<const uint8_t*>(picture.row(py));
        for (int32_t x = colourSampleStepPx; x < piece.Width; x += colourSampleStepPx) {
            const int32_t px = piece.SourceX + x;
            if (px < 0 || px >= picture.Width)
                continue;
            const uint8_t* p = row + size_t(px) * pixelBytes;
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
            ++n;
        }
    }
    n = std::max<int64_t>(n, 1);
    return {int32_t(sum[0] / n), int32_t(sum[1] / n), int32_t(sum[2] / n)};
}

int32_t colourDistance(const TColour& a, const TColour& b)
{
    const int32_t d0 = a.B0 - b.B0;
    const int32_t d1 = a.B1 - b.B1;
    const int32_t d2 = a.B2 - b.B2;
    return ISqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

} // namespace

// ---------------------------------------------------------------------------
// Shared helpers

void SquareSheetCells(TJigHeader& header)
{
    // Copies: the header is packed, and std::max takes references.
    const uint16_t width = header.CellWidth;
    const uint16_t height = header.CellHeight;
    const uint16_t cell = std::max(width, height);
    header.CellWidth = static_cast<uint16_t>(RoundUp8(cell));
    header.CellHeight = cell;
    header.SheetWidth = static_cast<uint16_t>(RoundUp16(int32_t(header.CellWidth) * header.Cols));
    header.SheetHeight = static_cast<uint16_t>(int32_t(header.CellHeight) * header.Rows);
}

void CopyRectRotated(const TMyBitmap& src, TMyBitmap& dst, const TRect& s, const TRect& d, int32_t turns)
{
    copyRectRotated(sourceRowsOf(src), dst, s, d, turns, dst.GetClientRect());
}

// ---------------------------------------------------------------------------
// Rectangles and masks from the cut map

// Fills every cell from its seed point with its label, O(board area) in all.
int32_t TPieces::ExtractPieces(std::span<uint8_t> map, TJigHeader& header,
                               std::span<const std::unique_ptr<TFormPiece>> pieces,
                               std::span<const TPoint> seeds, int32_t threads)
{
    const TProgressScope progress;
    // The progress goes on in BuildMasks.
    TBusyCursor busy(false, false);
    const int32_t width = header.BoardWidth;
    const int32_t height = header.BoardHeight;
    const int32_t cols = header.Cols;
    const int32_t count = std::min<int32_t>(header.PieceCount, int32_t(pieces.size()));
    header.CellWidth = 0;
    header.CellHeight = 0;
    if (cols < 1 || width < 1 || height < 1 || map.size() < size_t(width) * size_t(height))
        return 0;
    TLabelFill fill(map, width, height);
    std::vector<TFillBounds> shapes;
    shapes.reserve(size_t(count));
    for (int32_t k = 0; k < count; ++k) {
        const uint8_t label = cellLabel(k, cols);
        TFillBounds bounds{width, height, 0, 0};
        if (size_t(k) < seeds.size()) {
            const TPoint seed = seeds[size_t(k)];
            if (seed.X >= 0 && seed.Y >= 0 && seed.X < width && seed.Y < height)
                fill.Fill(seed.X, seed.Y, label, bounds);
        }
        takeInLabelPixels(map, width, height, label, bounds);
        shapes.push_back(bounds);
        ShowProgress(k, 3 * header.PieceCount, extractingCaption);
    }
    // Readers of the file's masks find every pixel of the picture in exactly one piece.
    if (count > 0) {
        fillPockets(map, width, height, cellLabel(0, cols));
        claimStrayPixels(map, width, height, cols, threads, shapes);
    }
    for (int32_t k = 0; k < count; ++k) {
        TFormPiece& piece = *pieces[size_t(k)];
        const TFillBounds& bounds = shapes[size_t(k)];
        piece.SetShape(bounds.MinX, bounds.MinY, bounds.MaxX - bounds.MinX + 1,
                       bounds.MaxY - bounds.MinY + 1);
        header.CellWidth = static_cast<uint16_t>(std::max<int32_t>(header.CellWidth, piece.Width));
        header.CellHeight = static_cast<uint16_t>(std::max<int32_t>(header.CellHeight, piece.Height));
    }
    SquareSheetCells(header);
    return header.SheetWidth / 8 * header.SheetHeight;
}

void TPieces::BuildMasks(std::span<const uint8_t> cutMap, std::span<const uint8_t> filledMap,
                         std::span<uint8_t> mask)
{
    BuildMasks(cutMap, filledMap, mask, JigHeader, Pieces, ShapeThreads);
}

void TPieces::BuildMasks(std::span<const uint8_t> cutMap, std::span<const uint8_t> filledMap,
                         std::span<uint8_t> mask, const TJigHeader& header,
                         std::span<const std::unique_ptr<TFormPiece>> pieces, int32_t threads)
{
    const TProgressScope progress;
    TBusyCursor busy(false);
    const size_t mapBytes = size_t(header.BoardWidth) * size_t(header.BoardHeight);
    const int32_t cols = header.Cols;
    const int32_t count = std::min<int32_t>(header.PieceCount, int32_t(pieces.size()));
    if (cols < 1 || cutMap.size() < mapBytes || filledMap.size() < mapBytes)
        return;
    const size_t setBytes = size_t(header.SheetWidth / 8) * header.SheetHeight;
    TMaskSets sets(header, mask, setBytes);
    // A row of the grid at a time, board row by board row across its pieces:
    // the map row is read once and the sheet rows written side by side.
    const auto writeGridRow = [&](size_t, size_t gridRow) {
        const size_t first = gridRow * size_t(cols);
        const size_t last = std::min(first + size_t(cols), size_t(count));
        int32_t top = std::numeric_limits<int32_t>::max();
        int32_t bottom = std::numeric_limits<int32_t>::min();
        for (size_t i = first; i < last; ++i) {
            const auto [from, to] = sets.Rows(*pieces[i]);
            top = std::min(top, from);
            bottom = std::max(bottom, to);
        }
        for (int32_t y = top; y < bottom; ++y) {
            for (size_t i = first; i < last; ++i) {
                const TFormPiece& piece = *pieces[i];
                if (const auto [from, to] = sets.Rows(piece); y < from || y >= to)
                    continue;
                const uint8_t label = cellLabel(int32_t(i), cols);
                sets.WriteRow(piece, cutMap, y, label, 0);
                sets.WriteRow(piece, filledMap, y, label, setBytes);
            }
        }
    };
    const size_t gridRows = (size_t(count) + size_t(cols) - 1) / size_t(cols);
    const auto report = [&](size_t done) {
        const auto masked = int32_t(std::min(done * size_t(cols), size_t(count)));
        ShowProgress(header.PieceCount + 2 * masked, 3 * header.PieceCount, extractingCaption);
    };
    // Pieces in cells of their own write bytes of their own, so the rows of
    // the grid share out over the cores with the same result.
    const size_t rowThreads = masksApart(header, pieces.first(size_t(count)))
                                  ? WorkThreadCount(threads, gridRows, minGridRowsPerMaskThread)
                                  : 1;
    ForEachItem(gridRows, rowThreads, writeGridRow, report);
}

// ---------------------------------------------------------------------------
// The sheet

// O(sheet area), every pixel written once and cell by cell, so that each
// cell is copied, blanked around its piece and given its alpha while it is
// in the cache; the buffer is not cleared first. Then the wood sides.
void TPieces::DrawSheet(std::span<const uint8_t> mask)
{
    const TProgressScope progress;
    TBusyCursor busy(false);
    const TMakingScope making(*this);
    const TJigHeader& header = JigHeader;
    const int32_t cols = header.Cols;
    PieceSheet->SetSize(header.SheetWidth, header.SheetHeight);
    for (auto& work : CellBuffer)
        work->SetSize(header.CellWidth, header.CellHeight);
    const int32_t cellW = header.CellWidth;
    const int32_t cellH = header.CellHeight;
    if (cols < 1 || cellW < 1 || cellH < 1) {
        PieceSheet->Clear();
        return;
    }
    QImage converted;
    const TSourceRows picture = sourceRowsOf(Picture, converted);
    const auto count = int32_t(Pieces.size());
    for (int32_t i = 0; i < count; ++i) {
        TFormPiece& piece = *Pieces[size_t(i)];
        piece.SheetX = i % cols * cellW;
        piece.SheetY = i / cols * cellH;
        piece.ForgetDrawing();
    }
    TMyBitmap& sheet = *PieceSheet;
    if (sheet.Data() == nullptr)
        return;
    const TSheetMask sheetMask{mask, size_t(header.SheetWidth), (size_t(sheet.Width) + 7) / 8};
    const TRect whole = sheet.GetClientRect();
    // Cells cover the sheet; those right of the grid or past the last piece
    // have no piece. Rows of cells are drawn on all cores.
    const int32_t cellCols = (sheet.Width + cellW - 1) / cellW;
    const int32_t cellRows = (sheet.Height + cellH - 1) / cellH;
    const auto drawCellRow = [&](size_t /*worker*/, size_t row) {
        const auto cy = int32_t(row);
        for (int32_t cx = 0; cx < cellCols; ++cx) {
            const int32_t index = cy * cols + cx;
            const bool hasPiece = cx < cols && index < count;
            const TRect cell = IntersectRect(Bounds(cx * cellW, cy * cellH, cellW, cellH), whole);
            drawCell(hasPiece ? Pieces[size_t(index)].get() : nullptr, picture, sheet, cell, sheetMask);
        }
    };
    // The progress of the pieces drawn so far, one by one, as rows of cells finish.
    int32_t reported = 0;
    const auto report = [&](size_t rowsDone) {
        for (const int32_t drawn = std::min(int32_t(rowsDone) * cols, count); reported < drawn; ++reported)
            ShowProgress(reported, count - 1, drawingCaption);
    };
    ForEachItem(size_t(cellRows), WorkThreadCount(ShapeThreads, size_t(cellRows), minCellRowsPerThread),
                drawCellRow, report);
    report(size_t(cellRows));
    BuildShadows(mask);
}

void TPieces::BuildShadows(std::span<const uint8_t> /*mask*/)
{
    const TJigHeader& header = JigHeader;
    if (!JigConfig.IsWoodOutline()) {
        for (auto& piece : Pieces)
            TSpriteData().swap(piece->ShadowSprite);
        return;
    }
    std::vector<uint8_t> buffer(size_t(ShadowDepth + header.CellHeight) * header.CellWidth, 0);
    for (auto& piece : Pieces) {
        piece->BuildShadow(ShadowDepth, buffer);
        const size_t used = std::min(buffer.size(), size_t(ShadowDepth + piece->Height) * header.CellWidth);
        std::fill_n(buffer.begin(), used, uint8_t{0});
    }
}

// The band of wood below each column of the piece: depth texture rows under
// its lowest opaque pixel and one row over it, for the anti-aliased edge.
// Rows are walked top to bottom with one counter per column; the texture row
// advances with every row and its column follows the sheet column. Without a
// wood texture the piece has no side.
void TFormPiece::BuildShadow(int32_t depth, std::span<uint8_t> buffer)
{
    TSpriteData().swap(ShadowSprite);
    const TMyBitmap* texture = EdgeTexture.get();
    const int32_t stride = JigHeader.CellWidth;
    const int32_t rows = Height + depth;
    if (!texture || texture->PixelFormat != pf8bit || texture->Width <= 0 || texture->Height <= 0 ||
        !texture->Data() || !PieceSprite || !PieceSheet || Width <= 0 || Width > stride || depth < 0 ||
        buffer.size() < size_t(rows) * size_t(stride))
        return;
    const int32_t th = texture->Height;
    // Columns of the piece that lie on the sheet, and their texture columns.
    const int32_t onSheet = SheetX < 0 ? 0 : std::clamp(PieceSheet->Width - SheetX, 0, Width);
    std::vector<int32_t> woodColumn(static_cast<size_t>(Width));
    for (int32_t x = 0; x < Width; ++x)
        woodColumn[size_t(x)] = std::max(SheetX + x, 0) % texture->Width;
    std::vector<int32_t> count(static_cast<size_t>(Width), 0);
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* wood = texture->ScanLine(y % th);
        const uint32_t* sheetRow = nullptr;
        if (y < Height && SheetY + y >= 0 && SheetY + y < PieceSheet->Height)
            sheetRow = row32(*PieceSheet, SheetY + y) + SheetX;
        uint8_t* out = buffer.data() + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < Width; ++x) {
            int32_t& c = count[size_t(x)];
            if (sheetRow && x < onSheet && (sheetRow[x] & alphaMask) != 0) {
                c = depth;
                continue;
            }
            if (c == 0)
                continue;
            const uint8_t value = wood[woodColumn[size_t(x)]];
            if (c == depth && y > 0)
                out[x - stride] = value;
            out[x] = value;
            --c;
        }
    }
    const int32_t size = std::max(int32_t(stride) * JigHeader.CellHeight, minSpriteBufferBytes);
    PieceSprite->Compress(size, Width, rows, stride, buffer, ShadowSprite);
}

// ---------------------------------------------------------------------------
// The colour chain

namespace {

// Each step takes the nearest remaining piece, scanning from two links on and
// stopping at the first whose distance is within the threshold t, which
// grows whenever a step finds none that close: far fewer than n^2 distance
// tests on pictures of many similar pieces, O(n^2) at worst.
void sortColours(std::span<const std::unique_ptr<TFormPiece>> pieces, const TSourceRows& picture)
{
    const TProgressScope progress;
    TBusyCursor busy(true);
    const auto count = int32_t(pieces.size());
    if (count == 0 || picture.empty())
        return;
    std::vector<TColour> colour(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const TColour c = averageColour(*pieces[size_t(i)], picture);
        colour[size_t(i)] = c;
        pieces[size_t(i)]->ColourOrder = uint32_t(c.B2 + 256 * c.B1 + 65536 * c.B0);
    }
    std::vector<int32_t> next(static_cast<size_t>(count));
    std::vector<int32_t> prev(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        next[size_t(i)] = (i + 1) % count;
        prev[size_t(i)] = (i + count - 1) % count;
    }
    int32_t cur = 0;
    int32_t threshold = 0;
    for (int32_t order = 0;; ++order) {
        pieces[size_t(cur)]->ColourOrder = uint32_t(order);
        const int32_t oldNext = next[size_t(cur)];
        if (oldNext == cur)
            break;
        next[size_t(prev[size_t(cur)])] = oldNext;
        prev[size_t(oldNext)] = prev[size_t(cur)];
        const TColour& from = colour[size_t(cur)];
        int32_t best = std::numeric_limits<int32_t>::max();
        int32_t bestPiece = oldNext;
        int32_t candidate = next[size_t(oldNext)];
        for (int32_t seen = 0; seen < count - order - 1; ++seen) {
            const int32_t d = colourDistance(from, colour[size_t(candidate)]);
            if (d < best) {
                best = d;
                bestPiece = candidate;
                if (d <= threshold)
                    break;
            }
            candidate = next[size_t(candidate)];
        }
        if (best > threshold)
            ++threshold;
        cur = bestPiece;
        // The pieces ordered so far, plus one.
        ShowProgress(order + 2, count, sortingCaption);
    }
}

} // namespace

void TPieces::SortColours(const TMyBitmap& picture)
{
    sortColours(Pieces, sourceRowsOf(picture));
}

void TPieces::SortColours(const QImage& picture)
{
    QImage converted;
    sortColours(Pieces, sourceRowsOf(picture, converted));
}

// ---------------------------------------------------------------------------
// Undo records

int64_t TPieces::PieceStatesSize() const
{
    return int64_t(Pieces.size()) * int64_t(sizeof(TPieceUndoRec));
}

bool TPieces::SavePieceStates(QIODevice& stream) const
{
    std::vector<TPieceUndoRec> records(Pieces.size());
    for (size_t i = 0; i < Pieces.size(); ++i) {
        const TFormPiece& piece = *Pieces[i];
        TPieceUndoRec& r = records[i];
        r.Index = piece.Index;
        r.StoredX = DoubleToReal48(piece.StoredX);
        r.StoredY = DoubleToReal48(piece.StoredY);
        r.ChunkId = piece.ChunkId;
        r.Box = static_cast<uint16_t>(piece.Box);
        r.RandomKey = piece.RandomKey;
        r.Angle = piece.Angle;
        r.Joined = piece.Joined;
        r.Enclosed = piece.Enclosed;
        r.Dropped = piece.Dropped;
    }
    const auto bytes = qint64(records.size() * sizeof(TPieceUndoRec));
    return stream.write(reinterpret_cast<const char*>(records.data()), bytes) == bytes;
}

// The whole section is read and checked before any piece changes. A stored
// angle is not applied at once: the pending turns bring the image to it.
bool TPieces::LoadPieceStates(QIODevice& stream)
{
    std::vector<TPieceUndoRec> records(Pieces.size());
    const auto bytes = qint64(records.size() * sizeof(TPieceUndoRec));
    if (stream.read(reinterpret_cast<char*>(records.data()), bytes) != bytes)
        return false;
    if (std::any_of(records.begin(), records.end(),
                    [](const TPieceUndoRec& r) { return !AngleFromByte(r.Angle); }))
        return false;
    for (size_t i = 0; i < Pieces.size(); ++i) {
        TFormPiece& piece = *Pieces[i];
        const TPieceUndoRec& r = records[i];
        piece.Box = r.Box;
        piece.StoredX = Real48ToDouble(r.StoredX);
        piece.StoredY = Real48ToDouble(r.StoredY);
        piece.ChunkId = r.ChunkId;
        piece.RandomKey = r.RandomKey;
        piece.Joined = r.Joined != 0;
        piece.Enclosed = r.Enclosed != 0;
        piece.Dropped = r.Dropped != 0;
        piece.PendingTurns = static_cast<uint8_t>((r.Angle + 4 - piece.Angle) % 4);
    }
    return true;
}

void TPieces::ListPendingTurns(TPieceList& list) const
{
    for (const auto& piece : Pieces) {
        if (piece->PendingTurns != 0)
            list.push_back(piece.get());
    }
}

// ---------------------------------------------------------------------------
// Export

bool TPieces::ExportPiecePng(const TFormPiece& piece)
{
    if (!PieceSheet || piece.Width <= 0 || piece.Height <= 0)
        return false;
    TMyBitmap raster;
    raster.SetSize(piece.Width, piece.Height);
    raster.Clear();
    raster.Blit(raster.GetClientRect(), *PieceSheet,
                Bounds(piece.SheetX, piece.SheetY, piece.Width, piece.Height), bmCopy);
    if (PieceSprite) {
        PieceSprite->Draw(smShading, piece.ShadeSprite, raster, 0, 0, piece.Width, piece.Height);
        PieceSprite->Draw(smAlpha, piece.CoverSprite, raster, 0, 0, piece.Width, piece.Height);
    }
    if (!raster.Data())
        return false;
    const QImage image(raster.Data(), raster.Width, raster.Height, raster.Width * pixelBytes,
                       QImage::Format_ARGB32);
    const QString folder = UserDataFolder();
    if (!SaveImageFile(image, folder + exportFileName, "PNG"))
        return false;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    return true;
}

void TPieces::ClearBitmap(TMyBitmap& raster, const TRect& /*rect*/)
{
    raster.Clear();
}
