#pragma once

#include "core/UtilFiles.h"
#include "engine/Band.h"
#include "engine/Bezier.h"
#include "engine/CutBoard.h"
#include "engine/Gift.h"
#include "engine/JigResult.h"
#include "engine/Move.h"
#include "engine/Undo.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

// The board's modes.
enum TJigsawMode : uint8_t {
    jmChoose = 0, // the opening screen with the library
    jmCreate = 1, // a new jigsaw being cut from a picture
    jmPlay = 2,
};

// The crop rectangle of create mode.
enum TCropState : uint8_t {
    csNone = 0, // no crop box shown
    csShown = 1,
    csMoving = 2,
    csOverEdge = 3,
    csResizing = 4,
};

struct TJigHeader;
struct TJigPlayRecord;
struct TJigFileSnapshot;
class TJigFileReader;
class TShapeRenderer;
class QIODevice;
class QPainter;
class TSaveQueue;

// What a cheat request asks for.
enum TCheatKind : uint8_t {
    ckSolvePiece = 0,     // the piece is carried home onto the ghost picture
    ckShowSolution = 1,   // the piece and its place on the ghost picture flash
    ckFetchNeighbour = 2, // the neighbour's chunk is carried beside the piece
    ckShowNeighbour = 3,  // the piece and its neighbour flash
};

// One cheat request, with what the pointer was on when it was made.
class TCheatNode {
public:
    TCheatKind Kind = ckSolvePiece;
    TPoint Point{};
    TFormPiece* Piece = nullptr;
    TFormPiece* Neighbour = nullptr;
    TMove::TBoxRef Box;
};

// What the solve gauge shows and the player sets while the board solves
// itself; the window's solve dialog stands behind it.
class TSolveGauge {
public:
    virtual ~TSolveGauge() = default;
    // The speed bar's position, 1..10.
    virtual int32_t Speed() const = 0;
    virtual void SetPosition(int32_t percent) = 0;
    // The main window is minimised: the auto-solve waits.
    virtual bool WindowMinimised() const = 0;
};

// The one board object: the mode, cutting, shapes, files, create mode,
// cheats and commands. Member definitions are split over JigsawXxx.cpp
// files by concern.
class TGuiScrollBar;

class TJigsaw : public TMove, public TUndoBoard, public TCutBoard {
public:
    // Creates the board's buffers and the clock and enters the opening screen.
    TJigsaw();
    ~TJigsaw();

    // --- Mode, life cycle (Jigsaw.cpp, JigsawMode.cpp) ---
    TJigsawMode Mode = jmChoose;
    // The mask sheet of the pieces in hand (files store their own, made apart from it).
    std::vector<uint8_t> MaskSheetData;
    // The shapes in hand were built at four times the board scale and the
    // shapes that files store have not been made from them yet.
    bool NeedFileShapes = false;
    // Average colour of the picture in hand (set when a jigsaw is loaded).
    uint32_t PictureColour = 0;
    TCropState CropState = csNone;
    // The full picture for the zoom window, read from the jigsaw file when the window is painted.
    QImage ZoomPicture;
    // Where ZoomPicture is drawn, and what it was read for.
    struct TZoomView {
        QRect Place;
        QSize Client;
        QString Path;
        bool Stretch = false;
    } ZoomView;
    // The picture window's copy of the source picture at its client size,
    // and the source picture it was made from (QImage::cacheKey).
    QImage PictureWindowCopy;
    qint64 PictureWindowSource = 0;
    // The game changed since it was saved.
    bool Modified = false;
    // The play clock when the game was last loaded or saved: time played
    // without moving a piece is worth saving too.
    uint32_t SecondsAtSave = 0;
    // Modified cleared and the clock's reading kept, after a load or a save.
    void MarkSaved();
    // Moved pieces or a clock that ran since the last load or save.
    bool HasUnsavedPlay() const;
    // Create mode must cut its preview again.
    bool Recut = false;

    bool IsPlaying() const { return Mode == jmPlay; }
    bool IsCreating() const { return Mode == jmCreate; }
    bool IsChoosing() const { return Mode == jmChoose; }
    // Switches the mode and sets the main window's menus, buttons and bars for it.
    void SetMode(TJigsawMode mode);
    // Stores the sound switch in the settings; switching on plays the join sound.
    void SetSound(bool on);
    // Enables or disables the cheat commands.
    void EnableCheats(bool on);
    // In play, the snap divisor of the snap-distance option 0..4 (coarsest
    // first); another option, or another mode, leaves it as it is.
    void SetSnapDistance(int option);
    // Empties the board object between jigsaws; harmless on an empty object.
    void Clear();

