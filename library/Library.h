#pragma once

#include "engine/JigResult.h"

// The jigsaw library of the opening screen: the jigsaw files of the library
// root lie loose on the desk, and each sub-directory of the root is a folder
// (an icon at the bottom of the desk and a window listing its jigsaws).
// Only one level of folders is shown.

#include "core/GuiScrollBar.h"
#include "core/MyBitmaps.h"
#include "engine/Boxes.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class TJigFolder;
class TJigFolders;
class TJigsaw;
class TGuiScrollBar;

// Base sizes of a thumbnail box, by a folder's NodeSizeIndex.
inline constexpr std::array<int32_t, 11> NodeSizeTable{50, 60, 80, 100, 125, 150, 165, 180, 190, 200, 210};
inline constexpr int32_t maxNodeSizeIndex = int32_t(NodeSizeTable.size()) - 1;
// A new folder window's size.
inline constexpr int32_t folderWidthPixels = 650;
inline constexpr int32_t folderHeightPixels = 450;
// Room for the name band under a folder icon, and the narrowest icon.
inline constexpr int32_t iconNameBandPixels = 33;
inline constexpr int32_t iconMinWidthPixels = 85;
// Width of a folder window's scroll bar.
inline constexpr int32_t folderScrollBarPixels = 24;
// Step and start of the cascade of new folder windows, and the margin it keeps.
inline constexpr int32_t cascadeStepPixels = 20;
inline constexpr int32_t cascadeMarginPixels = 46;
// The gap between the control panel and a folder window moved below it.
inline constexpr int32_t panelClearancePixels = 4;
// The folder whose jigsaws are ordered by file name only.
inline const char* const importedFolderName = "Imported jigsaws";
// The marker file in the data folder that asks for a rebuild.
inline const char* const installMarkerName = "InstJig.txt";
// The layout files in the data folder.
inline const char* const foldersLayoutName = "Folders.ini";
inline const char* const nodesLayoutName = "Nodes.ini";
// Separator of the fields of a layout line: the broken bar.
inline constexpr char16_t layoutSeparator = u'\u00A6';

// Texts of the folder commands.
inline const char* const renameFailedText =
    "The rename failed for some reason. Check that you have write access for this folder.";
inline const char* const folderNotEmptyText =
    "This folder contains some files, please remove them before trying to delete the folder.";
inline const char* const deleteFailedText =
    "The delete failed for some reason. Check that you have write access for this folder.";
// The confirmation asked before an empty folder is deleted.
QString DeleteFolderPrompt(const QString& folderName);

// What the library reads of the main window's controls and preferences; the
// main window keeps it up to date (tests set it directly).
struct TLibraryOptions {
    int32_t NodeSizerPos = 5;   // "Zoom jigsaw thumbnails", 0..10
    int32_t FolderSizerPos = 6; // "Zoom folder icons", 2..10
    bool BoxMatchBG = true;     // folder windows take the board colour
    bool BoxGradient = false;   // folder windows darken downwards
    uint32_t BoardColour = 0;
    uint32_t TrayColour = 0xFFFFFF;
    // True while the demonstration runs.
    std::function<bool()> DemoRunning;
    // The skin's folder picture: three frames side by side (normal, drawn in
    // mode 1, hot); none until a skin is loaded.
    const TMyBitmap* FolderImage = nullptr;
    // Told the new path of the open jigsaw once its game is first saved.
    std::function<void(const QString&)> OpenJigsawPathChanged;
    // Plays or resumes the library's current jigsaw (a double click on it).
    std::function<void()> OpenSelected;
};
extern TLibraryOptions LibraryOptions;

// Size of the skin's folder picture used when no skin is loaded.
inline constexpr int32_t defaultFolderImageWidth = 240;
inline constexpr int32_t defaultFolderImageHeight = 64;

// The controls the tidy layout is asked for.
enum class TTidySender : uint8_t {
    TidyPrimaryItem, // "Tidy screen": everything
    TidyNodeBtn,     // "Arrange jigsaw thumbnails"
    TidyFolderBtn,   // "Arrange folder icons"
};

