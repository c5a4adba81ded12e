#pragma once

#include "engine/JigHeader.h"
#include "engine/Piece.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

class TBoxes;

// Kinds of framed boxes on the board.
enum TBoxKind : uint8_t {
    bkTray = 0,       // a tray, or the board itself (tray 0)
    bkJigsaw = 1,     // a library thumbnail
    bkFolderIcon = 2, // a library folder icon
    bkFolder = 3,     // a library folder window
    bkCtrlPanel = 4,  // the opening screen's control panel
};

// The cursor shown over a box edge.
enum TBoxCursor : uint8_t {
    bcArrow = 0,
    bcSizeNS = 1,  // top or bottom edge
    bcSizeWE = 2,  // left or right edge
    bcSizeAll = 3, // a corner
};

// Bits of TCropBox::ResizeEdges.
inline constexpr uint32_t edgeBottom = 1;
inline constexpr uint32_t edgeTop = 2;
inline constexpr uint32_t edgeRight = 4;
inline constexpr uint32_t edgeLeft = 8;

// Close button states of TBox::CloseState.
inline constexpr int32_t closeNormal = 0;
inline constexpr int32_t closeHot = 2;
inline constexpr int32_t closePressed = 3;

// Frame of a box that is not the board.
inline constexpr int32_t boxSidePixels = 8;
inline constexpr int32_t boxTitlePixels = 24;
inline constexpr int32_t boxBottomPixels = 8;
inline constexpr int32_t boxMinWidthPixels = 100;
inline constexpr int32_t boxMinHeightPixels = 75;
// Size of a new tray.
inline constexpr int32_t trayWidthPixels = 200;
inline constexpr int32_t trayHeightPixels = 150;
// The longest tray name kept, in characters.
inline constexpr int32_t trayNameMaxChars = 128;

// Which mouse button pressed a tray's button.
enum TBoxMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// An operation that only library boxes carry out was called on a tray.
class EAbstractBoxCall : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The resizable rectangle: the crop rectangle of create mode, and the base of
// every box. Edge zones and resizing work in board coordinates.
class TCropBox {
public:
    int32_t Left = 0;
    int32_t Top = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint32_t ResizeEdges = 0; // edgeBottom | edgeTop | edgeRight | edgeLeft under the pointer

    TRect BoundsRect() const { return Bounds(Left, Top, Width, Height); }
    // Stores Left, Top and the size (held within 0..65535).
    void SetBoundsRect(const TRect& r);
    // Sets ResizeEdges for the point and returns their cursor. The top edge
    // alone counts only within its top 4 pixels, leaving the title bar for moving.
    TBoxCursor EdgeCursor(int32_t x, int32_t y);
    // Starts an edge resize: (x, y) becomes the anchor, the corner opposite
    // the edge moved; the pointer's offset from the moved edge is kept.
    void BeginResize(int32_t& x, int32_t& y, TBoxCursor cursor);
    // The moved corner for a pointer at (x, y): at least 100 x 75 from the
    // anchor, inside bounds when given.
    void TrackResize(int32_t& x, int32_t& y, TBoxCursor cursor, const TRect* bounds) const;
    // Moves the edges in ResizeEdges to (x, y), never below 100 x 75, inside
    // bounds; returns the union of the old and new bounds, to be repainted.
    TRect ApplyResize(int32_t x, int32_t y, const TRect& bounds);
    // r shifted (and if need be cut) into bounds, at least 100 x 75; the box
    // takes it and it is returned.
    TRect FitInto(TRect r, const TRect& bounds);
};

// A framed box: a tray (or the board, tray 0) and the base of the library's
// boxes, which override the virtual operations.
class TBox : public TCropBox {
public:
    // A tray, or the board for trayNo 0; owner is the tray list that keeps it
    // (none for boxes outside it). A tray gets its tray-bar button.
    explicit TBox(int32_t trayNo, TBoxes* owner = nullptr);
    virtual ~TBox();
    TBox(const TBox&) = delete;
    TBox& operator=(const TBox&) = delete;

    int32_t TrayNo = 0;
    int32_t ZOrder = 0;
    bool Hidden = false;
    // The box has a button in the tray bar (TrayButtonName(TrayNo)).
    bool HasButton = false;
    QString Name;
    TPieceList Pieces;
    // Where Pieces lie, for drawing and hit tests of small areas.
    mutable TPieceIndex PieceIndex;
    uint8_t Kind = bkTray;
    uint32_t Colour = 0; // toolkit colour of a tray's background
    bool Open = true;
    int32_t CloseState = closeNormal;
    TBoxes* Owner = nullptr;