    // --- Cutting (CutBoard.h, JigsawCut.cpp) ---
    // The outline of the piece being shaped.
    TSideOutline Sides[4];
    // The grid whose piece count is nearest to wanted for a width x height
    // picture; writes the sizes and grid into the header, returns Cols x Rows.
    static uint16_t GridForCount(TJigHeader& header, int32_t wanted, int32_t width, int32_t height);
    // Draw-mode cut of the board into a new cut map; false when the header is refused.
    bool Cut();
    // False unless the cells at this scale are 8..512 pixels; draws a sample piece on the canvas when given.
    bool PreviewPieceSize(QPainter* canvas, int32_t scale, int32_t irregularity, int32_t style);

protected:
    bool CutsStyleAsGiven() const override { return IsPlaying(); }
    void CellTemplate(size_t cell, uint16_t templateNo) override;
    // --- end of cutting ---

public:
public:
    // --- Jigsaw files: header, play record, picture (JigsawFiles.cpp) ---
    // Reads the file's header into header and fixes it (FixHeader). The header
    // changes only when the whole header was read and is sound; check the
    // result. A missing file leaves it as it was; an error of the system while
    // opening or reading is shown in a message box; errorText gets the reason.
    static bool ReadHeader(const QString& path, TJigHeader& header, QString* errorText = nullptr);
    // Overwrites the first 4457 bytes of an existing jigsaw file with header
    // (the file's date offset added to a copy); false when it cannot.
    static bool WriteHeader(const QString& path, const TJigHeader& header);
    // The in-memory form of a header just read: credit text, date offset
    // removed, Style within 1..6, the ghost centre reset when not trusted.
    static void FixHeader(TJigHeader& header);
    // Version-2 files carry a photo credit instead of a description.
    static void SetCreditText(TJigHeader& header);
    // The header read shows a photo credit in place of its stored description.
    static bool ShowsCreditText(const TJigHeader& header);
    static bool IsKnownVersion(const TJigHeader& header);
    // Known, and 6 or older outside the developer mode.
    static bool IsValidHeader(const TJigHeader& header);
    // The file exists, its header reads and is valid.
    static bool IsValidJigsaw(const QString& path);
    static bool HasGhostPosition(const TJigHeader& header);
    // Version 3 on: the record after the header; older files get the default.
    static bool ReadPlayRecord(TJigFileReader& reader, const TJigHeader& header, TJigPlayRecord& play);
    // A new jigsaw's play record; CountDown keeps its value.
    static void DefaultPlayRecord(TJigPlayRecord& play);
    // The JPEG picture, or the BMP at ThumbPos when a thumbnail is wanted or
    // the file has no JPEG; graphic changes only when the picture was decoded.
    static bool ReadPicture(const TJigHeader& header, QIODevice& stream, QImage& graphic,
                            bool thumbnailWanted);
    static bool ReadPictureFromFile(const QString& path, const TJigHeader& header, QImage& graphic,
                                    bool thumbnailWanted);
    // --- end of jigsaw files ---

    // --- Piece shapes (JigsawShapes.cpp) ---
    // The 1-bit mask of each piece by grid index, alive while MakePieceShapes runs.
    std::vector<std::vector<uint8_t>> PieceMasks;
    // Bevel thickness in four-fold pixels, set by MakePieceShapes.
    int32_t BevelWidth = 0;

    // With the hourglass: every piece's shape from a new record-mode cut,
    // and the mask sheet. False when the header cannot be cut.
    bool MakePieces();
    // The outline sprites of the listed pieces at their angles; with recut,
    // after a new record-mode cut, also their rectangles, the cell size and
    // the mask sheet. False when the header or the corner grid does not allow it.
    bool MakePieceShapes(std::span<TFormPiece* const> list, bool recut);
    void ShapePieces(std::span<TFormPiece* const> list, bool recut);
    // Packs the pieces' masks into MaskSheetData, one cell a piece.
    void PackMaskSheet();
    void LoadKnobs(const TCornerRec& corner);
    // One side of the outline of the piece in hand into Sides[side].
    void DrawPieceSide(int32_t style, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t templateNo,
                       uint8_t side);

private:
    // Grid index of the piece whose outline is being drawn.
    int32_t ShapeIndex = 0;
    // The record-mode cut of the header's board at four times its size.
    bool RecordShapeCut();
    // The outline of one piece from the corner grid, and its side shapes.
    void MakeOutline(TFormPiece& piece, std::array<TSideOutline, 4>& outline);
    // Renders the outline at the piece's angle into its sprites (and with
    // recut its mask); returns the piece's rectangle at board scale.
    TRect RenderPieceShape(TShapeRenderer& renderer, std::array<TSideOutline, 4>& outline, TFormPiece& piece,
                           bool recut);
    // --- end of piece shapes ---

public:
    // --- Loading and saving jigsaws (JigsawLoad.cpp, JigsawSave.cpp) ---
    // What loading and saving read from dialogs, with the dialogs' defaults;
    // the dialogs keep it up to date.
    struct TFileDialogValues {
        // Custom-size dialog: the size is a share of the original image (ScaleOrig).
        bool ScaleOrig = false;
        // Piece-size dialog: the ScrollScale bar's step, in percent.
        int32_t ScaleStepPercent = 5;
        // New dialog: the save filter chosen, 1 "Jigsaws" .. 4 "Jigsaws (v1)".
        int32_t SaveFilterIndex = 1;
        // Make-a-jigsaw dialog: "Original size", "Stretch to window", "Crop image".
        bool OriginalItem = true;
        bool StretchItem = false;
        bool CropItem = false;
        // Create mode's crop rectangle, in picture coordinates.
        TRect CropBox{};
    };
    TFileDialogValues FileDialogValues;

    // A picture to be written into a jigsaw file: the image, and the JPEG file
    // image it was read from, written again as it stands (no second compression).
    struct TJigPicture {
        QImage Image;
        QByteArray Jpeg;
        // The library thumbnail when it was made ahead; else it is made from Image.
        QImage Thumbnail;
    };

