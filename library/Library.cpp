/*
 * Keeps the jigsaw library shown on the board: a root folder for the library folder itself, and
 * for each subfolder a folder icon plus a folder window, each holding jigsaw nodes read from its
 * ".jsm" files. TJigFolders owns every item in Items, with the root always first and each icon
 * pushed just before its folder; a node's path is built by walking Parent links up to the root.
 * Globals shared across rebuilds hold the z-order counter, the cascade position of new folder
 * windows and the folder button counter. Saving the game in play goes through CurrentNode, and
 * moving a jigsaw always takes its ".jss" saved game along.
 */
#include "library/Library.h"

#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/Gui.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/JigFileReader.h"
#include "engine/Jigsaw.h"
#include "library/LibraryEntries.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

TLibraryOptions LibraryOptions;
std::unique_ptr<TJigFolders> JigFolders;
// Raised by every BringToFront, so a higher ZOrder is newer and in front; each new TJigFolders
// starts it again at 0.
int32_t LibraryZCounter = 0;
// Where the next subfolder window opens; each TJigFolder with a parent takes it and then moves it
// on by CascadeStep.
TPoint FolderWindowCascade = folderWindowCascadeStart;
// Never reset here, so button names "FolderBtn1", "FolderBtn2" and so on stay distinct across
// library rebuilds.
int32_t FolderButtonGroupCounter = 0;

void PaintLibraryOnOpeningScreen(TJigsaw& jigsaw)
{
    // JigFolders is looked up on every paint, so the hook draws whichever library exists at the
    // time, and nothing between FreeLibrary and CreateLibrary.
    jigsaw.PaintLibrary = [](TMyBitmap& target, const TRect& clip) {
        if (JigFolders)
            JigFolders->Paint(target, clip);
    };
}

bool ReadLibraryHeader(const QString& path, TJigHeader& header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TJigFileReader reader(file);
    TJigHeader read;
    // On a failed read the caller's header is left untouched; on success it gets the header after
    // FixHeader, never the raw one.
    if (!reader.readHeader(read))
        return false;
    TJigsaw::FixHeader(read);
    header = read;
    return true;
}