    // --- Operations the library's boxes override ---
    virtual TRect ClientRect() const;
    virtual bool IsBoard() const { return TrayNo == 0; }
    virtual void BringToFront();
    virtual bool IsFront() const;
    // Draws the frame: tray background, close button and caption.
    virtual void Draw(TMyBitmap& target, const TRect* clip, int32_t mode);
    // Opens or closes the tray; also its button's click.
    virtual void ToggleOpen();
    // The button's press: a right press makes this the current tray and pops
    // up the tray menu; (x, y) is the press in the button's coordinates.
    virtual void ButtonMouseDown(TBoxMouseButton button, int32_t x, int32_t y);
    // Rubber-band selection of the box's pieces; returns the changed area
    // (empty when nothing changed).
    virtual TRect SelectInRect(TMyBitmap* target, const TRect& band);
    // Library boxes only: a folder window opens or closes, its thumbnail at
    // a point, moving it, its scroll bar under a point.
    virtual void OpenFolder();
    virtual void CloseFolder();
    virtual TBox* NodeAt(int32_t x, int32_t y);
    virtual void MoveBy(int32_t dx, int32_t dy);
    virtual bool OverScrollBar(int32_t x, int32_t y);

    // The button's bounds on the board.
    TRect ButtonRect() const;
    TRect CloseButtonRect() const;
    bool IsOverCloseButton(int32_t x, int32_t y) const;
    TRect CaptionRect() const;
    // "Tray 3: Edges", or "Tray 3" without a name.
    QString Caption() const;
    void SetHidden(bool on) { Hidden = on; }
    int32_t PieceCount() const { return int32_t(Pieces.size()); }
    TFormPiece* GetPiece(int32_t i) const;
    void AddPieces(std::span<TFormPiece* const> list);
    // The topmost piece of the client area under the point, with an opaque
    // pixel there when alphaTest.
    TFormPiece* PieceAt(int32_t x, int32_t y, bool alphaTest) const;
    // Topmost visible pieces under the point: with an opaque pixel, and with
    // the rectangle alone.
    void PiecesAt(int32_t x, int32_t y, TFormPiece*& opaque, TFormPiece*& any) const;
    // The pieces whose rectangles may hold the point, in list order: those
    // the index finds, or every piece where it finds none quicker.
    TPieceList PiecesUnder(int32_t x, int32_t y) const;
    void SortPieces(int32_t mode) { SortPieceList(Pieces, mode); }
    QString GetName() const { return Name; }
    // Keeps the first 128 characters; the button's hint follows.
    void SetName(const QString& s);
    // The button's down state and glyph follow the tray.
    void UpdateButton() const;
    // The frame drawn with its bounds moved by (dx, dy).
    void DrawFrame(TMyBitmap& target, int32_t dx, int32_t dy, uint8_t mode) const;

protected:
    // A box of another kind, without the tray parts (no button, no place in
    // the cascade, no z-order taken).
    explicit TBox(TBoxKind kind);
};

// The opening screen's control panel as a box: no pieces, no button.
class TCtrlBox : public TBox {
public:
    TCtrlBox();
    // Draws the panel at the target's top-left corner, mode as its hot state.
    void Draw(TMyBitmap& target, const TRect* clip, int32_t mode) override;
    // Tray number 0 is not the board here: the panel is no tray.
    bool IsBoard() const override { return false; }
    // The window's painter of the information panel; the engine knows no widgets.
    std::function<void(TMyBitmap& target, int32_t hot)> OnPaint;
};

// Name of the tray bar button of a tray.
QString TrayButtonName(int32_t trayNo);
// By ZOrder, and by TrayNo: -1, 0 or 1.
int32_t CompareBoxZOrder(const TBox& a, const TBox& b);
int32_t CompareBoxNumber(const TBox& a, const TBox& b);

// Keeps at least 50 pixels of r on the desk.
void KeepRectOnDesk(TRect& r, const TRect& desk);

// Preferences that the trays follow, with the dialog's defaults; the
// preferences dialog keeps them up to date.
struct TTrayOptions {
    bool Gradient = true;           // "Gradient color"
    bool MatchBoard = true;         // "Same as main board"
    uint32_t TrayColour = 0xFFFFFF; // "Set default tray color..."
    bool Exploding = true;          // "Exploding"
    int32_t InitialTrays = 1;       // "Initial trays", 0..99
    bool InitialHidden = false;     // "Hidden"
    bool ScaleBoard = true;         // "To size of board"
    bool ScaleTray = false;         // "To size of tray"
    bool BandEnclose = false;       // "Must enclose"
    // "Includes chunks" (else "Omits chunks"): the band takes chunks when
    // this choice equals whether the action key is held.
    bool BandIncludeChunks = true;
};