    // A new jigsaw's header from the generator's current seed; the other
    // fields keep the values of the header in hand.
    void NewHeader(int32_t requestedPieces, int32_t irregularity, int32_t funAmount, int32_t style);
    // Opens a jigsaw (newGame) or a saved game for play: the pieces cut again
    // from the seed, the picture, the piece sheet. pieceCount 0 keeps the
    // file's grid and seed. On failure the board is emptied, the header in
    // hand is put back, the mode is jmChoose and the result carries the
    // message for the player (the caller shows it).
    TJigResult Load(const QString& path, bool newGame, int32_t pieceCount, int32_t difficulty, int32_t scale,
                    int32_t style, int32_t funAmount);
    // The piece scale of a new game for the play options' picture size.
    int32_t DefaultScale(int32_t scale) const;
    // Writes a new ".jsm" from create mode's picture and cut. A picture
    // beyond what a jigsaw file holds is scaled down to fit first.
    TJigResult SaveNewJigsaw(const QString& path, const QString& title, const QString& creator,
                             const QString& description);
    // Writes the ".jss" of the game in hand; clears Modified when it was
    // written. The pieces in play do not change. Saves started before are
    // written first. Nothing in the file the game came from is needed: the
    // picture is the one kept from opening, and the mask sheet is read there
    // only while that file is the one recorded (else it is cut again).
    TJigResult SaveGame(const QString& savePath);
    using TSaveDone = std::function<void(const TJigResult&)>;
    // The same save written on the save thread while play goes on: what the
    // file holds is taken now, and later play marks the game modified again.
    // Saves are written one after another in the order started; done, when
    // given, runs on this thread with each one's result (Modified is then
    // as SaveGame leaves it). A failure returned here means nothing was
    // started, and done is not called.
    TJigResult StartSaveGame(const QString& savePath, TSaveDone done);
    // Waits until every save started is written and its done call has run.
    // The window repaints and its timers run meanwhile; input waits.
    void WaitForSaves();
    // A save is being waited for: the play tick stands still.
    bool WaitingForSaves() const { return SaveWaits > 0; }
    // Runs where each save of the game is written (on the save thread for a
    // save started), before it reads or writes a byte; each save takes it
    // when it starts. Tests make the write throw or hold it there.
    static inline std::function<void()> BeforeGameSaveWrite;
    // Runs at every cut of the shapes that files store, on the thread that
    // cuts, before it starts; tests count the cuts and where they ran.
    static inline std::function<void()> AtFileShapesCut;
    // The one writer of jigsaw and saved-game files, from a snapshot of the
    // game and the file shapes. The file replaces an older one only once it
    // is complete; on failure the older file stays and the header in hand is
    // as before.
    TJigResult WriteFile(const QString& path, const TJigPicture& picture);
    // The file version of the New dialog's save filter.
    static int16_t SaveFormatVersion(int32_t filterIndex);
    // Makes the board-scale shapes that files store from a draw-mode cut of
    // the seed, unless those in hand were cut from the same header and
    // templates; the pieces in play keep their shapes. The generator is left
    // where the cut leaves it whenever the pieces were shaped anew since the
    // last save. False when they cannot be made.
    bool MakeFileShapes();
    // The next save cuts the shapes that files store again.
    void ForgetFileShapes();
    // The file's mask sheet and every piece's rectangle from the cut map,
    // which is freed; false without a cut map of the board.
    bool BuildMaskSheet();
    bool BuildMaskSheet(TJigHeader& header, std::span<const std::unique_ptr<TFormPiece>> pieces,
                        std::vector<uint8_t>& mask);
    // TPieces::ExtractPieces from this board's seed points, into the header
    // and pieces in hand or the ones given.
    int32_t ExtractPieces(std::span<uint8_t> map);
    int32_t ExtractPieces(std::span<uint8_t> map, TJigHeader& header,
                          std::span<const std::unique_ptr<TFormPiece>> pieces);
    // The library thumbnail as a BMP: the picture fitted into 240 x 185, or
    // the middle of BoardBitmap resampled to 259 x 185.
    static bool WriteThumbnail(const QImage& picture, QIODevice& stream, bool fromBoard);
    // What a file written to path now would hold.
    TJigFileSnapshot FileSnapshot(const QString& path, const TJigPicture& picture) const;

private:
    // What a draw-mode cut reads: the header's cut fields (the style as the
    // cut takes it in this mode) and the templates' revision.
    struct TFileCutKey {
        std::array<uint32_t, 9> Inputs{};
        uint32_t TemplatesRevision = 0;
        bool operator==(const TFileCutKey&) const = default;
    };
    // Where a file of the game in play (the one opened, then the one written
    // last) stores a mask sheet equal to the cut's, which is then not held:
    // saves read it there.
    struct TMaskInFile {
        QString Path;
        // The file as it stood when it was known to hold the mask sheet.
        TFileIdentity File;
        uint32_t Size = 0;
        size_t Hash = 0;
    };
    // The board-scale shapes that files store: the mask sheet, its sizes and
    // every piece's rectangle, upright so that they follow later turns.
    struct TShapeCache {
        std::vector<uint8_t> Mask;
        std::optional<TMaskInFile> MaskInFile;
        uint32_t MaskSize = 0;
        uint16_t CellWidth = 0;
        uint16_t CellHeight = 0;
        uint16_t SheetWidth = 0;
        uint16_t SheetHeight = 0;
        std::vector<TRect> Shapes; // GetShape() of every piece, upright
        // Made by a cut: what it was cut from and the generator's seed that
        // cut left, which a save after the pieces were shaped anew puts in
        // place as a cut of its own would.
        std::optional<TFileCutKey> CutFrom;
        uint32_t SeedAfterCut = 0;
        // Cut ahead of the save that would have cut: that save still moves the generator.
        bool SeedPending = false;
    };
    TShapeCache ShapeCache;
    // The description stored in a version-2 file, whose header in hand shows
    // a photo credit instead; files written from it keep the stored one.
    QByteArray CreditHiddenDescription;