// One jigsaw file, drawn as a thumbnail; also the base of the folder boxes.
class TJigNode : public TBox {
public:
    // A jigsaw of the folder; its title is read from the file's header.
    TJigNode(TJigFolder* folder, const QString& fileName);
    ~TJigNode() override;

    // The box's own piece of its path: "name.jsm", "Name/" for a folder or
    // its icon, the whole library root path with "/" for the root.
    QString FileName;
    std::unique_ptr<TMyBitmap> Thumbnail;
    // The client size the thumbnail was made for, and where it lies inside
    // the client area (relative to its top-left corner).
    int32_t ThumbWidth = 0;
    int32_t ThumbHeight = 0;
    TRect ThumbRect{};
    // The file the thumbnail was made from and its change time and size
    // then: a thumbnail is made again once the file changed.
    QString ThumbSource;
    qint64 ThumbStamp = 0;
    qint64 ThumbFileSize = -1;
    // When the file was last looked at, and how often a kept thumbnail's
    // file is looked at again while it is drawn (milliseconds).
    int64_t ThumbCheckedMs = 0;
    static inline int64_t ThumbRecheckMs = 500;
    // Every pixel of the thumbnail is opaque: it hides what lies under it.
    bool ThumbOpaque = false;
    // Set while the desk is drawn when boxes in front hide the whole client
    // area: the box is drawn without its thumbnail, which is not read.
    bool ThumbHidden = false;
    // Thumbnails made from jigsaw files so far, counted for the tests.
    static inline int64_t ThumbnailsRead = 0;
    // Left and Top as fractions of the desk.
    double RelX = 0;
    double RelY = 0;
    bool Placed = false;
    QString Title;
    TJigFolder* Parent = nullptr;
    // A jigsaw: selected; a folder: the current one; an icon: hot.
    bool Selected = false;

    bool IsBoard() const override;
    void BringToFront() override;
    // No other library box lies in front.
    bool IsFront() const override;
    void MoveBy(int32_t dx, int32_t dy) override;
    // Whether the box takes a point already inside its bounds: every box but
    // a folder icon, whose transparent pixels and name band let clicks through.
    virtual bool HitTest(int32_t x, int32_t y) const;
    // The frame, the title and the cached thumbnail (made at the first
    // drawing and again whenever the client size changed).
    void Draw(TMyBitmap& target, const TRect* clip, int32_t mode) override;

    // The parents' FileNames, nearest last, then the own one.
    QString GetPath() const;
    QString SavedGamePath() const;
    bool HasSavedGame() const;
    // Saves the game in play as this jigsaw's saved game; false when it was
    // not written (the reason was shown by the writer).
    // Saves the game in play as this jigsaw's saved game; the caller shows a failure.
    TJigResult SaveGame();
    // The same save written while play goes on; done gets its result later
    // (TJigsaw::StartSaveGame).
    TJigResult StartSaveGame(std::function<void(const TJigResult&)> done);
    void FreeThumbnail() { Thumbnail.reset(); }
    // The thumbnail for the box's client size, made (its picture read and
    // scaled) only when it is missing, the size changed or the file changed.
    void EnsureThumbnail();
    // The title from the file's header alone.
    void ReadHeaderTitle();
    // Where the thumbnail hides what lies under the box, in desk pixels;
    // empty when it does not hide it whole.
    TRect OpaqueRect() const;
    // Whether the box's frame, drawn in the mode, hides all under its client area.
    bool FrameHidesClient(int32_t mode) const;

    // Layout: "FileName¦RelX¦RelY¦ZOrder".
    bool SetLayoutLine(const QString& line);
    QString GetLayoutLine() const;
    // Left and Top, with the fractions of the desk following.
    void SetPosition(int32_t x, int32_t y);
    // Cell i of the folder window's grid; nothing for the root's jigsaws.
    void SetGridPosition(int32_t i);

protected:
    TJigNode(TBoxKind kind, TJigFolder* parent, const QString& fileName);

    // Draws the whole box at its place; Draw clips it.
    virtual void DrawWhole(TMyBitmap& target, int32_t mode);
    // Draws the whole box with draw at the origin of a copy of what lies
    // under it, and brings back only the part in area: a partial repaint
    // never paints over what lies outside it.
    void DrawClipped(TMyBitmap& target, const TRect& area, const std::function<void(TMyBitmap&)>& draw);

private:
    void MakeThumbnail(const TRect& client);
};

