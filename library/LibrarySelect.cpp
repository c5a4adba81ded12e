// What the mouse does to the library's boxes: hit tests, selecting jigsaws
// (click, range, rubber band), dragging them within a folder or into another
// one (their files move), scrolling a folder window.
#include "library/Library.h"

#include "core/MainWindowLink.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// A folder icon takes a click only where its picture is this opaque.
constexpr uint32_t iconHitAlpha = 252;

// The file name up to its first ".", as the clash message names it.
QString clashName(const QString& fileName)
{
    // Returns the text before the first dot, or the whole name when it has none: "Sea.old.jsm"
    // gives "Sea".
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

} // namespace

// ---------------------------------------------------------------------------
// Hit tests

bool TJigNode::IsFront() const
{
    // With no library to compare against, a jigsaw counts as in front.
    if (!JigFolders)
        return true;
    const auto& items = JigFolders->Items;
    // True when no item after the first one in Items has a higher ZOrder. The first item is left
    // out of the comparison, and a jigsaw with an equal ZOrder still counts as in front.
    return std::none_of(items.begin() + (items.empty() ? 0 : 1), items.end(),
                        [this](const auto& item) { return item->ZOrder > ZOrder; });
}

// Answers true for every point, whereas a folder icon tests how opaque its picture is.
bool TJigNode::HitTest(int32_t /*x*/, int32_t /*y*/) const
{
    return true;
}

bool TJigFolderIcon::HitTest(int32_t x, int32_t y) const
{
    if (!JigFolders)
        return false;
    const TMyBitmap& icons = JigFolders->IconBitmap;
    // fw is a third of the icon bitmap's width. Only the leftmost third is tested, centred across
    // the box's Width.
    const int32_t fw = icons.Width / 3;
    const int32_t dx = x - Left;
    const int32_t dy = y - Top;
    // Example: Width 80 and a 144-pixel bitmap give fw 48 and a margin of (80-48)/2 = 16. A click
    // 20 pixels right of Left reads picture column 4, while one 70 pixels right gives px 54 and
    // misses.
    const int32_t px = dx - (Width - fw) / 2;
    // Points outside the picture's rows or columns, a bitmap with no width, and any bitmap not in
    // 32-bit form never hit.
    if (fw <= 0 || px < 0 || px >= fw || dy < 0 || dy >= icons.Height || icons.PixelFormat != pf32bit)
        return false;
    // The top byte of the 32-bit pixel is taken as its alpha.
    return (icons.GetPixel(px, dy) >> 24) >= iconHitAlpha;
}

TBox* TJigFolder::NodeAt(int32_t x, int32_t y)
{
    // Points outside the client area miss before any thumbnail is looked at. Hidden thumbnails
    // never hit.
    if (!ClientRect().contains(x, y))
        return nullptr;
    // The desk's jigsaws lie in z order, a window's in list order: the one
    // drawn last wins.
    std::vector<TJigNode*> list = SortedNodes();
    // stable_sort keeps list order among desk jigsaws of equal ZOrder, so the later of two tied
    // jigsaws wins.
    if (IsBoard())
        std::stable_sort(list.begin(), list.end(),
                         [](const TJigNode* a, const TJigNode* b) { return a->ZOrder < b->ZOrder; });
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->Hidden && (*it)->BoundsRect().contains(x, y))
            return *it;
    return nullptr;
}

bool TJigFolder::OverScrollBar(int32_t x, int32_t y)
{
    // All four must hold: the folder's flag, an existing bar, the bar's own visibility, and the
    // point inside the bar's bounds.
    return ScrollBarVisible && ScrollBar && ScrollBar->Visible && ScrollBar->GetBounds().contains(x, y);
}

void TJigFolder::ScrollBarChange()
{
    if (!ScrollBar)
        return;
    // The folder's scroll position follows the bar's, and only the bar's dirty rectangle is
    // repainted.
    ScrollPosition = ScrollBar->Position;
    RepaintLibraryRect(ScrollBar->DirtyRect);
}

// ---------------------------------------------------------------------------
// Selection

void TJigFolders::SelectFolder(TJigFolder* folder)
{
    // A null folder changes nothing, not even CurrentFolder.
    if (!folder)
        return;
    CurrentFolder = folder;
    PanelChanged = true;
    // The thumbnail zoom control shows the folder's own size; a change
    // applies it to the folder again.
    if (folder->NodeSizeIndex != LibraryOptions.NodeSizerPos)
        mainWindow().setPosition(QStringLiteral("NodeSizer"), folder->NodeSizeIndex);
    // Only folder items take part, and exactly the chosen one ends Selected. A window is repainted
    // only when its flag changed and it is open and not the desk.
    for (const auto& item : Items) {
        if (item->Kind != bkFolder)
            continue;
        const bool selected = item.get() == folder;
        if (item->Selected == selected)
            continue;
        item->Selected = selected;
        if (item->Open && !item->IsBoard())
            RepaintLibraryRect(item->BoundsRect());
    }
}