    TShapeCache LiveShapes() const;
    // What a cut of the header in hand reads, in the mode in hand.
    TFileCutKey FileCutKey() const;
    // The style a draw-mode cut takes from the header in hand, in the mode in hand.
    uint32_t FileCutStyle() const;
    // What a cut of the file shapes reads, as a save carries it to be cut anywhere.
    struct TFileCut;
    TFileCut FileCutInputs() const;
    // The kept mask sheet cut again from what the save carries, on the
    // thread that writes it; false unless it is the one kept.
    static bool CutMaskAgain(const TFileCut& cut, uint32_t size, size_t hash, std::vector<uint8_t>& mask);
    // The file shapes of pieces just shaped (a jigsaw opened, a new piece
    // size), so that the next save does not cut; the generator's seed is
    // left as it was.
    void MakeFileShapesAhead();
    // After the file shapes were cut at opening: when the file opened (of
    // that identity) stores the same mask sheet, saves read it there instead
    // of it being held.
    void KeepMaskInFile(QIODevice& file, const QString& path, const TFileIdentity& identity,
                        const TJigHeader& stored);
    // The file that holds the kept mask sheet, opened for a save; null when
    // none is kept, or when it is no longer the file recorded (the save then
    // cuts the mask sheet again where it is written).
    std::shared_ptr<QFile> OpenKeptMaskFile() const;
    // WriteHeader for the details' edit: when the file rewritten is the one
    // recorded as holding the kept mask sheet, the record follows the
    // rewrite (only the header changed), so that the next save reads it there.
    static bool RewriteHeader(const QString& path, const TJigHeader& header);
    void HeaderRewritten(const QString& path, const TFileIdentity& before);
    // One save of the game: taken here, written anywhere, finished here.
    struct TGameSave;
    std::shared_ptr<TGameSave> TakeGameSave(const QString& savePath, TJigResult& refusal);
    static TJigResult WriteGameSave(TGameSave& save);
    // WriteGameSave as it runs wherever the save is written: whatever it
    // throws (out of memory) fails it as a write the disk refused.
    static std::function<TJigResult()> GameSaveWrite(const std::shared_ptr<TGameSave>& save);
    // The save's final result on this thread: the file written records
    // where the mask sheet is kept; a failure marks the game unsaved again.
    TJigResult FinishGameSave(TGameSave& save, TJigResult result);
    // The picture as the file opened stores it (a JPEG file image, about
    // 1 MB at 24 megapixels; an older file's BMP compressed so once): saves
    // write it as it stands, whatever became of that file.
    QByteArray StoredPicture;
    // The header in hand and play record take the section positions of the file written.
    void TakeWrittenPositions(const TJigHeader& written, const TJigPlayRecord& writtenPlay);
    // The saves being written, in order; waited for when the board goes.
    std::unique_ptr<TSaveQueue> Saves;
    // Tests hold the save thread with work of their own.
    friend struct TSaveThreadAccess;
    // The save taken last while it is being written.
    std::weak_ptr<TGameSave> LastSave;
    int32_t SaveWaits = 0;
    // ResetCorners, and the piece list it will make with the board box.
    void ResetCornersAndBoard();
    bool LoadFileTrays(TJigFileReader& reader);
    // Box numbers of trays that do not exist go to the board; chunk ids and
    // the next free id are kept from wrapping.
    void ClampPlayFields();
    // The start of play after loading, as far as the board object has it.
    void AfterLoad(bool newGame);
    TJigResult AbandonLoad(const QString& message, const TJigHeader& header, const TJigPlayRecord& play);
    bool LoadPieces(TJigFileReader& reader, bool newGame, bool newCut);
    bool LoadPicture(TJigFileReader& reader);
    // --- end of loading and saving ---

public:
    // --- Gift files (JigsawGift.cpp) ---
    // The gift dialog's values; the dialog keeps them up to date.
    TGiftValues GiftValues;
    // Writes the viewer program with the jigsaw file's picture, the sound and
    // skin picture, the templates and the trailer appended. Nothing is
    // written unless every part was read and checked; the file replaces an
    // older one only once it is complete. The caller shows the message.
    TJigResult WriteGift(const QString& jigsawPath, const QString& viewerPath, const QString& giftPath);
    // The gift of the resources folder's screensaver viewer, into the data folder.
    TJigResult SaveScreenSaver(const QString& jigsawPath);
    // "Jigsaw Gift file successfully saved as %s".
    static QString GiftSavedText(const QString& giftPath);
    // --- end of gift files ---

public:
    // --- Tray commands (JigsawTrays.cpp) ---
    // The tray the menus act on (a right click on a tray or its button) and
    // the tray of the command under way.
    TBoxRef CurrentTray;
    TBoxRef ActionTray;
    // Asks whether a tray holding pieces may be deleted; withAll offers "All".
    // The window asks at the command boundary, before anything changes.
    using TTrayAsker = std::function<TTrayDeleteAnswer(const TBox& tray, bool withAll)>;
    // The question asked before a tray holding pieces is deleted.
    static QString TrayDeleteQuestion(const TBox& tray);

    // A new tray drawn on the board; returns it.
    TBox* NewTray();
    // Deletes the current tray; a tray holding pieces only when ask answers
    // Yes (or All), its pieces staying where they lie, on the board.
    void DeleteCurrentTray(const TTrayAsker& ask);
    // Deletes the listed trays, last first. Every question is asked before
    // the first tray goes; Cancel stops asking, and only trays already
    // answered are deleted.
    void DeleteTrays(std::vector<TBox*> list, const TTrayAsker& ask);
    // The Trays menu: show and hide (tags 0..5), delete (6..8).
    void TraysMenuCommand(int32_t tag, const TTrayAsker& ask);
    void SetCurrentTray(TBox* tray);
    void TrayToBack();
    void RenameTray(const QString& name);
    QString TrayName() const;
    // The Tray Color submenu: 0 the custom colour chosen, 1 matching the
    // picture, 2 contrasting, 3 the board colour.
    void TrayColorCommand(int32_t item, uint32_t customColour);
    uint32_t ContrastColor(bool invert) const;
    uint32_t BoardColor() const { return JigPlayRecord.BoardColour; }
    // The board colour the Preferences choose for the jigsaw in play: the one
    // saved with it, matching or contrasting with its picture; else current.
    uint32_t PreferredBoardColor(uint32_t current) const;
    // The current tray's pieces onto the board where they lie, then the tray closes.
    void DropTrayContents();
    // Picks up every piece of the current tray and holds them.
    void SelectTrayPieces();
    // The board's pieces that pass filter (PickUpFiltered) into the current
    // tray, without joining, laid from the tray's top-left corner.
    void GetPiecesIntoTray(int32_t filter);
    // Lays single pieces in rows from area's top-left corner, each row as
    // wide as area (a piece wider than the area has a row of its own). O(list).
    static void ShelvePieces(std::span<TFormPiece* const> list, const TRect& area);
    // The board colour changed: trays of the old colour follow it while the
    // preferences keep trays the board's colour.
    void TrayColorChanged(uint32_t oldColour, uint32_t newColour);

