#pragma once

#include "core/MyBitmaps.h"
#include "engine/PieceIndex.h"
#include "engine/Sprites.h"

#include <QImage>

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QIODevice;
struct TJigHeader;

// A piece's orientation in clockwise quarter turns from upright.
enum TAngle : uint8_t {
    North = 0,
    East = 1,
    South = 2,
    West = 3,
};

// The angle of a byte read from a file or snapshot; none outside 0..3.
std::optional<TAngle> AngleFromByte(uint8_t value);

// Edge classes of TFormPiece::EdgeClass.
enum TEdgeClass : uint8_t {
    ecCorner = 0,
    ecTop = 1,
    ecRight = 2,
    ecBottom = 3,
    ecLeft = 4,
    ecFun = 5,
    ecInterior = 6,
};

// One piece of the jigsaw in hand. Sides are numbered 0 top, 1 right,
// 2 bottom, 3 left in the piece's own upright frame.
// The fields a redraw reads of every piece it meets come first, in the
// object's first cache line.
class alignas(64) TFormPiece {
public:
    int32_t X = 0; // top-left on the board, in board pixels
    int32_t Y = 0;
    // Current image size: the upright size for North/South, swapped for East/West.
    int32_t Width = 0;
    int32_t Height = 0;
    bool Hidden = false;     // not drawn (while dragged)
    bool Joined = false;     // joined to at least one other piece
    uint8_t JoinedSides = 0; // bit s: the neighbour on side s is in the same chunk
    // Its picture with the shading inside its mask already applied, with
    // its edge coverage and the shading left for the pixels outside the
    // mask (which shade what lies under the piece), row by row.
    mutable TPieceDrawing::TPointer Drawing;
    int32_t SheetX = 0; // top-left of the piece's cell in PieceSheet
    int32_t SheetY = 0;
    int32_t Box = 0;   // TrayNo of the tray the piece lies in; 0 = the board
    int32_t Index = 0; // grid index, col + row x Cols
    // Top-left in the board-size picture; also the home offset on the ghost picture.
    int32_t SourceX = 0;
    int32_t SourceY = 0;
    // Position independent of the board size (StorePosition).
    double StoredX = 0;
    double StoredY = 0;
    uint32_t ChunkId = 0;
    uint32_t ColourOrder = 0; // place in the colour chain
    uint16_t RandomKey = 0;   // random sort key, 0..65534
    TAngle Angle = North;     // orientation already applied to the image
    uint8_t PendingTurns = 0; // quarter turns decided but not yet applied
    bool Enclosed = false;    // every existing grid neighbour is in the same chunk
    bool Dropped = false;     // dropped on the board by the player
    bool BandMark = false;    // marked by the rubber band
    bool AtHome = false;      // lies on its place on the ghost picture
    uint8_t EdgeClass = ecCorner;
    uint8_t SideShape = 0;    // side-shape class 0..15
    uint16_t Template = 0;    // fun-piece outline template, 0 = none
    TSpriteData ShadeSprite;  // coded shading map of the outline
    TSpriteData CoverSprite;  // coded coverage map of the outline
    TSpriteData ShadowSprite; // coded wood side (Wood outline mode only)
    // What drawing keeps of the piece as it lies, made from its image in
    // PieceSheet and its sprites when first needed; ForgetDrawing empties it
    // whenever either changes.
    // Per row, the longest run of pixels its drawing sets whatever lay under
    // them: inside its mask and off its blended edge.
    mutable std::vector<TRowSpan> SolidRows;
    void ForgetDrawing()
    {
        SolidRows.clear();
        Drawing.reset();
    }

    TRect BoardRect() const { return Bounds(X, Y, Width, Height); }
    // SourceX, SourceY, Width, Height as the four members of one record, unconverted.
    TRect GetShape() const { return {SourceX, SourceY, Width, Height}; }
    void SetShape(int32_t x, int32_t y, int32_t w, int32_t h);
    TPoint SourceOrigin() const { return {SourceX, SourceY}; }
    // Where this piece lies beside `other` in the picture, for other's angle.
    TPoint PositionNextTo(const TFormPiece& other) const;
    void MoveNextTo(const TFormPiece& other);
    bool IsPlaced() const { return Joined || Dropped; }
    bool IsEdgePiece() const { return EdgeClass < ecFun; }
    bool IsFunPiece() const { return EdgeClass == ecFun; }
    void SetBox(int32_t box) { Box = box; }
    void SetDropped(bool on) { Dropped = on; }
    void SetAtHome(bool on) { AtHome = on; }
    void SetPendingTurns(uint8_t turns) { PendingTurns = turns; }
    void SetTemplate(uint16_t number) { Template = number; }
    void SetSideJoined(int32_t side, bool on);
    // True where the piece's image in PieceSheet is not transparent.
    bool ContainsPoint(int32_t x, int32_t y) const;
    void SetPosition(int32_t x, int32_t y, const TRect& area);
    void OffsetBy(int32_t dx, int32_t dy);
    void StorePosition(const TRect& area);
    void PlaceFromStored(const TRect& area);
    // (gx, gy) is the ghost picture's top-left.
    void CheckHome(int32_t gx, int32_t gy);
    // SideShape from the knob values of the four sides (top, right, bottom, left).
    void SetSideShapes(int32_t top, int32_t right, int32_t bottom, int32_t left);
    void RotateSideShapes(int32_t turns);

