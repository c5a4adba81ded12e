#pragma once

#include "core/Geometry.h"
#include "engine/Bezier.h"
#include "engine/CustPiece.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

struct TJigHeader;
class TFormPiece;

// Piece styles of a cut and of each of its edges; a mixture picks one of the
// first five per cell. 0 draws the older classic edge of the size sample.
inline constexpr int32_t styleLegacy = 0;
inline constexpr int32_t styleClassic = 1;
inline constexpr int32_t styleBlip = 2;
inline constexpr int32_t styleSquare = 3;
inline constexpr int32_t styleStar = 4;
inline constexpr int32_t styleRound = 5;
inline constexpr int32_t styleMixture = 6;

// One corner of the cut grid (34 bytes, packed): the styles and templates of
// the edges that end at it (along x from the corner to its left, along y from
// the corner above) and the knob values of the cell whose bottom-right corner
// it is.
#pragma pack(push, 1)
struct TCornerRec {
    uint8_t StyleX = 0;
    uint8_t StyleY = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    int16_t K[12] = {};
    uint16_t TemplateX = 0;
    uint16_t TemplateY = 0;
};
#pragma pack(pop)
static_assert(sizeof(TCornerRec) == 34, "a corner record is 34 bytes");

// The cut of a board: the cut map a draw-mode cut paints and the corner grid
// a record-mode cut fills, with the working state of one cut. The board in
// play is one; a cut away from the game's thread makes one of its own, with
// its own copy of the outline templates.
class TCutBoard {
public:
    TCutBoard() = default;
    virtual ~TCutBoard();
    TCutBoard(const TCutBoard&) = delete;
    TCutBoard& operator=(const TCutBoard&) = delete;

    // Knob values: K0..K4 shape edges along x (shoulders, knob controls, neck),
    // K5..K9 edges along y, K10 the knob depth along y, K11 along x.
    enum TKnob : int32_t { K0, K1, K2, K3, K4, K5, K6, K7, K8, K9, K10, K11, KnobCount };
    std::array<int32_t, KnobCount> Knobs{};
    // The corner grid, [column][row], Cols + 1 by Rows + 1; column 0 and row 0 are the frame.
    std::vector<std::vector<TCornerRec>> Corners;
    // The corner whose edges a record-mode cut stores.
    TCornerRec* CurrentCorner = nullptr;
    std::unique_ptr<TBezier> Bezier;
    // Style (1..6) and ten times the irregularity of the cut being made.
    int32_t CutStyle = 0;
    int32_t CutIrregularity = 0;
    // The cut map: one byte a board pixel.
    std::vector<uint8_t> CutMap;
    // One flood-fill seed point per cell.
    std::vector<TPoint> SeedPoints;
    // The sides of each outline template, for a board that cuts with a copy
    // of its own; without it the cut reads the game's list.
    using TTemplateSides = std::array<TTemplateSide, TemplateSideCount>;
    std::optional<std::vector<TTemplateSides>> OwnTemplates;

    // The header's grid, irregularity and board size can be cut (a header
    // read from a file may not); record: the header is at four times the board scale.
    static bool CanCutHeader(const TJigHeader& header, bool record);
    // Draw-mode cut of the header's board into a new cut map and seed
    // points, with the generator as it stands; nothing is shown. False when
    // the header is refused (the cut map is then empty).
    bool CutBoardMap(const TJigHeader& header);
    // The cut itself: draw mode paints the cut map, record mode fills the
    // corner grid. Both make the same random draws in the same order. The
    // header given is the one cut (the shape builder passes a copy enlarged
    // four times); the other fields it shares with JigHeader.
    bool CutCurrent(bool record);
    bool CutCurrent(bool record, const TJigHeader& header);
    // Closes single-pixel holes between cut lines, in place.
    void FillCutGaps();
    void FillCutGaps(const TJigHeader& header);
    // The mask sheet of a draw-mode cut into mask and every piece's
    // rectangle (one piece per grid cell), the header's cell and sheet sizes
    // and MaskSize; the cut map is freed. False without a cut map of the board.
    bool MaskSheetFromCut(TJigHeader& header, std::span<const std::unique_ptr<TFormPiece>> pieces,
                          std::vector<uint8_t>& mask, int32_t threads);
    // Sizes the corner grid for the header's grid and sets its frame.
    void ResetCorners();
    void ResetCorners(const TJigHeader& header);
    // Corner (i, j), or nullptr outside the grid.
    TCornerRec* CornerRecordAt(int32_t i, int32_t j);

    void DrawEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo,
                  uint8_t side, bool record);
    // The drawing of one style: 1 classic, 2 blip, 3 square, 4 star, 5 round; any other draws nothing.
    void DrawStyleEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawClassicEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawBlipEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawSquareEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawStarEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawRoundEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    void DrawTemplateEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo, uint8_t side);
    void DrawLegacyEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);

protected:
    // The status line's caption while the cut or the piece shapes are made.
    static inline const QString GeneratingCaption = QStringLiteral("Generating: ");
    // The cut takes the header's style as it is (in play), rather than
    // within the six styles.
    virtual bool CutsStyleAsGiven() const { return true; }
    // A record-mode cut gives the piece of that cell its template number.
    virtual void CellTemplate(size_t /*cell*/, uint16_t /*templateNo*/) {}

private:
    int32_t TemplateCount() const;
    const TTemplateSide& TemplateSide(int32_t templateNo, int32_t side) const;
    void DrawClassicCurves(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool alongY, int32_t a, int32_t b,
                           bool shoulders);
    void PlaceFunPieces(const TJigHeader& header);
    void SwapFunPiece(const TJigHeader& header, int32_t i, int32_t j, bool border);
    int32_t JitterDivisor(const TJigHeader& header, int32_t i, int32_t j) const;
    int32_t Jitter(int32_t r) const;
    void DrawInnerEdge(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t side);
    uint16_t& FunAt(int32_t i, int32_t j);
    uint16_t FunAt(int32_t i, int32_t j) const;

    // Working data of one cut: the fun grid (template numbers, Cols + 1 by
    // Rows + 1), the cell in hand and the mode.
    std::vector<uint16_t> FunGrid;
    int32_t FunGridRows = 0;
    int32_t CutCol = 0;
    int32_t CutRow = 0;
    bool CutRecord = false;
};