    void TrayButtonMenu(TBox* tray, TPoint boardPoint) override;
    void AfterBoxFreed() override;
    // --- end of tray commands ---

    // --- Painting per mode and picture windows (JigsawPaint.cpp) ---
    // Preview colours of create mode (pixel values).
    static constexpr uint32_t CutLineColour = 0xFFFFFF00;
    static constexpr uint32_t CutShadowColour = 0xFF785014;
    // The crop rectangle of create mode, on the board, and the picture's
    // rectangle that bounds it (set by painting).
    TCropBox CropBox;
    TRect CropBounds{};
    // The opening screen's information panel as a box.
    std::unique_ptr<TCtrlBox> CtrlBox;

    // Create mode: (0, 0, w, h), the picture's own size with "Original size",
    // else fitted (or stretched) into the board control.
    TRect PictureRect() const;
    // The rendered background over the board control.
    void PaintBackground(QPainter& canvas, const TRect& r) const;
    // Create mode: the picture with the preview's cut lines, cut again first
    // when the size or crop changed.
    void PaintCreate(QPainter& canvas, const TRect& r);
    // The cut lines of a w x h cut map onto the preview at origin, each with
    // one shadow pixel beside it.
    static void DrawCutLines(TMyBitmap& preview, std::span<const uint8_t> map, int32_t w, int32_t h,
                             TPoint origin);
    // Play: follows the ghost picture and outline switches (render again,
    // remake the shapes); their commands call it, never a paint.
    void SyncPlaySettings();
    // The source picture stretched over a window's client area, from a copy
    // scaled once for that size.
    void PaintPictureWindow(QPainter& canvas, const QSize& client);
    // The picture window's new bounds for a resize to keep the picture's
    // aspect, or none (outside play, or the size is the one set last).
    struct TPictureWindowFrame {
        QRect Window;   // the window's bounds on the screen
        QRect Client;   // the client area's bounds on the screen
        QPoint Pointer; // the mouse pointer on the screen
    };
    std::optional<QRect> ResizePictureWindow(const TPictureWindowFrame& frame) const;
    // The picture window keeps its client width and takes the height that
    // shows the picture in hand unsqueezed.
    void FitPictureWindow() const;
    static inline const QString PictureWindowName = QStringLiteral("OverlayForm");
    // The jigsaw's full picture read from its file into ZoomPicture and drawn
    // (stretched into the client area with stretch, else centred unscaled).
    // The file is read and decoded once, at the size drawn, and kept until
    // ForgetZoomPicture; the failure's reason when it cannot be read.
    TJigResult PaintZoomWindow(QPainter& canvas, const QSize& client, const QString& path, bool stretch);
    void ForgetZoomPicture();
    // Replaces the source picture by the file's (ExceptPicture when it cannot be read).
    void LoadSourcePicture(const QString& fileName);
    // Turns the source picture a quarter turn clockwise.
    void RotateSourcePicture();
    QImage& SourcePicture() { return Picture; }
    void StartCrop();
    void CancelCrop();
    void SetShapeOptions(int32_t irregularity, int32_t style, int32_t funAmount);
    // The board side of the piece-size command: the dialog (showDialog, true
    // for OK) applies its changes itself; on Cancel the remembered shape and
    // scale come back through rescale. When rescaling runs out of memory the
    // message says so and the scale goes back to 100; false then.
    bool PieceSizeCommand(const std::function<bool()>& showDialog,
                          const std::function<void(int32_t)>& rescale);
    static const QString PieceSizeMemoryMessage;

    // The information panel's heading: four lines, each with its font size.
    struct TInfoHeading {
        std::array<QString, 4> Lines;
        std::array<int32_t, 4> Sizes{};
        // Room kept free at both ends of each line for a notice button
        // beside it: the line is drawn that much narrower at each end, and
        // smaller where its text would not fit.
        std::array<int32_t, 4> Margins{};
    };
    // What the heading says of a jigsaw (none: nothing selected); a saved
    // game tells its progress, else the start settings' piece count and
    // difficulty caption.
    static TInfoHeading InfoHeadingFor(const TJigHeader* header, bool savedGame, int32_t startPieces,
                                       const QString& difficultyCaption);
    // Line i of a heading raster of that width: (0, 22 i, width, 22).
    static TRect InfoLineRect(int32_t i, int32_t width);
    // Clears the heading raster and draws the lines, white with a black
    // shadow, each centred on its line (less its margins) with an ellipsis.
    static void PaintInfoHeading(TMyBitmap& heading, const TInfoHeading& text);
    // The description under the heading, width wide: a text taller than the
    // panel's window is drawn 24 px narrower at its full height, and the
    // bar is set to scroll it; otherwise the bar is hidden.
    static void PaintInfoDescription(TMyBitmap& description, const QString& text, int32_t width,
                                     TGuiScrollBar& bar);
    static constexpr int32_t InfoDescriptionHeightPx = 170;
    // The control panel (bounds on the board) is picked up as a box at the
    // board point (x, y); its widget is parked while the board drags it.
    void BeginCtrlPanelDrag(const TRect& panel, int32_t x, int32_t y);
    // --- end of painting per mode ---

    // --- Mouse (MouseState.cpp) ---
    // The main window routes every press, release, move and wheel turn of the
    // board here as plain values: board coordinates, the button, the shift
    // state (ssShift...ssLensFrame bits, read when the event happened) and
    // the time in milliseconds of a monotonic clock.
    TBand RubberBand;
    TPoint HitPoint{};
    TFormPiece* HitPiece = nullptr;
    TFormPiece* HitNeighbour = nullptr;
    // Grid index of the piece last turned by the wheel; -1 after every press.
    int32_t LastWheelPiece = -1;
    TPoint PressPoint{};
    uint32_t LastReleaseTick = 0;
    // What the board control's pointer should look like after an event.
    TMouseCursor BoardCursor = mcArrow;

