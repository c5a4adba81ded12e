// Drawing the library on the opening screen: the desk's loose jigsaws,
// folder windows with their scroll bars, folder icons and the cached
// thumbnails.
#include "library/Library.h"

#include "core/Config.h"
#include "core/Gui.h"
#include "core/MainWindowLink.h"
#include "core/Skin.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/Occlusion.h"

#include <QFileInfo>
#include <QImage>

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// The folder icon's name band and its text.
constexpr int32_t iconTextBandPixels = 38;
constexpr int32_t iconTextSize = 15;
// The thumbnail's overlay text.
constexpr int32_t overlayTextSize = 12;
constexpr int32_t overlayBandPixels = 18;
// Shadows of both texts.
constexpr int32_t textShadowRadius = 3;
constexpr uint32_t textWhite = 0xFFFFFFFF;
constexpr uint32_t shadowBlack = 0xFF000000;
// Centred and word-wrapped.
constexpr uint32_t centredWrapFlags = 0x2811;
// A side whose gap would be under this share of the client fills it.
constexpr int32_t thumbFillPercent = 10;
// Drawn in this mode, an icon shows its second frame.
constexpr int32_t dragImageIconMode = 1;

bool drawsPixels(const TMyBitmap& target)
{
    return target.PixelFormat == pf32bit && target.Width > 0 && target.Height > 0;
}

// A copy of a skin picture, or an empty (transparent) one when it is missing.
void copyPicture(const TMyBitmap* picture, TMyBitmap& into)
{
    if (picture && picture->Width > 0 && picture->Height > 0) {
        into.SetSize(picture->Width, picture->Height);
        into.Blit(into.GetClientRect(), *picture, picture->GetClientRect(), bmCopy);
    } else {
        into.SetSize(1, 1);
        into.Clear();
    }
}

// Milliseconds since the library first asked.
const QElapsedTimer& libraryClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

// A file's change time (ms) and size; (0, -1) when it cannot be read.
std::pair<qint64, qint64> fileStamp(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {0, -1};
    return {info.lastModified().toMSecsSinceEpoch(), info.size()};
}

bool allOpaque(const TMyBitmap& picture)
{
    if (picture.PixelFormat != pf32bit || picture.Width <= 0 || picture.Height <= 0)
        return false;
    for (int32_t y = 0; y < picture.Height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(picture.ScanLine(y));
        if (!std::all_of(row, row + picture.Width, [](uint32_t p) { return (p >> 24) == 0xFFu; }))
            return false;
    }
    return true;
}

// Modes in which an opaque pixel drawn replaces what lay under it.
bool opaqueReplaces(int32_t mode)
{
    return mode == bmCopy || mode == bmAlphaBlend || mode == bmMasked;
}

bool mysteryChecked()
{
    return mainWindow().isChecked(QStringLiteral("Mystery"));
}