void TJigFolders::SelectNode(TJigFolder* folder, TJigNode* node, bool clearOwn)
{
    // CurrentNode is set first, null included, so a null node only clears selections and leaves no
    // current jigsaw.
    CurrentNode = node;
    for (const auto& item : Items) {
        // With clearOwn false, the selection inside folder is kept and only the other folders are
        // cleared. With clearOwn true, every folder is cleared.
        if (item->Kind != bkFolder || (item.get() == folder && !clearOwn))
            continue;
        for (const auto& n : static_cast<TJigFolder*>(item.get())->Nodes) {
            if (!n->Selected)
                continue;
            n->Selected = false;
            RepaintLibraryRect(n->BoundsRect());
        }
    }
    // The panel is marked changed and invalidated only when a jigsaw is chosen, not when a
    // selection is merely cleared.
    if (node) {
        node->Selected = true;
        RepaintLibraryRect(node->BoundsRect());
        PanelChanged = true;
        InvalidateLibraryPanel();
    }
}

void TJigFolders::HoverIcons(int32_t x, int32_t y)
{
    // Both coordinates negative means the pointer is over nothing, so every icon loses its
    // highlight. With only one coordinate negative, BoxAt is still asked.
    const TJigNode* under = x < 0 && y < 0 ? nullptr : BoxAt(x, y);
    for (const auto& item : Items) {
        if (item->Kind != bkFolderIcon)
            continue;
        const bool hot = item.get() == under;
        if (item->Selected == hot)
            continue;
        item->Selected = hot;
        RepaintLibraryRect(item->BoundsRect());
    }
}

void TJigFolder::SelectRange(TJigNode* node)
{
    // Indexes are positions in SortedNodes, and the range runs in that order.
    const std::vector<TJigNode*> list = SortedNodes();
    const auto indexOf = [&](const TJigNode* n) {
        const auto it = std::find(list.begin(), list.end(), n);
        return it == list.end() ? -1 : int32_t(it - list.begin());
    };
    const TJigNode* current = JigFolders ? JigFolders->CurrentNode : nullptr;
    // The anchor is the current jigsaw. With none, or with one from another folder (index -1), the
    // range starts at the first jigsaw.
    const int32_t a = !current ? 0 : indexOf(current);
    const int32_t b = indexOf(node);
    // A node that is not in this folder changes nothing.
    if (b < 0)
        return;
    const int32_t from = std::min(a, b);
    const int32_t to = std::max(a, b);
    // Every jigsaw outside the range is deselected: an anchor at 5 and a click on 2 leave exactly
    // 2 to 5 selected. CurrentNode is unchanged, so the next range starts from the same anchor.
    for (int32_t i = 0; i < int32_t(list.size()); ++i) {
        const bool selected = i >= from && i <= to;
        if (list[size_t(i)]->Selected == selected)
            continue;
        list[size_t(i)]->Selected = selected;
        RepaintLibraryRect(list[size_t(i)]->BoundsRect());
    }
}

int32_t TJigFolder::SelectedCount() const
{
    return int32_t(std::count_if(Nodes.begin(), Nodes.end(), [](const auto& n) { return n->Selected; }));
}

TJigNode* TJigFolder::TopSelectedNode() const
{
    TJigNode* top = nullptr;
    for (const auto& n : Nodes)
        if (n->Selected && (!top || n->ZOrder > top->ZOrder))
            top = n.get();
    return top;
}

// The band lies inverted on the board: it is taken off while the changed
// thumbnails are redrawn, then put back.
TRect TJigFolder::SelectInRect(TMyBitmap* target, const TRect& band)
{
    // The frame is taken off only when the band is active and drawn on this same target bitmap.
    const bool drawn =
        target && JigsawObj && JigsawObj->RubberBand.Active() && JigsawObj->RubberBand.Target == target;
    if (drawn)
        JigsawObj->RubberBand.InvertFrame();
    // The band is shrunk by half a thumbnail on every side. With NodeWidth 100, a band from 0 to
    // 250 becomes 50 to 200, which catches a thumbnail at 180 to 280 but not one at 200 to 300.
    const TRect caught = Rect(band.Left + NodeWidth / 2, band.Top + NodeHeight / 2,
                              band.Right - NodeWidth / 2, band.Bottom - NodeHeight / 2);
    TRect changed{};
    for (const auto& n : Nodes) {
        // A band smaller than one thumbnail in either direction leaves caught with no area, so
        // every jigsaw is deselected.
        const bool selected = caught.Left < caught.Right && caught.Top < caught.Bottom &&
                              !IntersectRect(n->BoundsRect(), caught).isEmpty();
        if (n->Selected == selected)
            continue;
        n->Selected = selected;
        // The result is the union of the rectangles whose selection changed, and stays empty when
        // none did.
        changed = changed.isEmpty() ? n->BoundsRect() : UnionRect(changed, n->BoundsRect());
        RepaintLibraryRect(n->BoundsRect());
    }
    if (drawn)
        JigsawObj->RubberBand.InvertFrame();
    return changed;
}

// ---------------------------------------------------------------------------
// Dragging jigsaws