    void MouseDown(TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift, uint32_t time);
    void MouseMove(int32_t x, int32_t y, TShiftState shift);
    void MouseUp(TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift, uint32_t time);
    // delta: the wheel's turn, positive away from the player.
    void MouseWheel(int32_t x, int32_t y, TShiftState shift, int32_t delta, uint32_t time);
    bool IsCarrying() const;
    void CancelCarry();
    // A cheat request from a press (the cheat queue runs it).
    virtual void Cheat(int32_t kind);
    void RemakeShapes(std::span<TFormPiece* const> list) override;
    void GameChanged() override { Modified = true; }
    // Picks the ghost picture up with the pieces lying home on it; it
    // follows the pointer until the next release (MouseGhost.cpp).
    void BeginGhostMove();
    // Once a second from the play tick: a band held still on the ghost
    // picture for two ticks picks the ghost picture up.
    void GhostHold();
    // Trays opening and closing: the band zooms between the rectangles
    // while the board is shown and no band is drawn by the player.
    void AnimateBoxRect(const TRect& from, const TRect& to) override;

private:
    // Create mode's crop box: moved from inside, resized from its edges (MouseCrop.cpp).
    void CropPress(int32_t x, int32_t y);
    void CropMove(int32_t x, int32_t y);
    void CropRelease();
    // The pointer's offset from the crop box's top-left while it moves.
    TPoint CropGrab{};
    void PlayPress(TBoxMouseButton button, int32_t x, int32_t y, TShiftState shift);
    void IdlePress(int32_t x, int32_t y, TShiftState shift);
    // The edge cursor a resize started with.
    TBoxCursor ResizeCursor = bcArrow;
    void PlayRelease(TBoxMouseButton button, int32_t x, int32_t y);
    void PopupAt(const QString& menu, TPoint point);
    // The board's menu, or the tray menu for the tray pressed, which becomes
    // the tray the menu's commands act on.
    void PopupBoxMenu();
    void FinishResize();

public:
    // --- end of mouse ---

    // --- Board drawing (JigsawBoard.cpp) ---
    // Sorts the board box's pieces into drawing order (by chunk). O(n log n).
    void ListBoardPieces();
    // Lays the board out for the board control's size: the background with
    // the ghost picture in play, the pieces, the back buffer; invalidates the control.
    void SetBoardSize(int32_t w, int32_t h);
    // In play, the boxes and pieces laid out on a w x h desk.
    void LayOutPlayDesk(int32_t w, int32_t h);
    // Paints rectangle r of the board control: the opening screen and play
    // copy BoardBitmap, create mode the picture with the preview's cut lines.
    void Paint(QPainter& canvas, const TRect& r);
    int32_t DragStep(int32_t defaultLift) const override;

protected:
    void DrawBoardContents(const TRect& clip) override;
    bool DrawsBoxesOnBoard() const override { return IsPlaying(); }
    // --- end of board drawing ---

private:
    // The main window's board, whose size the picture is fitted to.
    static inline const QString BoardControlName = QStringLiteral("PaintBox1");

    // Frees what the constructor created, in the order the destructor frees it.
    void FreeOwnedObjects();
    void EnterPlay();
    void LeavePlay(TJigsawMode mode);

public:
    // --- Information texts (JigsawTexts.cpp) ---
    // "%d pieces %dx%d (%dx%d)": pieces, columns, rows, picture width and height.
    static QString SizeText(const TJigHeader& header);
    // "Created <short date> by version <n><suffix>".
    static QString CreatedText(const TJigHeader& header);
    static QString SolvedText(const TJigHeader& header);
    // How the jigsaw was solved: auto-solve or how often the player cheated.
    static QString CheatingText(const TJigHeader& header);
    static QString CongratulationsText(const TJigHeader& header);
    static bool IsMystery(const TJigHeader& header);
    // The major version number in a version text ("v7.41" gives 7); 0 when there is none.
    static int32_t VersionNumber(const QString& versionText);
    // " (as v<generation>)" for the old format versions whose program
    // generation differs from the version text; otherwise empty.
    static QString VersionSuffix(const TJigHeader& header);
    // Title, creator and description cut to their stored byte limits on a
    // character boundary.
    static void SetHeaderDetails(TJigHeader& header, const QString& title, const QString& creator,
                                 const QString& description);
    // The title, creator and description the player gives for a jigsaw;
    // false when the player declines.
    using TDetailsDialog = std::function<bool(QString& title, QString& creator, QString& description)>;
    // Edits the details of the jigsaw file at path, and the same in its saved
    // game when savedGamePath is not empty. Each header is read from its own
    // file, so nothing of another jigsaw is written, and JigHeader does not
    // change. Fails with the reason, before anything is written, when a
    // header cannot be read; asked: false when the player declined.
    static TJigResult EditDetails(const QString& path, const QString& savedGamePath,
                                  const TDetailsDialog& ask, bool* edited = nullptr);
    // What loading is handed to play a jigsaw: pieces, difficulty, picture
    // size (percent), style, fun amount (-1: as made) and solved count.
    struct TPlaySettings {
        int32_t Pieces = 0;
        int32_t Difficulty = 0;
        int32_t Scale = 0;
        int32_t Style = 0;
        int32_t FunAmount = 0;
        int32_t SolvedCount = 0;
    };
    // The header's settings with the Choose menu's picture size (customScale
    // for its custom item); unless keep, also its difficulty, style and fun
    // amount, the pieces rounded to the nearest grid.
    static TPlaySettings GetPlaySettings(const TJigHeader& header, bool keep, int32_t customScale);
    // The time-limit dialog's values taken: the game changes; an alarm time
    // already passed counts as rung.
    void SetTimeLimit(bool enabled, bool countDown, uint32_t alarmTime);
    // The text after "%d pieces" for a difficulty level; empty for the default.
    static QString DifficultyCaption(int32_t difficulty);
    // The piece count of a level; 0 for the default and the custom level.
    static int32_t DifficultyPieces(int32_t difficulty);
    // --- end of information texts ---