namespace {

const QString jigsawExtension = QStringLiteral(".jsm");
const QString savedGameExtension = QStringLiteral(".jss");
const QString boardControl = QStringLiteral("PaintBox1");

QString withTrailingSlash(const QString& name)
{
    return name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/');
}

// The title of a jigsaw file's header; empty when the header cannot be read.
QString ReadTitle(const QString& path)
{
    TJigHeader header;
    return ReadLibraryHeader(path, header) ? header.Title.toQString() : QString();
}

int32_t CompareText(const QString& a, const QString& b)
{
    // A collator is costly to set up; one per thread serves every sort.
    thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

// x := (x + step) mod limit, where a desk too small for the cascade starts again at 0.
int32_t CascadeStep(int32_t value, int32_t deskSize)
{
    // Worked example with a limit of 600 and a step of 24: 588 becomes 612 % 600 = 12. A limit of
    // 0 or less pins the cascade at 0 instead of dividing by it.
    const int32_t limit = deskSize - cascadeMarginPixels;
    if (limit <= 0)
        return 0;
    return (value + cascadeStepPixels) % limit;
}

} // namespace

QString SavedGamePathOf(QString jigsawPath)
{
    // The extension is matched case-insensitively, so "a.JSM" gives "a.jss"; a path without it
    // just gains ".jss", so "a.txt" gives "a.txt.jss".
    if (jigsawPath.endsWith(jigsawExtension, Qt::CaseInsensitive))
        jigsawPath.chop(jigsawExtension.size());
    return jigsawPath + savedGameExtension;
}

QString DeleteFolderPrompt(const QString& folderName)
{
    return QStringLiteral("You are about to delete the empty folder %1. This action cannot be undone.\n\n"
                          "Press Ok to delete this folder.")
        .arg(folderName);
}

TNodeSize NodeSizeFor(int32_t index)
{
    // The index is clamped, so any value is accepted. With a base of 140: width 156, height
    // nearbyint(100) + 31 = 131, spacing 156 / 5 = 31.
    const int32_t base = NodeSizeTable[size_t(std::clamp(index, 0, maxNodeSizeIndex))];
    const int32_t width = base + 16;
    const auto height = int32_t(std::nearbyint(base / 1.4)) + 31;
    return {width, height, width / 5};
}

int32_t SolvedPercent(int32_t solvedCount, int32_t pieceCount)
{
    // A zero or negative piece count gives 0 rather than dividing by it; the solved count is
    // clamped, so 5 of 4 reads 100 and -1 of 4 reads 0.
    if (pieceCount <= 0)
        return 0;
    // Rounded to nearest, halves to even: 2 of 3 reads 67.
    return int32_t(std::nearbyint(double(std::clamp(solvedCount, 0, pieceCount)) * 100.0 / pieceCount));
}

int32_t CompareLibraryNodes(const TJigNode& a, const TJigNode& b)
{
    // Only the kind and parent of a decide the rule: jigsaws compare by title first, unless their
    // folder sorts by file name. Ties, folders and icons fall back to the file name.
    if (a.Kind == bkJigsaw && !(a.Parent && a.Parent->SortByFileName)) {
        if (const int32_t byTitle = CompareText(a.Title, b.Title); byTitle != 0)
            return byTitle;
    }
    return CompareText(a.FileName, b.FileName);
}

// ---------------------------------------------------------------------------
// TJigNode

TJigNode::TJigNode(TBoxKind kind, TJigFolder* parent, const QString& fileName)
    : TBox(kind), FileName(fileName), Parent(parent)
{
}

// Each node reads its header's title once, here, so LoadNodes costs one header read per file; an
// unreadable header leaves the title empty.
TJigNode::TJigNode(TJigFolder* folder, const QString& fileName) : TJigNode(bkJigsaw, folder, fileName)
{
    Open = true;
    Hidden = false;
    Width = uint16_t(folder->NodeWidth);
    Height = uint16_t(folder->NodeHeight);
    BringToFront();
    Title = ReadTitle(GetPath());
}

TJigNode::~TJigNode() = default;

bool TJigNode::IsBoard() const
{
    // The root's FileName is the library folder itself, so only the root matches.
    return FileName == JigsawsFolder();
}

void TJigNode::BringToFront()
{
    ++LibraryZCounter;
    ZOrder = LibraryZCounter;
}

void TJigNode::MoveBy(int32_t dx, int32_t dy)
{
    SetPosition(Left + dx, Top + dy);
}

QString TJigNode::GetPath() const
{
    // Each ancestor's FileName ends with "/", so for example root "L/", folder "Animals/" and file
    // "cat.jsm" give "L/Animals/cat.jsm".
    QString path = FileName;
    for (const TJigFolder* folder = Parent; folder; folder = folder->Parent)
        path.prepend(folder->FileName);
    return path;
}

QString TJigNode::SavedGamePath() const
{
    return SavedGamePathOf(GetPath());
}

bool TJigNode::HasSavedGame() const
{
    return QFileInfo::exists(SavedGamePath());
}

TJigResult TJigNode::SaveGame()
{
    // Without a game object there is nothing to save, which counts as success.
    if (!JigsawObj)
        return TJigResult::success();
    TJigResult saved = TJigResult::success();
    // The callback only records the result; WaitForSaves then blocks until it has run, which makes
    // this the synchronous form of StartSaveGame. A failure to start is returned at once.
    const TJigResult started = StartSaveGame([&saved](const TJigResult& result) { saved = result; });
    if (!started)
        return started;
    JigsawObj->WaitForSaves();
    return saved;
}

TJigResult TJigNode::StartSaveGame(std::function<void(const TJigResult&)> done)
{
    if (!JigsawObj)
        return TJigResult::success();
    const QString savedGame = SavedGamePath();
    // A saved game that already exists keeps its path, so the caller's callback is passed on
    // unchanged.
    if (HasSavedGame())
        return JigsawObj->StartSaveGame(savedGame, std::move(done));
    // A first save creates the ".jss" file, so when it succeeds OpenJigsawPathChanged, if set, is
    // told the new path before the caller's callback runs.
    return JigsawObj->StartSaveGame(savedGame, [savedGame, done = std::move(done)](const TJigResult& saved) {
        if (saved && LibraryOptions.OpenJigsawPathChanged)
            LibraryOptions.OpenJigsawPathChanged(savedGame);
        if (done)
            done(saved);
    });
}

void TJigNode::SetPosition(int32_t x, int32_t y)
{
    Left = x;
    Top = y;
    // The fractions of the desk are left as they were when a desk size is zero, avoiding division
    // by zero.
    if (JigConfig.DeskWidth > 0)
        RelX = double(x) / JigConfig.DeskWidth;
    if (JigConfig.DeskHeight > 0)
        RelY = double(y) / JigConfig.DeskHeight;
}

void TJigNode::SetGridPosition(int32_t i)
{
    // The root is not laid out as a grid; its jigsaws keep the positions they already have.
    if (!Parent || Parent->IsBoard())
        return;
    const TRect r = Parent->ClientRect();
    const int32_t s = Parent->NodeSpacing;
    // At least one column. Example: client width 350, node width 100, spacing 10 gives 350 / 110 =
    // 3 columns, so i = 4 lands in column 1, row 1: Left = r.Left + 10 + 110, Top = r.Top + 10 +
    // Height + 10.
    const int32_t cols = std::max(1, r.width() / std::max(1, Width + s));
    Left = r.Left + s + (i % cols) * (Width + s);
    Top = r.Top + s + (i / cols) * (Height + s);
    // The grid scrolls with the folder: nodes move up by the scroll position.
    if (Parent->ScrollBarVisible)
        Top -= Parent->ScrollPosition;
}

// ---------------------------------------------------------------------------
// TJigFolderIcon

TJigFolderIcon::TJigFolderIcon(TJigFolder* root, const QString& name)
    : TJigNode(bkFolderIcon, root, withTrailingSlash(name))
{
    Open = true;
    BringToFront();
}

// ---------------------------------------------------------------------------
// TJigFolder

TJigFolder::TJigFolder(TJigFolder* parent, const QString& name)
    : TJigNode(bkFolder, parent, withTrailingSlash(name))
{
    Open = false;
    BringToFront();
    // Only the folder whose name equals importedFolderName sorts its jigsaws by file name.
    SortByFileName = name == QLatin1String(importedFolderName);
    Width = folderWidthPixels;
    Height = folderHeightPixels;
    SetNodeSize(LibraryOptions.NodeSizerPos);
    // The root spans the whole desk, clamped to fit uint16_t, and takes ZOrder 0 so every other
    // box lies in front of it.
    if (!parent) {
        SetPosition(0, 0);
        Width = uint16_t(std::clamp(JigConfig.DeskWidth, 0, 65535));
        Height = uint16_t(std::clamp(JigConfig.DeskHeight, 0, 65535));
        ZOrder = 0;
    } else {
        SetPosition(FolderWindowCascade.X, FolderWindowCascade.Y);
        FolderWindowCascade.X = CascadeStep(FolderWindowCascade.X, JigConfig.DeskWidth);
        FolderWindowCascade.Y = CascadeStep(FolderWindowCascade.Y, JigConfig.DeskHeight);
    }
    Colour = LibraryOptions.BoxMatchBG ? LibraryOptions.BoardColour : LibraryOptions.TrayColour;
    // Every folder, the root included, gets a numbered button; the root's is created hidden.
    FolderButtonGroupCounter += 1;
    ButtonName = QStringLiteral("FolderBtn%1").arg(FolderButtonGroupCounter);
    mainWindow().createFolderButton(ButtonName, FileName, FolderButtonGroupCounter);
    if (!parent)
        mainWindow().setVisible(ButtonName, false);
}

TJigFolder::~TJigFolder()
{
    mainWindow().freeFolderButton(ButtonName);
}

TRect TJigFolder::ClientRect() const
{
    // The scroll bar's width is taken off the client area, so SetGridPosition never puts nodes
    // beneath it.
    TRect r = TBox::ClientRect();
    if (ScrollBarVisible)
        r.Right -= folderScrollBarPixels;
    return r;
}

void TJigFolder::ToggleOpen()
{
    if (IsBoard())
        return;
    // A zoom pumps messages: a click arriving during it must not start
    // another; the button, which has toggled itself, shows the window again.
    if (LibraryZoomRunning()) {
        mainWindow().setChecked(ButtonName, Open);
        return;
    }
    if (JigsawObj)
        JigsawObj->PlayEventSound(TBoxes::soundShowHideTray);
    // The zoom needs an icon to zoom from or to, so a folder without one just opens or closes.
    const bool exploding = JigsawObj && JigsawObj->TrayOptions.Exploding && Icon;
    if (Open) {
        // When closing, the folder is hidden and the board updated before the zoom, so the
        // animation runs over a board without the folder; when opening, the zoom runs first and
        // the folder is shown after it.
        CloseFolder();
        if (exploding) {
            mainWindow().updateBoardNow();
            AnimateLibraryZoom(BoundsRect(), Icon->BoundsRect());
        }
    } else {
        KeepCaptionClearOfPanel();
        if (exploding)
            AnimateLibraryZoom(Icon->BoundsRect(), BoundsRect());
        OpenFolder(true);
        RepaintLibraryRect(BoundsRect());
    }
    mainWindow().setChecked(ButtonName, Open);
    CloseState = closeNormal;
    mainWindow().updateBoardNow();
}

void TJigFolder::OpenFolder(bool select)
{
    Open = true;
    CloseState = closeNormal;
    // Files are only read when Nodes is empty, so reopening a folder keeps its nodes and their
    // positions.
    LoadNodes(false);
    if (IsBoard())
        return;
    BringToFront();
    if (select && JigFolders)
        JigFolders->SelectFolder(this);
}

void TJigFolder::KeepCaptionClearOfPanel()
{
    MainWindowLink& window = mainWindow();
    const QString panelName = QStringLiteral("CtrlPanel");
    if (IsBoard() || !window.isVisible(panelName))
        return;
    // Nothing moves unless the caption overlaps the panel, and the move is skipped when the
    // caption would then run past the desk's bottom.
    const QRect panel = window.controlRectOnBoard(panelName);
    if (panel.isEmpty() || IntersectRect(CaptionRect(), TRect::fromQRect(panel)).isEmpty())
        return;
    const int32_t top = panel.y() + panel.height() + panelClearancePixels;
    if (top + (CaptionRect().Bottom - Top) > JigConfig.DeskHeight)
        return;
    MoveBy(0, top - Top);
}

void TJigFolder::CloseFolder()
{
    Open = false;
    CloseState = closePressed;
    RepaintLibraryRect(BoundsRect());
}

void TJigFolder::MoveBy(int32_t dx, int32_t dy)
{
    // The nodes move with the window, so the jigsaws keep their places within it.
    TJigNode::MoveBy(dx, dy);
    for (const auto& node : Nodes)
        node->MoveBy(dx, dy);
}

void TJigFolder::SetNodeSize(int32_t index)
{
    NodeSizeIndex = std::clamp(index, 0, maxNodeSizeIndex);
    const TNodeSize size = NodeSizeFor(NodeSizeIndex);
    NodeWidth = size.Width;
    NodeHeight = size.Height;
    NodeSpacing = size.Spacing;
}

void TJigFolder::ApplyNodeSize()
{
    SetNodeSize(LibraryOptions.NodeSizerPos);
    for (const auto& node : Nodes) {
        node->Width = uint16_t(NodeWidth);
        node->Height = uint16_t(NodeHeight);
        // Thumbnails were made for the old size; dropping them means they are made again at the
        // new size when next drawn.
        node->FreeThumbnail();
    }
}

void TJigFolder::LoadNodes(bool force)
{
    if (!force && !Nodes.empty())
        return;
    const TBusyCursor busy(true, false);
    // CurrentNode is cleared before Nodes, since clearing Nodes destroys the node it may point to.
    if (JigFolders && JigFolders->CurrentNode && JigFolders->CurrentNode->Parent == this)
        JigFolders->CurrentNode = nullptr;
    Nodes.clear();
    // Headers only: thumbnails are made when first drawn. O(n) in the files.
    QDirIterator it(GetPath(), {QLatin1Char('*') + jigsawExtension},
                    QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        // A FIFO or a device by a jigsaw's name would block the first read for good.
        if (IsRegularFile(it.filePath()))
            Nodes.push_back(std::make_unique<TJigNode>(this, it.fileName()));
    }
}

TJigNode* TJigFolder::FindNodeByFileName(const QString& name) const
{
    // Searched from the back, so among nodes with the same name the last one added is found.
    for (auto it = Nodes.rbegin(); it != Nodes.rend(); ++it)
        if ((*it)->FileName == name)
            return it->get();
    return nullptr;
}

void TJigFolder::UpdateButtonCaption() const
{
    mainWindow().setCaption(ButtonName, FileName);
}

// ---------------------------------------------------------------------------
// TJigFolders

bool IsInsideLibrary(const QFileInfo& folder)
{
    // A link to a folder elsewhere is not one of the library's: its jigsaws
    // would be moved, deleted and written outside the library.
    if (!folder.isSymLink())
        return true;
    // Example: with the root at "/u/J", a link resolving to "/u/J/A" is inside; one resolving to
    // "/u/J" itself, or a broken link with an empty canonical path, is not.
    const QString root = QFileInfo(JigsawsFolder()).canonicalFilePath();
    const QString target = folder.canonicalFilePath();
    return !root.isEmpty() && !target.isEmpty() && target.startsWith(root + QLatin1Char('/'));
}

TJigFolders::TJigFolders()
{
    LibraryZCounter = 0;
    FirstButton = 1;
    // The root is pushed first and stays at Items[0]; Root(), Folders(), BoxAt() and SortItems()
    // all rely on that. Opening it loads its jigsaws at once.
    auto root = std::make_unique<TJigFolder>(nullptr, JigsawsFolder());
    TJigFolder* rootFolder = root.get();
    Items.push_back(std::move(root));
    rootFolder->OpenFolder(true);
    CurrentFolder = rootFolder;
    CurrentNode = nullptr;
    PanelChanged = true;
    QDirIterator it(JigsawsFolder(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        // Folders whose names start with "." are skipped, as are links to folders outside the
        // library.
        if (!name.startsWith(QLatin1Char('.')) && IsInsideLibrary(it.fileInfo()))
            AddFolder(name);
    }
}

TJigFolders::~TJigFolders()
{
    // Every destruction saves the layout, including the one in ReloadLibrary.
    SaveLayout();
    CurrentNode = nullptr;
    CurrentFolder = nullptr;
    // Items are destroyed from the back, so each folder's destructor frees its button while the
    // root still exists.
    while (!Items.empty())
        Items.pop_back();
}

TJigFolder* TJigFolders::Root() const
{
    return static_cast<TJigFolder*>(Items.front().get());
}

std::vector<TJigFolder*> TJigFolders::Folders() const
{
    std::vector<TJigFolder*> folders;
    for (size_t i = 1; i < Items.size(); ++i)
        if (Items[i]->Kind == bkFolder)
            folders.push_back(static_cast<TJigFolder*>(Items[i].get()));
    return folders;
}

TJigFolder* TJigFolders::AddFolder(const QString& name)
{
    // Icon and folder are linked to each other; the icon is a third of IconBitmap wide, because
    // the bitmap holds three frames side by side, but never narrower than iconMinWidthPixels.
    auto icon = std::make_unique<TJigFolderIcon>(Root(), name);
    auto folder = std::make_unique<TJigFolder>(Root(), name);
    icon->Folder = folder.get();
    folder->Icon = icon.get();
    icon->Width = uint16_t(std::max(iconMinWidthPixels, IconBitmap.Width / 3));
    icon->Height = uint16_t(IconBitmap.Height + iconNameBandPixels);
    TJigFolder* added = folder.get();
    Items.push_back(std::move(icon));
    Items.push_back(std::move(folder));
    return added;
}

void TJigFolders::SortItems()
{
    if (Items.size() < 2)
        return;
    // The root stays first. The sort is stable, so items that compare equal keep their order.
    std::stable_sort(Items.begin() + 1, Items.end(),
                     [](const auto& a, const auto& b) { return CompareLibraryNodes(*a, *b) < 0; });
}

void TJigFolders::DropThumbnails()
{
    for (const auto& item : Items)
        if (item->Kind == bkFolder)
            for (const auto& node : static_cast<TJigFolder*>(item.get())->Nodes)
                node->FreeThumbnail();
}

void TJigFolders::MakeIconBitmap()
{
    const int32_t p = LibraryOptions.FolderSizerPos;
    const TMyBitmap* image = LibraryOptions.FolderImage;
    const int32_t imageWidth = image ? image->Width : defaultFolderImageWidth;
    const int32_t imageHeight = image ? image->Height : defaultFolderImageHeight;
    // FolderSizerPos scales the frames: with p = 10, a 90×30 image gives fw = 90·10/30 = 30 (one
    // frame at its own width) and fh = 30·10/10 = 30; p = 20 doubles both. The max keeps them at
    // least 1.
    const int32_t fw = std::max(1, imageWidth * p / 30);
    const int32_t fh = std::max(1, imageHeight * p / 10);
    IconBitmap.SetSize(3 * fw, fh);
    IconBitmap.Clear();
    // With no image, or one under 3 pixels wide, the bitmap stays cleared and only the icon sizes
    // are updated.
    if (image && image->Width >= 3) {
        const int32_t sourceWidth = image->Width / 3;
        // Square frames take the skin's stretch; others are scaled smoothly
        // to the cell, which is what the stretch does for a cell of their shape.
        // Copied, not blended: the cleared bitmap's transparency must not eat the frame's.
        for (int32_t i = 0; i < 3; ++i) {
            if (sourceWidth == image->Height) {
                TGui::DrawStretchedCell(IconBitmap, *image, i * fw, 0, fw, fh, i, bmCopy);
                continue;
            }
            TMyBitmap frame;
            frame.SetSize(sourceWidth, image->Height);
            frame.Blit(frame.GetClientRect(), *image, Bounds(i * sourceWidth, 0, sourceWidth, image->Height),
                       bmCopy);
            frame.ResampleBilinear(fw, fh);
            IconBitmap.Blit(Bounds(i * fw, 0, fw, fh), frame, frame.GetClientRect(), bmCopy);
        }
    }
    for (const auto& item : Items) {
        if (item->Kind != bkFolderIcon)
            continue;
        item->Width = uint16_t(fw <= iconMinWidthPixels ? iconMinWidthPixels : fw);
        item->Height = uint16_t(fh + iconNameBandPixels);
    }
}

TJigNode* TJigFolders::BoxAt(int32_t x, int32_t y) const
{
    // The root at Items[0] is skipped. Among open, visible boxes that hold the point and pass
    // HitTest, the one with the highest ZOrder wins; otherwise the root is returned, so the result
    // is never null.
    TJigNode* found = nullptr;
    for (size_t i = 1; i < Items.size(); ++i) {
        TJigNode* box = Items[i].get();
        const bool holds =
            x >= box->Left && x < box->Left + box->Width && y >= box->Top && y < box->Top + box->Height;
        if (!box->Open || box->Hidden || !holds || !box->HitTest(x, y))
            continue;
        if (!found || box->ZOrder > found->ZOrder)
            found = box;
    }
    return found ? found : Root();
}

TJigFolder* TJigFolders::FindFolderByName(const QString& name) const
{
    for (const auto& item : Items)
        if (item->Kind == bkFolder && item->FileName == name)
            return static_cast<TJigFolder*>(item.get());
    return nullptr;
}

TJigFolder* TJigFolders::FindFolderForFile(const QString& path) const
{
    // The path up to and including its last "/"; a file directly in the library folder belongs to
    // the root.
    const QString folderPart = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (folderPart == Root()->FileName)
        return Root();
    return FindFolderByName(ParentFolderName(path));
}

TJigFolder* TJigFolders::FolderForCommand(int32_t x, int32_t y) const
{
    TJigNode* box = BoxAt(x, y);
    TJigFolder* folder = nullptr;
    if (box->Kind == bkFolderIcon)
        folder = static_cast<TJigFolderIcon*>(box)->Folder;
    else if (box->Kind == bkFolder)
        folder = static_cast<TJigFolder*>(box);
    // The root is never the target of a folder command.
    return folder && !folder->IsBoard() ? folder : nullptr;
}

void TJigFolders::OpenFolder(TJigFolder* folder)
{
    if (folder && !folder->IsBoard())
        folder->ToggleOpen();
}

bool TJigFolders::RenameFolder(TJigFolder* folder, const QString& newName)
{
    // Refused names include those starting with ".", which the constructor would skip on the next
    // rebuild.
    if (!folder || folder->IsBoard() || !IsValidName(newName) || newName.startsWith(QLatin1Char('.')) ||
        !IsLayoutSafeName(newName))
        return false;
    // The trailing "/" is removed for the directory rename.
    QString oldPath = folder->GetPath();
    oldPath.chop(1);
    const QString parentPath = folder->Parent->GetPath();
    const QString newPath = parentPath + newName;
    if (newPath == oldPath)
        return true;
    // rename() would replace an empty directory of that name: refuse instead.
    if (QFileInfo::exists(newPath) || !QDir().rename(oldPath, newPath))
        return false;
    // Nodes need no update, since GetPath reads the folder's FileName each time.
    folder->FileName = newName + QLatin1Char('/');
    if (folder->Icon)
        folder->Icon->FileName = folder->FileName;
    folder->UpdateButtonCaption();
    if (folder->Open)
        RepaintLibraryRect(folder->BoundsRect());
    if (folder->Icon)
        RepaintLibraryRect(folder->Icon->BoundsRect());
    return true;
}

TFolderDeleteResult TJigFolders::DeleteFolder(TJigFolder* folder)
{
    if (!folder || folder->IsBoard())
        return TFolderDeleteResult::Failed;
    QString path = folder->GetPath();
    path.chop(1);
    // NotEmpty is only reported while the folder still exists; a folder already gone counts as
    // Failed.
    if (!IsFolderEmpty(path))
        return QFileInfo::exists(path) ? TFolderDeleteResult::NotEmpty : TFolderDeleteResult::Failed;
    if (!QDir().rmdir(path))
        return TFolderDeleteResult::Failed;
    // Bounds and the icon pointer are read before erase_if destroys both items; ForgetFolder runs
    // first, so CurrentFolder and CurrentNode never point into them.
    const TRect folderBounds = folder->BoundsRect();
    const TRect iconBounds = folder->Icon ? folder->Icon->BoundsRect() : TRect{};
    ForgetFolder(folder);
    const TJigNode* icon = folder->Icon;
    std::erase_if(Items, [&](const auto& item) { return item.get() == folder || item.get() == icon; });
    RepaintLibraryRect(folderBounds);
    RepaintLibraryRect(iconBounds);
    if (JigsawObj)
        JigsawObj->PlayBoxSound(TBoxes::soundDeleteTray);
    return TFolderDeleteResult::Deleted;
}

void TJigFolders::ForgetFolder(const TJigFolder* folder)
{
    if (CurrentFolder == folder)
        CurrentFolder = Root();
    if (CurrentNode && CurrentNode->Parent == folder)
        CurrentNode = nullptr;
}

bool TJigFolders::MoveNodeToFolder(TJigNode* node, TJigFolder* folder)
{
    if (!node || !folder || !node->Parent || node->Parent == folder || node->Kind != bkJigsaw)
        return false;
    TJigFolder* from = node->Parent;
    // The files move first; the in-memory lists change only once the move has succeeded.
    if (!MoveJigsawFiles(node->GetPath(), folder->GetPath() + node->FileName))
        return false;
    auto it =
        std::find_if(from->Nodes.begin(), from->Nodes.end(), [&](const auto& n) { return n.get() == node; });
    // A node missing from its parent's list has still had its files moved, so this is success.
    if (it == from->Nodes.end())
        return true;
    std::unique_ptr<TJigNode> moved = std::move(*it);
    from->Nodes.erase(it);
    // A folder not yet opened reads its jigsaws when it first opens.
    if (!folder->IsBoard() && folder->Nodes.empty() && !folder->Open) {
        if (CurrentNode == node)
            CurrentNode = nullptr;
        return true;
    }
    moved->Parent = folder;
    moved->Width = uint16_t(folder->NodeWidth);
    moved->Height = uint16_t(folder->NodeHeight);
    // The thumbnail was made at the old folder's node size.
    moved->FreeThumbnail();
    folder->Nodes.push_back(std::move(moved));
    return true;
}

namespace {

// The jigsaw whose game in play has something to save (never while the demonstration runs).
TJigNode* nodeToSave(TJigNode* current)
{
    if (LibraryOptions.DemoRunning && LibraryOptions.DemoRunning())
        return nullptr;
    // current may be null, in which case there is nothing to save.
    if (JigsawObj && JigsawObj->IsPlaying() && JigsawObj->HasUnsavedPlay())
        return current;
    return nullptr;
}

} // namespace

TJigResult TJigFolders::SaveCurrentGame()
{
    // A save under way ends first: a failure of it marks the game unsaved again.
    if (JigsawObj)
        JigsawObj->WaitForSaves();
    TJigNode* node = nodeToSave(CurrentNode);
    return node ? node->SaveGame() : TJigResult::success();
}

TJigResult TJigFolders::StartSaveCurrentGame(std::function<void(const TJigResult&)> done)
{
    TJigNode* node = nodeToSave(CurrentNode);
    return node ? node->StartSaveGame(std::move(done)) : TJigResult::success();
}

// ---------------------------------------------------------------------------
// Moving files and rebuilding

bool MoveJigsawFiles(const QString& fromPath, const QString& toPath)
{
    const QString fromGame = SavedGamePathOf(fromPath);
    const QString toGame = SavedGamePathOf(toPath);
    const bool hasGame = QFileInfo::exists(fromGame);
    // QFile::rename does not overwrite, so an existing jigsaw or saved game at the target is
    // refused up front; the same path is refused too.
    if (fromPath == toPath || QFileInfo::exists(toPath) || (hasGame && QFileInfo::exists(toGame)))
        return false;
    // The saved game moves first: should the jigsaw then fail to move, the
    // game is put back, so the two never end up in different folders.
    if (hasGame && !QFile::rename(fromGame, toGame))
        return false;
    if (!QFile::rename(fromPath, toPath)) {
        if (hasGame)
            QFile::rename(toGame, fromGame);
        return false;
    }
    return true;
}

bool InstallMarkerExists()
{
    return QFileInfo::exists(UserDataFolder() + QLatin1String(installMarkerName));
}

void CreateLibrary()
{
    JigFolders = std::make_unique<TJigFolders>();
    // The layout is set up only after every folder and icon exists.
    JigFolders->InitLayout();
}

void FreeLibrary()
{
    // Any drag is forgotten before the nodes it may refer to are freed.
    ForgetLibraryDrag();
    JigFolders.reset();
}

void ReloadLibrary(bool noSave)
{
    const QString marker = UserDataFolder() + QLatin1String(installMarkerName);
    // The install marker is removed before the rebuild, so InstallMarkerExists reads false from
    // then on.
    if (QFileInfo::exists(marker))
        QFile::remove(marker);
    if (JigFolders && !noSave)
        JigFolders->SaveLayout();
    // The old library saves its layout once more as it is freed.
    JigFolders.reset();
    JigFolders = std::make_unique<TJigFolders>();
    JigFolders->MakeIconBitmap();
    // Tidy arranges every item first; LoadLayout then puts back saved positions. With noSave the
    // tidy layout stays, and the old layout is still saved when the old library is freed.
    JigFolders->Tidy(TTidySender::TidyPrimaryItem);
    if (!noSave)
        JigFolders->LoadLayout();
    const QSize board = mainWindow().controlSize(boardControl);
    // The whole board control is repainted, since every box may have moved.
    RepaintLibraryRect(Bounds(0, 0, board.width(), board.height()));
}

void UpdateLibraryAfterSaving(const QString& path)
{
    if (!JigFolders)
        return;
    // The layout is saved before the folder's nodes are read again and loaded after, so the
    // rebuilt nodes get back their positions. A path with no matching folder reloads no nodes.
    JigFolders->SaveLayout();
    if (TJigFolder* folder = JigFolders->FindFolderForFile(path))
        folder->LoadNodes(true);
    JigFolders->LoadLayout();
}

void TJigFolder::ButtonMouseDown(TBoxMouseButton button, int32_t x, int32_t y)
{
    if (button != mbRight)
        return;
    // x and y are relative to the button, so its rectangle on the board gives the menu's position.
    const QRect r = mainWindow().controlRectOnBoard(ButtonName);
    mainWindow().popupMenu(QStringLiteral("PopupTrayIcon"), QPoint(r.left() + x, r.top() + y));
}