// Answers to the question asked before a tray holding pieces is deleted.
enum class TTrayDeleteAnswer : uint8_t { Yes, No, Cancel, All };

// Second level of the board object: the trays (box 0 is the board itself),
// the tray bar and the saving of trays.
class TBoxes : public TPieces {
public:
    TBoxes();
    virtual ~TBoxes();

    int32_t VisibleButtons = 0;
    // Item 0 the board, then the trays; sorted by ZOrder between operations.
    std::vector<std::unique_ptr<TBox>> Trays;
    TTrayOptions TrayOptions;

    // The piece list, the tray list with the board box, every piece on the board.
    void InitBoard();
    // Frees every box and the list, then the pieces.
    void FreeTrays();
    // The board box; none before InitBoard.
    TBox* Board() const { return Trays.empty() ? nullptr : Trays.front().get(); }
    // A new tray with the lowest free number, drawn on target when given.
    TBox* AddTray(TMyBitmap* target);
    // Removes and frees the tray; any pieces still in it go to the board first.
    void DeleteTray(TBox* tray);
    void SendTrayToBack(TBox* tray);
    void CloseAllTrays();
    void CloseEmptyTrays();
    // The trays the Trays menu item with this tag acts on, in list order.
    std::vector<TBox*> TraysForCommand(int32_t tag) const;
    // Tags 0..5 (show and hide); the delete tags belong to the board object.
    void TraysMenuCommand(int32_t tag);
    // 0 by ZOrder, 1 by TrayNo; another mode leaves the list.
    void SortTrays(int32_t mode);
    void SortAllPieces(int32_t mode);
    // Front-most open box holding the point, else the board.
    TBox* TrayAt(int32_t x, int32_t y) const;
    // The box numbered n, else the board.
    TBox* TrayByNumber(int32_t n) const;
    // Moves the pieces (all from the box of the first) into box.
    void MovePiecesToBox(std::span<TFormPiece* const> list, TBox* box);
    void SetBoxHidden(TBox* box, bool on);
    void MoveBoxBy(TBox* box, int32_t dx, int32_t dy);
    void ClampPiecesIntoBox(TBox* box);
    // After the board changes size: trays kept on the desk, chunks re-laid.
    void KeepTraysOnDesk();
    void AlignTrayChunks(TBox* tray);
    // Close buttons of open trays that the pointer has left go cold.
    void ResetCloseButtonHover(int32_t x, int32_t y);
    void LayoutTrayButtons(bool recount);
    void ScrollTrayButtonsBack();
    void ScrollTrayButtonsForward();
    void CreateDefaultTrays();
    // The tray records in list order (board excluded); SaveTrays also sets TrayCount.
    std::vector<TTrayRecord> TrayRecords() const;
    std::vector<TTrayRecord> SaveTrays();
    // Makes the trays of the records and moves the pieces into them by their
    // box numbers in one pass; pieces naming no tray stay on the board.
    void LoadTrays(std::span<const TTrayRecord> records);
    // Bytes reserved for an undo snapshot.
    int64_t SaveSize() const;
    // Undo snapshot body: piece states, then the tray records.
    bool SaveState(QIODevice& stream);
    bool LoadState(QIODevice& stream);
    void ReplaceTrayColor(uint32_t oldColour, uint32_t newColour);

    // --- What a box asks of the board object around it ---
    // Repaints part of the board.
    virtual void RepaintBoxArea(const TRect& r);
    // Animates a rectangle between two places (trays opening and closing).
    virtual void AnimateBoxRect(const TRect& from, const TRect& to);
    // Plays event sound n.
    virtual void PlayBoxSound(int32_t event);
    // Draws a box with its pieces on the target: the board's pieces, or a
    // tray's frame and its pieces inside its client area. Nothing for a closed box.
    virtual void DrawBox(TBox* box, TMyBitmap& target, const TRect* clip, int32_t mode);
    // Every box back to front.
    void DrawAllBoxes(TMyBitmap& target, const TRect* clip);
    // The drawings of the pieces DrawAllBoxes would draw on the whole target,
    // made ahead on all cores.
    void MakeDrawingsInSight(const TMyBitmap& target) const;
    // A right press on a tray's button: the tray menu at a board point.
    virtual void TrayButtonMenu(TBox* tray, TPoint boardPoint);
    // Called after any box was freed; box references must be looked up again.
    virtual void AfterBoxFreed() {}

    // Event sounds of the trays.
    static constexpr int32_t soundShowHideTray = 4;
    static constexpr int32_t soundDeleteTray = 5;

private:
    std::unique_ptr<TBox> MakeTray(int32_t trayNo);
    // Moves every piece of the tray onto the board.
    void EmptyTrayOntoBoard(TBox* tray);
};