    // --- Piece sheet (PieceSheet.cpp) ---
    // The wood side below the piece's image in PieceSheet into ShadowSprite;
    // buffer: zeroed, (Height + depth) rows of CellWidth bytes.
    void BuildShadow(int32_t depth, std::span<uint8_t> buffer);
};

// A list of pieces that does not own them (the pieces live in TPieces::Pieces).
using TPieceList = std::vector<TFormPiece*>;

// A grid neighbour with its snap rectangle; no piece at the grid's border.
struct TNeighbourSnap {
    TFormPiece* Piece = nullptr;
    TRect Rect{};
};

// Sort orders of SortPieceList.
enum TPieceSortMode : int32_t {
    psChunk = 0,       // ChunkId, then Index
    psShape = 1,       // edge class, side shape or template, board position
    psColour = 2,      // ColourOrder
    psShapeColour = 3, // edge class, side shape or template, ColourOrder
    psRandom = 4,      // RandomKey as a signed 16-bit value
};

// Sorts the list in one of the five orders (unstable); nothing for another mode.
void SortPieceList(std::span<TFormPiece*> list, int32_t mode);

// Created by TPieces' constructor, freed by its destructor. EdgeTexture is the
// 8-bit wood texture of the piece sides; its palette is PieceSprite's palette.
extern std::unique_ptr<TSprite> PieceSprite;
extern std::unique_ptr<TMyBitmap> EdgeTexture;
// Every piece image in a grid of cells; created and freed by the board object.
extern std::unique_ptr<TMyBitmap> PieceSheet;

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
    // The picture at board size (Format_ARGB32), held once: the sheet and the
    // colour order read its rows in place.
    QImage Picture;
    // Two work buffers of one sheet cell.
    std::unique_ptr<TMyBitmap> CellBuffer[2];

    // A new list of JigHeader.PieceCount pieces with grid indices 0, 1, ... in list order.
    void CreatePieceList();
    // Every piece in grid-index order, as a list that does not own them.
    TPieceList AllPieces() const;
    // Frees every piece with its sprite buffers, then the list.
    void FreePieces();

    // Set when the solved count reaches the piece count.
    bool AllJoined = false;
    // Depth of the wood side below a piece, in pixels.
    int32_t ShadowDepth = 0;
    // Threads that render piece shapes and draw the sheet at once; 0 means
    // one per core. Any number gives the same result.
    int32_t ShapeThreads = 0;
    // Opening makes the drawing of every piece in sight before the first
    // paint, on all cores; off, the first paint makes it piece by piece (the
    // same bits either way).
    bool DrawingAhead = true;

    // True while the pieces are shaped, drawn into the sheet or turned with
    // progress shown. Showing progress repaints the window, and a board
    // redraw then would read pieces half made, some of them by other cores.
    bool MakingPieces() const { return MakingDepth > 0; }
    // Marks the pieces as being made for its lifetime.
    class TMakingScope {
    public:
        explicit TMakingScope(TPieces& pieces) : Owner(pieces) { ++Owner.MakingDepth; }
        ~TMakingScope() { --Owner.MakingDepth; }
        TMakingScope(const TMakingScope&) = delete;
        TMakingScope& operator=(const TMakingScope&) = delete;

    private:
        TPieces& Owner;
    };

    // The piece model. Lists are lists of pieces; rectangles are board rectangles.
    TFormPiece* Neighbour(const TFormPiece& piece, int32_t side) const;
    // The four neighbours of the piece with that grid index and their snap
    // rectangles; updates the piece's Enclosed.
    void NeighbourSnapRects(int32_t index, std::array<TNeighbourSnap, 4>& snaps);
    // A neighbour in another chunk, preferring the side facing the point.
    TFormPiece* NeighbourTowards(const TFormPiece& piece, TPoint point) const;
    // Joins a's chunk with b; dirty collects every changed board rectangle.
    void JoinPieces(TFormPiece& a, TFormPiece& b, TRect& dirty);
    void DetachPiece(TFormPiece& piece);
    // New consecutive chunk ids for a list sorted by chunk.
    void RenumberChunks(std::span<TFormPiece* const> list);
    void LockChunkAtHome(const TFormPiece& piece);
    int32_t ChunkSize(const TFormPiece& piece) const;
    void UpdateJoinedSides(TFormPiece& piece);
    void UpdateAllJoinedSides();
    void ClassifyEdges(std::span<TFormPiece* const> list);
    void RandomRotate(std::span<TFormPiece* const> list, bool newGame);
    void ScatterPieces(std::span<TFormPiece* const> list, const TRect& area);
    // Re-assembles each chunk of a chunk-sorted list and keeps it in the area.
    void AlignChunks(std::span<TFormPiece* const> list, const TRect& area, bool fromStored);
    TFormPiece* FindPieceInRect(std::span<TFormPiece* const> list, const TRect& area) const;
    // Move r back into bounds; true when moved.
    bool KeepInRect(TRect& r, const TRect& bounds) const;
    bool ClampToDesk(TRect& r) const;
    void StorePositions(std::span<TFormPiece* const> list, const TRect& area);
    void PlaceHomePieces(std::span<TFormPiece* const> list, int32_t gx, int32_t gy, const TRect& area);
    // First piece in grid order whose picture rectangle holds the point.
    TFormPiece* PieceAtSource(int32_t x, int32_t y) const;
    // Codes the shading and coverage maps (w x h, rows stride bytes apart) of
    // the piece with that grid index into its ShadeSprite and CoverSprite.
    void StoreShapeSprites(int32_t index, int32_t w, int32_t h, int32_t stride,
                           std::span<const uint8_t> shading, std::span<const uint8_t> coverage);
    // The piece with that grid index; none outside the list.
    TFormPiece* PieceByIndex(int64_t index) const;

    // --- Piece sheet (PieceSheet.cpp) ---
    // Fills each cell of a working copy of the cut map from its seed point
    // (one per cell) and sets each piece's rectangle (one piece per grid
    // cell, in grid-index order), the header's cell and sheet sizes; returns
    // the byte size of one mask set. Any number of threads gives the same.
    static int32_t ExtractPieces(std::span<uint8_t> map, TJigHeader& header,
                                 std::span<const std::unique_ptr<TFormPiece>> pieces,
                                 std::span<const TPoint> seeds, int32_t threads);
    // Clears the pieces' bits in the two mask sets of a buffer that starts
    // with every bit set: from the cut map, then from the filled copy.
    void BuildMasks(std::span<const uint8_t> cutMap, std::span<const uint8_t> filledMap,
                    std::span<uint8_t> mask);
    static void BuildMasks(std::span<const uint8_t> cutMap, std::span<const uint8_t> filledMap,
                           std::span<uint8_t> mask, const TJigHeader& header,
                           std::span<const std::unique_ptr<TFormPiece>> pieces, int32_t threads);
    // Copies every piece's picture (from Picture), turned to its angle, into
    // its cell of PieceSheet; its alpha from the 1-bit mask; the wood sides.
    void DrawSheet(std::span<const uint8_t> mask);
    // The wood side of every piece in the Wood outline mode, else none.
    void BuildShadows(std::span<const uint8_t> mask);
    // Average colour of each piece, then the colour chain into ColourOrder.
    void SortColours(const TMyBitmap& picture);
    void SortColours(const QImage& picture);
    // The undo snapshot's section of piece states (TPieceUndoRec, grid order).
    int64_t PieceStatesSize() const;
    bool SavePieceStates(QIODevice& stream) const;
    // False, with nothing changed, when the section is short or bad.
    bool LoadPieceStates(QIODevice& stream);
    void ListPendingTurns(std::vector<TFormPiece*>& list) const;
    // Writes the piece with its outline as "piece.png" in the data folder and
    // shows the folder; false when it cannot be written.
    bool ExportPiecePng(const TFormPiece& piece);
    // Zero-fills the whole raster; the rectangle is not used.
    static void ClearBitmap(TMyBitmap& raster, const TRect& rect);
    // --- end of piece sheet ---

    // --- Piece drawing and turning (PieceDraw.cpp) ---
    // The two cell buffers: what lies under a piece while it is drawn, and a turned image.
    TMyBitmap& WorkBitmap() { return *CellBuffer[0]; }
    TMyBitmap& TurnBitmap() { return *CellBuffer[1]; }
    // Draws a list sorted by chunk onto target by the target's IDMapState
    // (0 pictures, 1 chunk ids into its identity map, 2 the back buffer where
    // the map holds the chunk); with a clip, only inside it. In the Wood
    // outline mode each chunk's wood sides go under its pieces.
    // O(list) clip tests + the pixels drawn.
    void DrawPieceList(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip) const;
    // The same, visiting only the pieces the list's index finds near the
    // clip: O(pieces near the clip) + the pixels drawn.
    void DrawPieceList(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip,
                       TPieceIndex& index) const;
    void DrawPiece(const TFormPiece& piece, TMyBitmap& target, const TRect* clip) const;
    // The part of each board row from Top on to draw of a piece; none given
    // draws every row whole.
    struct TPieceRows {
        std::span<const TRowSpan> Rows;
        int32_t Top = 0;
    };
    void DrawPiece(const TFormPiece& piece, TMyBitmap& target, const TRect* clip,
                   const TPieceRows& rows) const;
    // DrawPieceList's pictures outside the Wood mode, drawing only what the
    // solid middles of the pieces above leave in sight.
    void DrawUncovered(std::span<TFormPiece* const> list, TMyBitmap& target, const TRect* clip) const;
    // A piece of a list with the part of each row of its clipped rectangle
    // that the pieces above it leave in sight.
    struct TUncoveredPiece {
        const TFormPiece* Piece = nullptr;
        size_t FirstRow = 0; // into the list's rows
        int32_t Top = 0;     // the board row of its first row
        int32_t Height = 0;
    };
    // The pieces of a list sorted by chunk that the solid middles of the
    // pieces above leave in sight in the area, from the top piece down, with
    // their rows in sight one after another in rows.
    void FindUncovered(std::span<TFormPiece* const> list, const TRect& area,
                       std::vector<TUncoveredPiece>& pieces, std::vector<TRowSpan>& rows) const;
    // What the first drawing of the piece on the board makes and keeps (its
    // solid rows and shaded picture), made ahead; safe on several threads at
    // once for different pieces.
    void MakePieceDrawing(const TFormPiece& piece) const;
    // Whether so much of the piece is in sight (rows: the part of each row in
    // sight) that its drawing is kept: a piece showing a sliver under others
    // is drawn in steps instead, without a block of memory that its few
    // pixels would not repay.
    static bool WorthADrawing(const TFormPiece& piece, std::span<const TRowSpan> rows);
    // The share of a piece's rectangle in sight from which its drawing is
    // kept, in quarters.
    static constexpr int64_t drawingSightQuarters = 3;
    // Only the piece's solid rows, as MakePieceDrawing makes them.
    void MakePieceSolidRows(const TFormPiece& piece) const;
    // MakePieceDrawing, on all cores, for the pieces of a list sorted by
    // chunk that drawing it in the area would draw: a piece wholly under
    // the solid middles of others gets its drawing when it comes into sight.
    // O(rows of the pieces in the area + pixels of the pieces in sight).
    void MakeDrawingsInSight(std::span<TFormPiece* const> list, const TRect& area) const;
    // The piece's wood side, unless the piece is hidden.
    void DrawShadow(const TFormPiece& piece, TMyBitmap& target, const TRect* clip) const;
    // The pieces' shapes become target's alpha at their board rectangles.
    static void CopyPieceImages(std::span<TFormPiece* const> list, TMyBitmap& target);
    static void HidePieces(std::span<TFormPiece* const> list, bool on);
    static void MarkDropped(std::span<TFormPiece* const> list, bool on);
    static void OffsetPieces(std::span<TFormPiece* const> list, int32_t dx, int32_t dy);
    // Turns each piece's image in PieceSheet by its pending turns plus extra
    // quarter turns; the callers remake the outline sprites afterwards.
    void ApplyTurns(std::span<TFormPiece* const> list, int32_t extra, bool progress, bool hourglass);
    // woodBuffer: zeroed, (ShadowDepth + CellWidth) x CellWidth bytes in the Wood outline mode.
    void ApplyPieceTurns(TFormPiece& piece, int32_t extra, std::span<uint8_t> woodBuffer);
    // --- end of piece drawing ---

private:
    int32_t MakingDepth = 0;
    // The Wood mode's drawing of DrawPieceList: each run of one chunk's
    // pieces, wood sides first. `at` lists the positions in list to draw; a
    // null span, every position.
    void DrawWoodRuns(std::span<TFormPiece* const> list, std::span<const uint32_t> at, TMyBitmap& target,
                      const TRect* clip, const TRect* select) const;
};