    // --- Play tick (JigsawTick.cpp) ---
    // Once a second while the board is ready: the status panels, auto-save,
    // the play time and its alarm, completion. The result is a failed
    // auto-save's message, for the window to show.
    TJigResult Tick();
    bool IsTimeRunning() const;
    bool IsAutoSaveDue() const;
    // The status line's hint for the modifier keys held.
    void ShowMouseHint(Qt::KeyboardModifiers shift);
    // The timer panel's text for the play time and the time limit.
    static QString TimerCaption(const TJigHeader& header, const TJigPlayRecord& play, bool withSeconds);
    // "|Jigsaw is n% complete, x pieces solved per minute".
    static QString ProgressHint(const TJigHeader& header);
    void UpdateTimerHint();
    // Forgets the progress hint shown, so that the next tick shows it again
    // (every opened jigsaw).
    void ResetShownSolved() { LastShownSolved = -1; }
    // Saves the game in hand for the auto-save; set by the window (the
    // library's current game). Without it nothing is saved.
    std::function<TJigResult()> SaveCurrentGame;
    // Draws the library onto the board bitmap within the clip on the opening
    // screen; set by the window once the library exists.
    std::function<void(TMyBitmap& target, const TRect& clip)> PaintLibrary;
    // Lays the library out on a desk of the new size on the opening screen
    // (its root box, folder buttons, everything kept on the desk).
    std::function<void(int32_t width, int32_t height)> LayOutLibrary;
    // Ticks while the left button is held on the rubber band (picking up the ghost).
    int32_t GhostHoldTicks = 0;

private:
    // The solved count the progress hint was last written for; below any real count.
    int64_t LastShownSolved = -1;
    // The play second of the last auto-save attempt: one attempt per second.
    int64_t AutoSaveAttemptSecond = -1;
    void ShowSolvedStatus();
    void ShowTimerStatus();
    TJigResult AutoSaveIfDue();
    void CountPlayTime();
    void AnnounceCompletion();
    // --- end of play tick ---

public:
    // --- Play commands (PlayCommands.cpp) ---
    // Who chose a command: a tray's own pop-up item (the tray pressed), any
    // other item (the board), or the game itself (no completion test).
    enum class TCommandSender : uint8_t { None, Board, Tray };
    enum class TPlayAnswer : uint8_t { Yes, No, Cancel };
    // Asks the player; withCancel offers Cancel besides Yes and No. The window
    // asks at the command boundary, when the board is whole.
    using TPlayAsker = std::function<TPlayAnswer(const QString& question, bool withCancel)>;
    static const QString RandomTurnsQuestion;
    // Asked when a saved game with turned pieces opens while rotation is off.
    static const QString ResumeRotationQuestion;
    // Asked when the Rotation item switches rotation off.
    static const QString RotationItemQuestion;
    static const QString NothingToDisarrangeMessage;
    // A resumed game has turned pieces while rotation is off: the window asks
    // ResumeRotationQuestion once loading is over (SettleRotationQuestion).
    bool RotationQuestionPending = false;

    // The board after loading a new game: the desk is the board control,
    // pieces scattered, the ghost picture centred, the default trays.
    void AfterNewGame();
    // The board after loading a saved game: chunks placed from their stored
    // positions and checked for home on the saved desk, then laid out on this one.
    void AfterResumeGame();
    // The board colour of the jigsaw being opened, as the Preferences
    // choose it, given to the background painter.
    void TakeOpeningBoardColor();
    // Asks the question a resumed game left; the Rotation item follows the answer.
    void SettleRotationQuestion(const TPlayAsker& ask);
    // The board's pieces of each chunk placed from their stored positions on
    // the saved desk and checked for home on the saved ghost picture. O(n log n).
    void PlaceChunksAtHome();
    // Why the jigsaw in hand cannot be cut at scale percent (the board, cell
    // and sheet limits that loading checks); empty when it can.
    static QString RescaleRefusal(const TJigHeader& header, int32_t scale);
    // Cuts the pieces again from the header's seed at another picture size,
    // with the picture kept from opening (path, the open jigsaw file, names
    // it in the message). A scale beyond the limits, or a picture that cannot
    // be decoded, leaves the game as it was and says why. Nothing for 0.
    TJigResult Rescale(int32_t scale, const QString& path);
    // The box's loose pieces (neither joined nor dropped) in a grid or in
    // rings round its edge, sorted by shape and/or colour (else at random).
    void ArrangeInGrid(TCommandSender sender, bool byShape, bool byColour);
    void ArrangeAtEdge(TCommandSender sender, bool byShape, bool byColour);
    // The sort order of an arrangement: 3 shape and colour, 1 shape, 2 colour, 4 random.
    static int32_t ArrangeSortMode(bool byShape, bool byColour);
    // Scatters the box's loose pieces (turnOnly: only turns them, with
    // rotation on). A completed jigsaw is refused with NothingToDisarrangeMessage
    // unless the game itself asks (sender None).
    TJigResult Disarrange(TCommandSender sender, bool turnOnly);
    // The piece of the last right press turned by quarter turns (1 right, 3 left).
    void RotatePiece(int32_t turns);
    // The piece of the last right press turned upright (a cheat).
    void RightWayUp();
    // Every piece turned upright (a cheat).
    void AllRightWayUp();
    bool AnyPieceTurned() const;
    // The chunk of the last right press goes behind every other.
    void SendToBack();
    // The piece of the last right press leaves its chunk.
    void Unlock();
    // Switches rotation; on asks whether to turn pieces now (Cancel keeps it
    // off), off asks question when pieces are turned (No keeps it on).
    // Returns the switch as it ends, which the Rotation item shows.
    bool SetRotation(bool on, const QString& question, const TPlayAsker& ask);
    void SetShadows(bool on);
    void SetAutoOutline(bool on);
    void SetAntiAlias(bool on);
    // The picture at the header's board size, as loading makes it.
    static QImage PictureAtBoardSize(QImage picture, const TJigHeader& header = JigHeader);

private:
    // The tray pressed for a tray's own item, else the board; the box becomes HitBox.
    TBox* CommandBox(TCommandSender sender);
    using TPlaceMaker = std::function<std::vector<TPoint>(const TRect& client, int32_t count)>;
    // keepWhole: no piece hangs over the box's edge (a turned or large piece is pulled in).
    void ArrangeBox(TCommandSender sender, bool byShape, bool byColour, const TPlaceMaker& places,
                    bool keepWhole = false);
    // The rendered background, every box and the back buffer, in play.
    void RedrawWholeBoard();
    // The board control's size.
    QSize BoardControlSize() const;

public:
    // --- end of play commands ---