TRect TJigFolder::CollectSelected(std::vector<TJigNode*>& list)
{
    // The list is refilled from scratch. With nothing selected it stays empty and the bounds are
    // an empty rectangle.
    list.clear();
    TRect bounds{};
    for (TJigNode* n : SortedNodes()) {
        if (!n->Selected)
            continue;
        n->BringToFront();
        list.push_back(n);
        bounds = bounds.isEmpty() ? n->BoundsRect() : UnionRect(bounds, n->BoundsRect());
    }
    return bounds;
}

TNodeDropResult TJigFolder::DropNodes(const std::vector<TJigNode*>& list, int32_t dx, int32_t dy)
{
    TNodeDropResult result;
    if (list.empty())
        return result;
    // The source is taken from the first jigsaw's Parent. Within that same folder the jigsaws are
    // only offset by dx and dy, and no file moves.
    TJigFolder* source = list.front()->Parent;
    LoadNodes(false);
    if (source == this) {
        for (TJigNode* n : list)
            n->MoveBy(dx, dy);
        result.Moved = int32_t(list.size());
        return result;
    }
    const QString targetPath = GetPath();
    QString clash;
    // Every name is checked before any file is copied, so a clash moves nothing. When several
    // names clash, the message names the last one.
    for (const TJigNode* n : list)
        if (QFileInfo::exists(targetPath + n->FileName))
            clash = clashName(n->FileName);
    if (!clash.isEmpty()) {
        result.Message = QStringLiteral("A file called %1 already exists in that folder. Please delete or "
                                        "rename it and try again.")
                             .arg(clash);
        return result;
    }
    // Each jigsaw moves on its own: when one copy fails, the jigsaws before it have already moved,
    // and Moved counts them.
    for (TJigNode* n : list) {
        TJigFolder* from = n->Parent;
        if (!from)
            continue;
        const QString fromPath = n->GetPath();
        const QString toPath = targetPath + n->FileName;
        const QString fromGame = SavedGamePathOf(fromPath);
        const bool hasGame = QFileInfo::exists(fromGame);
        // Copied, then the source deleted: a folder on another disk works too.
        if (!CopyFile(fromPath, toPath)) {
            result.Message =
                QStringLiteral("The jigsaw %1 could not be copied into %2.").arg(fromPath, targetPath);
            return result;
        }
        // If the saved-game copy fails, the jigsaw copy just written is removed, and the source
        // keeps both files.
        if (hasGame && !CopyFile(fromGame, SavedGamePathOf(toPath))) {
            QFile::remove(toPath);
            result.Message =
                QStringLiteral("The saved game %1 could not be copied into %2.").arg(fromGame, targetPath);
            return result;
        }
        auto it = std::find_if(from->Nodes.begin(), from->Nodes.end(),
                               [n](const auto& owned) { return owned.get() == n; });
        if (it == from->Nodes.end())
            continue;
        // Ownership passes from the source folder's Nodes to this folder. The size is reset to
        // this folder's thumbnail size, and the old thumbnail is freed.
        std::unique_ptr<TJigNode> moved = std::move(*it);
        from->Nodes.erase(it);
        moved->Parent = this;
        moved->MoveBy(dx, dy);
        moved->Width = uint16_t(NodeWidth);
        moved->Height = uint16_t(NodeHeight);
        moved->FreeThumbnail();
        Nodes.push_back(std::move(moved));
        // The source files are deleted only after both copies succeeded and the node has moved.
        QFile::remove(fromPath);
        if (hasGame)
            QFile::remove(fromGame);
        ++result.Moved;
    }
    return result;
}

// ---------------------------------------------------------------------------
// The demonstration

bool TJigFolder::RunDemo()
{
    // Needs the library, the board and the open action; without any one of them the result is
    // false and nothing is opened.
    if (!JigFolders || !JigsawObj || !LibraryOptions.OpenSelected)
        return false;
    // By name: opening a jigsaw may change what the folder holds.
    QStringList names;
    for (const TJigNode* node : SortedNodes())
        names << node->FileName;
    bool played = false;
    for (const QString& name : names) {
        TJigNode* node = FindNodeByFileName(name);
        if (!node || !JigsawObj)
            continue;
        // Each jigsaw in turn becomes the only selection, and OpenSelected opens it.
        JigFolders->SelectNode(this, node, true);
        LibraryOptions.OpenSelected();
        // JigsawObj is tested again after each call that may change it.
        if (!JigsawObj || !JigsawObj->IsPlaying())
            continue; // not a jigsaw that opens: the next one
        played = true;
        if (TSolveGauge* gauge = JigsawObj->SolveGauge) {
            // The solve runs at the gauge's speed, and the gauge is then set to 100.
            JigsawObj->AutoSolve(gauge->Speed());
            if (JigsawObj && JigsawObj->SolveGauge)
                JigsawObj->SolveGauge->SetPosition(100);
        }
        // When no solve is running afterwards, the demonstration ends and the remaining jigsaws
        // are not opened.
        if (!JigsawObj || !JigsawObj->IsAutoSolving())
            break;
    }
    // True when at least one jigsaw opened and was playing.
    return played;
}