// The icon of a folder at the bottom of the desk.
class TJigFolderIcon : public TJigNode {
public:
    TJigFolderIcon(TJigFolder* root, const QString& name);
    bool HitTest(int32_t x, int32_t y) const override;

    TJigFolder* Folder = nullptr;

protected:
    // The icon's frame (hot, or the drag image's) and the name under it.
    void DrawWhole(TMyBitmap& target, int32_t mode) override;
};

// How a drop of jigsaws into a folder ended; Message is for the player
// (empty when all went well).
struct TNodeDropResult {
    int32_t Moved = 0;
    QString Message;
};

// A folder window; the root (the desk itself) is one too.
class TJigFolder : public TJigNode {
public:
    // The root when parent is none (name the library root path).
    TJigFolder(TJigFolder* parent, const QString& name);
    ~TJigFolder() override;

    bool SortByFileName = false;
    int32_t NodeWidth = 0;
    int32_t NodeHeight = 0;
    int32_t NodeSpacing = 0;
    int32_t NodeSizeIndex = 0;
    std::vector<std::unique_ptr<TJigNode>> Nodes;
    TJigFolderIcon* Icon = nullptr;
    // The scroll bar's state; the bar itself is made at the first drawing.
    bool ScrollBarVisible = false;
    int32_t ScrollPosition = 0;
    std::unique_ptr<TGuiScrollBar> ScrollBar;
    // The folder's button in the tray bar ("FolderBtn<group>").
    QString ButtonName;

    TRect ClientRect() const override;
    void Draw(TMyBitmap& target, const TRect* clip, int32_t mode) override;
    // The tray-bar button's click, the close button and a double click on the
    // icon: closes an open folder, opens and selects a closed one, zooming
    // between the icon and the window when "Exploding" is on. Nothing while a
    // zoom runs.
    void ToggleOpen() override;
    // Opens the folder, loading its jigsaws once; a folder other than the
    // root comes to the front and, when select, becomes the current folder.
    void OpenFolder(bool select);
    // When the player opens the window: a window whose caption lies under
    // the floating control panel moves down below the panel, when the desk
    // has room for its caption there. Saved layouts are left as they are.
    void KeepCaptionClearOfPanel();
    void OpenFolder() override { OpenFolder(true); }
    void CloseFolder() override;
    // A right press on the folder's tray-bar button pops up the folder-icon
    // menu there (x, y on the button).
    void ButtonMouseDown(TBoxMouseButton button, int32_t x, int32_t y) override;
    void MoveBy(int32_t dx, int32_t dy) override;
    // The caption: the name and the number of jigsaws.
    QString WindowCaption() const;
    // The folder's jigsaws in list (and drawing) order.
    std::vector<TJigNode*> SortedNodes() const;
    // Works out whether the scroll bar is needed and sets it up for the
    // client area; painting it is the caller's.
    void UpdateScrollBar();
    // The scroll bar reported a change: the position is taken and the area
    // it names repainted.
    void ScrollBarChange();
    bool OverScrollBar(int32_t x, int32_t y) override;
    // The jigsaw under a point of the client area (the last in list order
    // whose bounds hold it), or none.
    TBox* NodeAt(int32_t x, int32_t y) override;

    // --- Selection and dragging of the folder's jigsaws ---
    // Selects the run from the library's current jigsaw to the node.
    void SelectRange(TJigNode* node);
    int32_t SelectedCount() const;
    // The selected jigsaw with the highest ZOrder (the first of equals).
    TJigNode* TopSelectedNode() const;
    // Rubber band: shrunk by half a thumbnail on each side, it selects the
    // jigsaws it meets and deselects the rest. Returns the changed area.
    TRect SelectInRect(TMyBitmap* target, const TRect& band) override;
    // The selected jigsaws in list order, each brought to the front, and
    // the union of their bounds (empty when none).
    TRect CollectSelected(std::vector<TJigNode*>& list);
    // Ends a drag of jigsaws on this folder: moved by the offset within their
    // own folder, else their files moved into this folder's directory. A
    // name clash moves nothing; a failed copy stops at that jigsaw.
    TNodeDropResult DropNodes(const std::vector<TJigNode*>& list, int32_t dx, int32_t dy);