    // --- Cheats (Cheats.cpp) and auto-solve (AutoSolve.cpp) ---
    // Requests in the order they came; the oldest runs, the others wait.
    std::deque<std::unique_ptr<TCheatNode>> CheatQueue;
    // The solve dialog while it is shown (not owned); none: the speed given.
    TSolveGauge* SolveGauge = nullptr;
    // A cheat asked for from a menu: queued with what the pointer was on
    // (HitBox becomes PressBox), and run unless another runs already;
    // refused while a hint or the auto-solve animates.
    void CheatCommand(int32_t kind);
    // Runs the queue to its end; a request whose operation throws is still
    // taken out, the later ones run, then the first error goes on.
    void RunCheats();
    int32_t PendingCheats() const override { return int32_t(CheatQueue.size()); }
    void FetchPiece(TPoint point, TFormPiece* piece);
    void FindPiece(TPoint point, TFormPiece* piece);
    void FetchNeighbour(TFormPiece* piece, TFormPiece* neighbour, TBox* box);
    void ShowNeighbour(TFormPiece* piece, TFormPiece* neighbour);
    // Flashes a piece of the largest chunk with a neighbour it lacks.
    void GiveHint();
    // Solves the jigsaw step by step until it is solved or StopAutoSolve;
    // nothing while another animation runs.
    // Each step looks once through the board's list (O(board pieces)) and
    // then only at one chunk and one piece's neighbours.
    void AutoSolve(int32_t speed);
    void StopAutoSolve() { AutoSolving = false; }
    bool IsAutoSolving() const { return AutoSolving; }
    // Turns the piece upright and animates its chunk to its place on the
    // ghost picture; the caller drops it.
    void MoveHome(TFormPiece* piece, int32_t speed, bool abortable);
    // Turns the neighbour's chunk to the piece's angle and animates it
    // beside the piece; the caller drops it.
    void MoveBesideNeighbour(TFormPiece* piece, TFormPiece* neighbour, int32_t speed, bool abortable);
    // The piece lifted for 50 ms, then put back for 50 ms.
    void FlashPiece(TFormPiece* piece);
    // The picture's source rectangle shown on the board's home rectangle for
    // 50 ms, then the board as it was for 50 ms.
    void FlashHomeRect(const TRect& home, const TRect& source);
    // The board menu's and the piece menu's items for where they were opened.
    void PreparePlayPopup();
    void PreparePiecePopup();
    // The piece of the largest chunk the hint and the auto-solve work on:
    // the k-th not enclosed, k drawn at random; renew: look at its
    // neighbours again (the hint) rather than trust the stored flags. One
    // walk of the board's list, then at most that chunk: O(board pieces).
    TFormPiece* PieceToSolve(bool renew);

private:
    // Appends a request and runs the queue when it is the only one.
    void QueueCheat(int32_t kind);
    void RunCheat(const TCheatNode& node);
    // One step of the auto-solve; false when it found nothing to move.
    bool AutoSolveStep(bool first, int32_t speed);
    // The first neighbour of the piece, side by side, that lies in another chunk.
    TFormPiece* OpenNeighbour(TFormPiece& piece);
    // The tray holding the piece is opened when closed.
    void OpenTrayOf(const TFormPiece& piece);

public:
    // --- end of cheats ---

public:
    // --- Undo snapshots (JigsawUndo.cpp) ---
    // The whole game state into the event: header, play record, pieces, trays.
    void SaveUndo(TUndoEvent& event) override;
    // Puts the pieces, trays and board of the event back; the clock and the
    // record of play (time played, cheats, auto-solve, completion, time
    // limit) and the file positions stay as they are. The game is modified.
    void LoadUndo(const TUndoEvent& event) override;
    // Cuts the pieces again at a snapshot's scale and shape with the picture
    // read again at that scale; on failure says so and falls back to 100%.
    void RestoreCut(int32_t scale, const TJigHeader& keptHeader);
    // The Edit menu's Undo (undo) and Redo; false, doing nothing, unless the
    // board's mouse is idle in play, nothing animates and nothing is held.
    bool UndoRedo(bool undo, TUndo& history = UndoHistory);
    bool CanUndoRedo() const { return IsPlaying() && CanFreeBoxes(); }
    // Why the last restore could not cut the pieces again; empty when it could.
    QString UndoMessage;
    // --- end of undo snapshots ---
};

// The difficulty levels of the Choose menu.
enum TDifficulty : uint8_t { pdDefault = 0, pdEasy = 1, pdMedium = 2, pdHard = 3, pdCustom = 4 };

extern std::unique_ptr<TJigsaw> JigsawObj;

// A picture file that the toolkit cannot read.
class ExceptPicture : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads any picture file the toolkit reads into a 32-bit bitmap; an icon is
// drawn at (0, 0) of a bitmap of its own size. Raises ExceptPicture when the
// file cannot be read.
void LoadPictureToBitmap(const QString& path, QImage& bitmap);