// The text drawn over a thumbnail of a readable file; which rectangle it goes
// into depends on the case.
void drawOverlay(TMyBitmap& thumb, const TJigHeader& header, bool started)
{
    const int32_t w = thumb.Width;
    const int32_t h = thumb.Height;
    const TRect middle{0, h / 6, w, h / 6 + h};
    const auto text = [&](const TRect& r, const QString& s) {
        thumb.DrawTextAA(r, s, overlayTextSize, textShadowRadius, 1, 1, textWhite, shadowBlack,
                         centredWrapFlags, bmAlphaBlend);
    };
    if (header.Completed) {
        if (GuiObj && GuiObj->Symbols.Height > 0)
            TGui::DrawSymbolCell(0, 0, 0, GuiObj->Symbols, thumb, bmAlphaBlend);
        text(middle, QStringLiteral("Solved!"));
    } else if (TJigsaw::IsMystery(header)) {
        text(middle, QStringLiteral("Mystery Mode"));
    } else if (started) {
        text({0, h - overlayBandPixels, w, h},
             QStringLiteral("%1% solved").arg(SolvedPercent(header.SolvedCount, header.PieceCount)));
    } else if (mysteryChecked()) {
        text(middle, QStringLiteral("Mystery Mode"));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Thumbnails

void TJigNode::MakeThumbnail(const TRect& client)
{
    Thumbnail = std::make_unique<TMyBitmap>();
    ThumbWidth = client.width();
    ThumbHeight = client.height();
    ThumbOpaque = false;
    const bool started = HasSavedGame();
    const QString source = started ? SavedGamePath() : GetPath();
    ThumbSource = source;
    std::tie(ThumbStamp, ThumbFileSize) = fileStamp(source);
    TJigHeader header{};
    bool readable =
        QFileInfo::exists(source) && TJigsaw::ReadHeader(source, header) && TJigsaw::IsKnownVersion(header);
    if (readable) {
        Title = header.Title.toQString();
        if (!started && (mysteryChecked() || TJigsaw::IsMystery(header))) {
            copyPicture(GuiObj ? &GuiObj->Mystery : nullptr, *Thumbnail);
        } else {
            QImage picture;
            ++ThumbnailsRead;
            readable = TJigsaw::ReadPictureFromFile(source, header, picture, true) && !picture.isNull();
            if (readable)
                Thumbnail->CopyFromBitmap(picture);
        }
    }
    if (!readable) {
        Title = QFileInfo(FileName).fileName();
        copyPicture(GuiObj ? &GuiObj->Broken : nullptr, *Thumbnail);
        mainWindow().invalidateRect(QStringLiteral("PaintBox1"),
                                    QRect(0, 0, JigConfig.DeskWidth, JigConfig.DeskHeight));
    }
    ThumbRect =
        FitRectCentered(Thumbnail->Width, Thumbnail->Height, ThumbWidth, ThumbHeight, thumbFillPercent);
    Thumbnail->ResampleBilinear(std::max(ThumbRect.width(), 1), std::max(ThumbRect.height(), 1));
    if (readable)
        drawOverlay(*Thumbnail, header, started);
    ThumbOpaque = allOpaque(*Thumbnail);
}

// The title the thumbnail's header gives, without reading its picture.
void TJigNode::ReadHeaderTitle()
{
    const QString source = HasSavedGame() ? SavedGamePath() : GetPath();
    TJigHeader header{};
    const bool readable =
        QFileInfo::exists(source) && TJigsaw::ReadHeader(source, header) && TJigsaw::IsKnownVersion(header);
    Title = readable ? header.Title.toQString() : QFileInfo(FileName).fileName();
}

void TJigNode::EnsureThumbnail()
{
    const TRect client = ClientRect();
    if (Thumbnail && ThumbWidth == client.width() && ThumbHeight == client.height()) {
        // Scrolling and dragging redraw a box many times a second: its file
        // is looked at again only now and then.
        const int64_t now = libraryClock().elapsed();
        if (now - ThumbCheckedMs < ThumbRecheckMs)
            return;
        ThumbCheckedMs = now;
        const QString source = HasSavedGame() ? SavedGamePath() : GetPath();
        if (source == ThumbSource && fileStamp(source) == std::pair(ThumbStamp, ThumbFileSize))
            return;
    }
    MakeThumbnail(client);
    ThumbCheckedMs = libraryClock().elapsed();
}

// Whether the frame drawn in this mode hides everything under the client
// area: drawn on a clear bitmap, every pixel there came out opaque. Kept for
// the last box size, selection and skin asked about.
bool TJigNode::FrameHidesClient(int32_t mode) const
{
    if (!GuiObj || GuiObj->Tray.Width <= 0 || !opaqueReplaces(mode))
        return false;
    struct TAnswer {
        const TGui* Gui = nullptr;
        const uint8_t* Tray = nullptr;
        uint32_t BackColor = 0;
        int32_t Width = -1;
        int32_t Height = -1;
        bool Selected = false;
        int32_t Mode = -1;
        bool Hides = false;
    };
    static TAnswer last;
    if (last.Gui == GuiObj.get() && last.Tray == GuiObj->Tray.Data() &&
        last.BackColor == JigConfig.BackColor && last.Width == Width && last.Height == Height &&
        last.Selected == Selected && last.Mode == mode)
        return last.Hides;
    TMyBitmap frame;
    frame.SetPixelFormat(pf32bit);
    frame.SetSize(Width, Height);
    frame.Clear();
    GuiObj->DrawTrayCached(frame, 0, 0, Width, Height, uint8_t(mode), Selected);
    const TRect client = OffsetRect(ClientRect(), -Left, -Top);
    bool hides = !client.isEmpty() && IntersectRect(client, frame.GetClientRect()) == client;
    for (int32_t y = client.Top; y < client.Bottom && hides; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(frame.ScanLine(y)) + client.Left;
        hides = std::all_of(row, row + client.width(), [](uint32_t p) { return (p >> 24) == 0xFFu; });
    }
    last = {GuiObj.get(), GuiObj->Tray.Data(), JigConfig.BackColor, Width, Height, Selected, mode, hides};
    return hides;
}

TRect TJigNode::OpaqueRect() const
{
    if (!Thumbnail || !ThumbOpaque || Kind != bkJigsaw)
        return {};
    const TRect client = ClientRect();
    return Bounds(client.Left + ThumbRect.Left, client.Top + ThumbRect.Top, Thumbnail->Width,
                  Thumbnail->Height);
}

void TJigNode::Draw(TMyBitmap& target, const TRect* clip, int32_t mode)
{
    const TRect bounds = BoundsRect();
    if (Hidden || !drawsPixels(target))
        return;
    const TRect area = IntersectRect(clip ? IntersectRect(bounds, *clip) : bounds, target.GetClientRect());
    if (area.isEmpty())
        return;
    if (area == bounds)
        DrawWhole(target, mode);
    else
        DrawClipped(target, area, [&](TMyBitmap& scratch) { DrawWhole(scratch, mode); });
}

void TJigNode::DrawClipped(TMyBitmap& target, const TRect& area, const std::function<void(TMyBitmap&)>& draw)
{
    // The scratch holds only the part that meets the clip: one of the whole
    // window would cost what a layout file says its size is.
    static TMyBitmap scratch;
    scratch.SetPixelFormat(pf32bit);
    scratch.SetSize(area.width(), area.height());
    scratch.Blit(scratch.GetClientRect(), target, area, bmCopy);
    const TPoint at{Left, Top};
    Left = at.X - area.Left;
    Top = at.Y - area.Top;
    draw(scratch);
    Left = at.X;
    Top = at.Y;
    target.Blit(area, scratch, scratch.GetClientRect(), bmCopy);
}

void TJigNode::DrawWhole(TMyBitmap& target, int32_t mode)
{
    if (GuiObj && GuiObj->Tray.Width > 0)
        GuiObj->DrawTrayCached(target, Left, Top, Width, Height, uint8_t(mode), Selected);
    const TRect client = ClientRect();
    if (ThumbHidden) {
        if (!Thumbnail)
            ReadHeaderTitle();
        if (GuiObj)
            GuiObj->DrawText(target, CaptionRect(), Title, uint8_t(mode));
        return;
    }
    EnsureThumbnail();
    if (GuiObj)
        GuiObj->DrawText(target, CaptionRect(), Title, uint8_t(mode));
    const TRect at =
        Bounds(client.Left + ThumbRect.Left, client.Top + ThumbRect.Top, Thumbnail->Width, Thumbnail->Height);
    target.Blit(at, *Thumbnail, Thumbnail->GetClientRect(), uint8_t(mode));
}

// ---------------------------------------------------------------------------
// Folder icons

// Drawn whole, or through TJigNode::Draw's copy when clipped: the name's
// shadow must never be drawn twice over itself outside a repainted area.
void TJigFolderIcon::DrawWhole(TMyBitmap& target, int32_t mode)
{
    if (!JigFolders)
        return;
    const TMyBitmap& icons = JigFolders->IconBitmap;
    const int32_t fw = icons.Width / 3;
    if (fw > 0) {
        const int32_t frame = Selected ? 2 : (mode == dragImageIconMode ? 1 : 0);
        const TRect cell = Bounds(frame * fw, 0, fw, icons.Height);
        target.Blit(Bounds(Left + (Width - fw) / 2, Top, fw, icons.Height), icons, cell, uint8_t(mode));
    }
    const int32_t offset = Selected || mode == dragImageIconMode ? 3 : 1;
    const QString name = FileName.left(FileName.indexOf(QLatin1Char('/')));
    target.DrawTextAA({Left, Top + Height - iconTextBandPixels, Left + Width, Top + Height}, name,
                      iconTextSize, textShadowRadius, offset, offset, textWhite, shadowBlack,
                      centredWrapFlags, uint8_t(mode));
}

// ---------------------------------------------------------------------------
// Folder windows

QString TJigFolder::WindowCaption() const
{
    const QString name = FileName.endsWith(QLatin1Char('/')) ? FileName.chopped(1) : FileName;
    const int32_t count = int32_t(Nodes.size());
    if (count == 1)
        return QStringLiteral("%1  (1 jigsaw)").arg(name);
    return QStringLiteral("%1  (%2 jigsaws)").arg(name).arg(count);
}

std::vector<TJigNode*> TJigFolder::SortedNodes() const
{
    std::vector<TJigNode*> list;
    list.reserve(Nodes.size());
    for (const auto& node : Nodes)
        list.push_back(node.get());
    std::stable_sort(list.begin(), list.end(),
                     [](const TJigNode* a, const TJigNode* b) { return CompareLibraryNodes(*a, *b) < 0; });
    return list;
}

void TJigFolder::UpdateScrollBar()
{
    const int32_t colStep = NodeWidth + NodeSpacing;
    const int32_t rowStep = NodeHeight + NodeSpacing;
    const int32_t count = int32_t(Nodes.size());
    const auto contentFor = [&](const TRect& r) {
        const int32_t cols = std::max(1, colStep > 0 ? r.width() / colStep : 1);
        return (count + cols - 1) / cols * rowStep;
    };
    ScrollBarVisible = false;
    TRect r = ClientRect();
    ScrollBarVisible = contentFor(r) > r.height();
    if (!ScrollBarVisible) {
        if (ScrollBar)
            ScrollBar->Visible = false;
        ScrollPosition = 0;
        return;
    }
    r = ClientRect();
    if (!ScrollBar) {
        ScrollBar = std::make_unique<TGuiScrollBar>();
        ScrollBar->OnScroll = [this](TGuiScrollBar*) { ScrollBarChange(); };
    }
    TGuiScrollBar& bar = *ScrollBar;
    bar.Total = contentFor(r);
    bar.SmallChange = rowStep / 3;
    bar.Page = r.height();
    bar.LargeChange = rowStep;
    bar.Left = r.Right;
    bar.Top = r.Top;
    bar.Width = folderScrollBarPixels;
    bar.Height = r.height();
    bar.RepaintRect = BoundsRect();
    bar.Visible = true;
    bar.Position = ScrollPosition;
    ScrollPosition = bar.ScrollBy(0, true);
    if (Skin)
        bar.TrackColor = Skin->GetColor();
}

void TJigFolder::Draw(TMyBitmap& target, const TRect* clip, int32_t mode)
{
    if (!drawsPixels(target))
        return;
    if (IsBoard()) {
        std::vector<TJigNode*> list;
        for (const auto& node : Nodes)
            list.push_back(node.get());
        std::stable_sort(list.begin(), list.end(),
                         [](const TJigNode* a, const TJigNode* b) { return a->ZOrder < b->ZOrder; });
        DrawInSight(list, target, clip, mode);
        return;
    }
    const TRect bounds = BoundsRect();
    if (!Open || Hidden)
        return;
    const TRect area = IntersectRect(clip ? IntersectRect(bounds, *clip) : bounds, target.GetClientRect());
    if (area.isEmpty())
        return;
    if (area == bounds) {
        DrawFrame(target, mode);
    } else {
        DrawClipped(target, area, [&](TMyBitmap& scratch) { DrawFrame(scratch, mode); });
        // The scroll bar follows the window's place again.
        UpdateScrollBar();
    }
    const TRect inside = clip ? IntersectRect(*clip, ClientRect()) : ClientRect();
    const std::vector<TJigNode*> list = SortedNodes();
    for (size_t i = 0; i < list.size(); ++i) {
        TJigNode* node = list[i];
        node->SetGridPosition(int32_t(i));
        if (!IntersectRect(node->BoundsRect(), inside).isEmpty())
            node->Draw(target, &inside, mode);
    }
}

void TJigFolder::DrawFrame(TMyBitmap& target, int32_t mode)
{
    if (GuiObj && GuiObj->Tray.Width > 0) {
        GuiObj->DrawTray(target, Left, Top, Width, Height, JigConfig.BackColor, LibraryOptions.BoxGradient,
                         uint8_t(mode), Selected);
        if (GuiObj->MacMinimize.Width > 0)
            TGui::DrawStripCell(CloseButtonRect(), CloseState, GuiObj->MacMinimize, target, uint8_t(mode));
        GuiObj->DrawText(target, CaptionRect(), WindowCaption(), uint8_t(mode));
    }
    UpdateScrollBar();
    if (ScrollBarVisible && ScrollBar)
        ScrollBar->Paint(target, ScrollBar->GetBounds(), uint8_t(mode));
}

// ---------------------------------------------------------------------------
// The whole library

void TJigFolders::Paint(TMyBitmap& target, const TRect& clip)
{
    std::vector<TJigNode*> list;
    list.reserve(Items.size());
    for (const auto& item : Items)
        list.push_back(item.get());
    // The root keeps ZOrder 0 and stays first whatever a layout file said.
    std::stable_sort(list.begin() + (list.empty() ? 0 : 1), list.end(),
                     [](const TJigNode* a, const TJigNode* b) { return a->ZOrder < b->ZOrder; });
    for (TJigNode* item : list)
        item->Draw(target, &clip, bmAlphaBlend);
}

// The desk's boxes from the top one down: a box whose part in the area lies
// wholly under the opaque thumbnails of boxes in front of it is not drawn,
// and its thumbnail is not read; what it would have drawn is drawn over
// anyway. O(boxes x rows of their part in the area).
void TJigFolder::DrawInSight(std::span<TJigNode* const> list, TMyBitmap& target, const TRect* clip,
                             int32_t mode)
{
    TRect area = clip ? IntersectRect(*clip, target.GetClientRect()) : target.GetClientRect();
    // The map need reach only as far as the boxes do.
    TRect reach{};
    for (const TJigNode* node : list)
        if (!node->Hidden)
            reach = UnionRect(reach, IntersectRect(node->BoundsRect(), area));
    area = reach;
    if (area.isEmpty())
        return;
    thread_local TOcclusionMap covered;
    covered.Reset(area);
    std::vector<TJigNode*> inSight;
    for (size_t i = list.size(); i-- > 0;) {
        TJigNode* node = list[i];
        const TRect r = IntersectRect(node->BoundsRect(), area);
        if (node->Hidden || r.isEmpty())
            continue;
        bool seen = false;
        for (int32_t y = r.Top; y < r.Bottom && !seen; ++y)
            seen = !covered.Uncovered(y, r.Left, r.Right).empty();
        if (!seen)
            continue;
        inSight.push_back(node);
        if (node->Kind != bkJigsaw || !opaqueReplaces(mode))
            continue;
        // A thumbnail already hidden whatever it shows is not read.
        const TRect client = IntersectRect(node->ClientRect(), area);
        bool clientSeen = false;
        for (int32_t y = client.Top; y < client.Bottom && !clientSeen; ++y)
            clientSeen = !covered.Uncovered(y, client.Left, client.Right).empty();
        if (!clientSeen) {
            node->ThumbHidden = true;
            continue;
        }
        node->EnsureThumbnail();
        const TRect opaque =
            IntersectRect(node->FrameHidesClient(mode) ? node->ClientRect() : node->OpaqueRect(), area);
        for (int32_t y = opaque.Top; y < opaque.Bottom; ++y)
            covered.Cover(y, opaque.Left, opaque.Right);
    }
    for (size_t k = inSight.size(); k-- > 0;) {
        inSight[k]->Draw(target, clip, mode);
        inSight[k]->ThumbHidden = false;
    }
}