    void SetNodeSize(int32_t index);
    // The thumbnail size of the "Zoom jigsaw thumbnails" control, for every node.
    void ApplyNodeSize();
    // Reads the folder's jigsaws (headers only): when force, or when it has none.
    void LoadNodes(bool force);
    // One round of the demonstration: each jigsaw in list order becomes the
    // current one, is opened for play and, while the board has a solve gauge,
    // solves itself. The round ends early once the player stops the
    // auto-solve. Returns whether any jigsaw was played.
    bool RunDemo();
    // The last node with exactly this file name; none when absent.
    TJigNode* FindNodeByFileName(const QString& name) const;

    // The window's frame, close button, caption and scroll bar.
    void DrawFrame(TMyBitmap& target, int32_t mode);
    // The desk's boxes, in order, leaving out those hidden under the thumbnails in front.
    void DrawInSight(std::span<TJigNode* const> list, TMyBitmap& target, const TRect* clip, int32_t mode);

    // Layout: the 12 fields of a "Folders.ini" line.
    bool SetLayoutLine(const QString& line);
    QString GetLayoutLine() const;
    // Renames the button's caption after the folder was renamed.
    void UpdateButtonCaption() const;
};

// How deleting a folder ended.
enum class TFolderDeleteResult : uint8_t { Deleted, NotEmpty, Failed };

// The whole library.
class TJigFolders {
public:
    // Builds the library from the library root: the root's jigsaws and one
    // folder per sub-directory whose name does not begin with ".".
    TJigFolders();
    // Saves the layout, then frees the items from the last to the first.
    ~TJigFolders();
    TJigFolders(const TJigFolders&) = delete;
    TJigFolders& operator=(const TJigFolders&) = delete;

    int32_t VisibleButtons = 0;
    int32_t FirstButton = 1;
    TMyBitmap IconBitmap;
    // Item 0 the root; then the folders' icons and windows.
    std::vector<std::unique_ptr<TJigNode>> Items;
    TJigNode* CurrentNode = nullptr;
    TJigFolder* CurrentFolder = nullptr;
    bool PanelChanged = true;

    // Draws every library box in z order (the root, with its loose jigsaws,
    // first) onto the board bitmap, within the clip rectangle.
    void Paint(TMyBitmap& target, const TRect& clip);

    TJigFolder* Root() const;
    int32_t FolderCount() const { return int32_t(Items.size()) / 2 + 1; }
    // Every folder window other than the root, in item order.
    std::vector<TJigFolder*> Folders() const;

    // The first layout at start-up: icon frames, tidy layout, layout files.
    void InitLayout();
    // Items[1..] by CompareLibraryNodes; the root stays first.
    void SortItems();
    void DropThumbnails();
    // Boxes moved back onto a resized desk.
    void KeepOnDesk();
    // Boxes put again where their stored fractions fall on the desk as it is
    // now: the window's first size is not always its final one.
    void FollowDesk();
    void Tidy(TTidySender sender);
    TJigFolder* AddFolder(const QString& name);
    // The folder a folder command at a board point acts on: an icon stands
    // for its folder; none for the root or empty desk.
    TJigFolder* FolderForCommand(int32_t x, int32_t y) const;
    void OpenFolder(TJigFolder* folder);
    // Gives the folder's directory the new name; false (nothing changed) when
    // the name is not valid, already taken or the rename failed.
    bool RenameFolder(TJigFolder* folder, const QString& newName);
    // Removes an empty folder's directory and the folder; a folder holding
    // anything (hidden files too) is refused.
    TFolderDeleteResult DeleteFolder(TJigFolder* folder);
    // Moves a jigsaw with its saved game into another folder (the root
    // included); false when nothing moved.
    bool MoveNodeToFolder(TJigNode* node, TJigFolder* folder);

    // Both layout files, each replacing the old one whole; false when one
    // could not be written.
    bool SaveLayout() const;
    void LoadLayout();

    // The front-most open box at a point of the desk, else the root.
    TJigNode* BoxAt(int32_t x, int32_t y) const;
    TJigFolder* FindFolderByName(const QString& name) const;
    TJigFolder* FindFolderForFile(const QString& path) const;

    void LayoutFolderButtons();
    void HideFolderButtons() const;
    // The icon frames scaled by "Zoom folder icons", and the icons' sizes.
    void MakeIconBitmap();
    // Saves the game in play into the current jigsaw's saved game when it
    // changed (not while the demonstration runs). A save under way is
    // waited for first.
    TJigResult SaveCurrentGame();
    // The same save written while play goes on; done gets its result later.
    TJigResult StartSaveCurrentGame(std::function<void(const TJigResult&)> done);
    // Makes the folder the current one (the only Selected folder).
    void SelectFolder(TJigFolder* folder);
    // Makes node (none allowed) current and the only selected jigsaw: every
    // other folder's jigsaws are deselected, and folder's own too when clearOwn.
    void SelectNode(TJigFolder* folder, TJigNode* node, bool clearOwn);
    // Hot-tracks the folder icon under the point (none for (-1, -1)).
    void HoverIcons(int32_t x, int32_t y);

    // A folder that is being freed is no longer current.
    void ForgetFolder(const TJigFolder* folder);

private:
    void TidyNodes();
    void TidyIcons();
    void LoadFolderLayout(const QString& path);
    void LoadNodeLayout(const QString& path);
    int32_t IconRowTop() const;
};

// The one library; made when the main window is first shown.
extern std::unique_ptr<TJigFolders> JigFolders;
// The jigsaw's opening screen paints the library, while there is one.
void PaintLibraryOnOpeningScreen(TJigsaw& jigsaw);
// Z-order counter of library boxes.
extern int32_t LibraryZCounter;
// Where the next folder window other than the root is placed.
extern TPoint FolderWindowCascade;
inline constexpr TPoint folderWindowCascadeStart{20, 190};
// Gives each folder button its own group number.
extern int32_t FolderButtonGroupCounter;

// List order of library boxes: jigsaws by title, then file name (both without
// regard to case); folders, icons and jigsaws of a folder that sorts by file
// name by file name alone. Negative, 0 or positive.
int32_t CompareLibraryNodes(const TJigNode& a, const TJigNode& b);
// Thumbnail box size for a base size: width, height and spacing.
struct TNodeSize {
    int32_t Width, Height, Spacing;
};
TNodeSize NodeSizeFor(int32_t index);
// Percent of a started jigsaw's pieces that are solved; 0 for no pieces.
int32_t SolvedPercent(int32_t solvedCount, int32_t pieceCount);

// Makes the library the first time (start-up layout included).
void CreateLibrary();
// Rebuilds the library from the disk: the marker file is deleted, the layout
// saved and read back unless noSave, the board repainted.
void ReloadLibrary(bool noSave);
// True while the marker file asking for a rebuild exists.
bool InstallMarkerExists();
// After a jigsaw was saved into the library at path: the layout saved, the
// jigsaws of its folder read again, the layout applied again.
void UpdateLibraryAfterSaving(const QString& path);
// Frees the library (its layout saved).
void FreeLibrary();
// Redraws an area of the board bitmap with the library on it and has the
// board control repaint it.
void RepaintLibraryRect(const TRect& r);
// The control panel shows the current jigsaw: it is painted again.
void InvalidateLibraryPanel();
// Zooms a rectangle from one box's bounds to another's on the board (20
// frames of 10 ms). A second zoom while one runs returns at once.
void AnimateLibraryZoom(const TRect& from, const TRect& to);
// True while a zoom runs: the library's mouse waits.
bool LibraryZoomRunning();
// A library being freed ends any drag of its jigsaws.
void ForgetLibraryDrag();

// The saved game (".jss") beside a jigsaw file.
struct TJigHeader;
QString SavedGamePathOf(QString jigsawPath);
// Reads and fixes a jigsaw file's header without any message: false when the
// file cannot be opened, is shorter than a header or its header is damaged
// (one bad file must not stop the library or its panel).
bool ReadLibraryHeader(const QString& path, TJigHeader& header);
// Renames a jigsaw file and its saved game (".jss") from one path to another;
// either both move or nothing does. False when the target exists or a rename failed.
bool MoveJigsawFiles(const QString& fromPath, const QString& toPath);
