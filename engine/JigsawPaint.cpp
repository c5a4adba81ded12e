// Painting the board control by mode, create mode's picture with the
// preview's cut lines and crop box, and the picture and zoom windows.
#include "core/BusyCursor.h"
#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "engine/CreateHooks.h"
#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "engine/PieceSheet.h"
#include "engine/Undo.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

// The picture window's client area never gets a side below this.
constexpr int32_t pictureWindowMinSidePx = 80;
// The picture window's copy is averaged from this many samples a pixel along each side.
constexpr int32_t pictureWindowSamplesPerPixel = 3;
// The zoom window keeps this share of its client area around a stretched picture.
constexpr int32_t zoomFillPercent = 10;
// A new crop box leaves this share of the picture on each side.
constexpr int32_t cropMarginDivisor = 8;

// The size the picture window was given last (0 before the first resize).
QSize lastPictureWindowClient;

} // namespace

// Shown by PieceSizeCommand when putting the earlier scale back runs out of memory, after the
// scale has been reset to unscaledPercent.
const QString TJigsaw::PieceSizeMemoryMessage = QStringLiteral(
    "Insufficient graphics resources to set such a large piece size - closing other programs or choosing a "
    "smaller piece size may help. Setting scale factor back to 100%...");

TRect TJigsaw::PictureRect() const
{
    // With the original size chosen, the picture keeps its own pixels at the board's origin;
    // otherwise it is fitted into the board control's current size, stretched or not as the dialog
    // says.
    if (FileDialogValues.OriginalItem)
        return Bounds(0, 0, Picture.width(), Picture.height());
    const QSize board = mainWindow().controlSize(BoardControlName);
    const TPoint size = FitSize(Picture.width(), Picture.height(), board.width(), board.height(),
                                FileDialogValues.StretchItem);
    return Bounds(0, 0, size.X, size.Y);
}

void TJigsaw::PaintBackground(QPainter& canvas, const TRect& r) const
{
    if (Mural)
        Mural->DrawToCanvas(canvas, r);
}

void TJigsaw::DrawCutLines(TMyBitmap& preview, std::span<const uint8_t> map, int32_t w, int32_t h,
                           TPoint origin)
{
    // A map smaller than w by h is not drawn at all, so the row pointers below never read past its
    // end.
    if (w <= 0 || h <= 0 || map.size() < size_t(w) * size_t(h))
        return;
    const auto set = [&](int32_t x, int32_t y, uint32_t colour) {
        preview.SetPixel(origin.X + x, origin.Y + y, colour);
    };
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = map.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            // Each non-zero byte is a cut pixel, drawn at origin plus its position; a zero byte
            // leaves the picture showing.
            if (row[x] == 0)
                continue;
            set(x, y, CutLineColour);
            // The shadow goes to the right of a cut pixel, or to its left in the last column (only
            // off the first and last rows). For example, with w=4 and h=3, a cut pixel at (3,1)
            // shades (2,1).
            if (x < w - 1)
                set(x + 1, y, CutShadowColour);
            else if (y > 0 && y < h - 1)
                set(x - 1, y, CutShadowColour);
            // On the first row the shadow goes below, and on the last row above, but only away
            // from the first and last columns; middle rows get no vertical shadow.
            if (y == 0)
                set(x, y + 1, CutShadowColour);
            else if (y == h - 1 && x >= 1 && x < w - 1)
                set(x, y - 1, CutShadowColour);
        }
    }
}

void TJigsaw::PaintCreate(QPainter& canvas, const TRect& clip)
{
    // While a recut is pending, the background is not painted.
    if (!Recut)
        PaintBackground(canvas, clip);
    TRect r = PictureRect();
    // CropBounds is always the whole fitted picture; StartCrop and CancelCrop repaint that area.
    CropBounds = r;
    const int32_t pw = r.width();
    const int32_t ph = r.height();
    // The crop box is kept inside the picture, and the dialog values record it for SaveNewJigsaw.
    if (FileDialogValues.CropItem) {
        r = CropBox.FitInto(CropBox.BoundsRect(), CropBounds);
        FileDialogValues.CropBox = r;
    }
    const int32_t w = r.width();
    const int32_t h = r.height();
    const bool sizeChanged = !CutMap.empty() && (JigHeader.BoardWidth != w || JigHeader.BoardHeight != h);
    if (Recut || sizeChanged) {
        Recut = false;
        Clear();
        JigHeader.PieceCount = GridForCount(JigHeader, JigHeader.RequestedPieces, w, h);
        if (OnPreviewCutSize)
            OnPreviewCutSize(w, h);
        // The cut runs from the header's seed and the generator is put back afterwards, so the
        // same seed always previews the same cut and play's random sequence is untouched.
        const uint32_t seed = RandSeed;
        RandSeed = JigHeader.Seed;
        Cut();
        RandSeed = seed;
    }
    if (CutMap.empty() || pw <= 0 || ph <= 0)
        return;
    TMyBitmap preview;
    preview.SetPixelFormat(pf32bit);
    preview.SetSize(pw, ph);
    // The preview is the whole picture at its fitted size. The cut lines cover only the crop box,
    // offset by its top-left corner.
    preview.CopyFromRaster(Picture, Bounds(0, 0, Picture.width(), Picture.height()), Bounds(0, 0, pw, ph));
    DrawCutLines(preview, CutMap, JigHeader.BoardWidth, JigHeader.BoardHeight, {r.Left, r.Top});
    preview.DrawTo(canvas, IntersectRect(clip, preview.GetClientRect()));
}

void TJigsaw::SyncPlaySettings()
{
    MainWindowLink& window = mainWindow();
    if (!BoardBitmap || !Mural)
        return;
    const auto redrawBoard = [this] {
        Mural->CopyRect(BoardBitmap->GetClientRect(), *BoardBitmap);
        DrawAllBoxes(*BoardBitmap, nullptr);
        SyncBackBuffer();
    };
    const bool ghost = window.isChecked(QStringLiteral("Ghostpicture"));
    // A negative level from the window means it offers none, so the configured level stays.
    const int32_t level = window.ghostLevel() < 0 ? JigConfig.GhostLevel : window.ghostLevel();
    // The mural is rendered again and the board redrawn only when the ghost switch or its level
    // really changed.
    if (ghost != JigConfig.GhostPicture || level != JigConfig.GhostLevel) {
        JigConfig.GhostPicture = ghost;
        JigConfig.GhostLevel = level;
        Mural->Render(ghost);
        redrawBoard();
    }
    const int32_t outlines = window.tag(QStringLiteral("Outlines"));
    if (outlines != JigConfig.OutlineMode) {
        // This records whether the outline mode being left is wood, before OutlineMode is
        // overwritten.
        const bool wasWood = JigConfig.IsWoodOutline();
        JigConfig.OutlineMode = outlines;
        const uint32_t seed = RandSeed;
        RandSeed = JigHeader.Seed;
        const bool made = MakePieces();
        RandSeed = seed;
        // The sheet and shadows are rebuilt only when new pieces were made; either way the board
        // is redrawn or resized.
        if (made) {
            DrawSheet(MaskSheetData);
            BuildShadows(MaskSheetData);
        }
        // Leaving wood outlines lays the board out again at its current size; any other change
        // only redraws it.
        if (wasWood)
            SetBoardSize(BoardBitmap->Width, BoardBitmap->Height);
        else
            redrawBoard();
    }
}

void TJigsaw::PaintPictureWindow(QPainter& canvas, const QSize& client)
{
    if (Picture.isNull() || client.isEmpty())
        return;
    // Scaled once per size and picture: a repaint only copies.
    if (PictureWindowCopy.size() != client || PictureWindowSource != Picture.cacheKey()) {
        // A large picture is first sampled to a few times the window's size
        // (only those pixels are read), then averaged down smoothly.
        const QSize sampled = client * pictureWindowSamplesPerPixel;
        // For example, a 200x150 client samples at 600x450. A 4000x3000 picture is first
        // fast-scaled to 600x450 and then smoothed. A 500x3000 picture is not large, since its
        // width is not above 600, so it is smoothed directly.
        const bool large = Picture.width() > sampled.width() && Picture.height() > sampled.height();
        const QImage source =
            large ? Picture.scaled(sampled, Qt::IgnoreAspectRatio, Qt::FastTransformation) : Picture;
        PictureWindowCopy = source.scaled(client, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        PictureWindowSource = Picture.cacheKey();
    }
    canvas.drawImage(0, 0, PictureWindowCopy);
}

std::optional<QRect> TJigsaw::ResizePictureWindow(const TPictureWindowFrame& frame) const
{
    // A client size equal to the last one recorded is the window's own resize echoing back, or an
    // unchanged size, so no new rectangle is asked for.
    if (!IsPlaying() || Picture.isNull() || frame.Client.size() == lastPictureWindowClient)
        return std::nullopt;
    // Frame thickness is the outer size minus the client size; it is added back to the new client
    // size on return.
    const int32_t fw = frame.Window.width() - frame.Client.width();
    const int32_t fh = frame.Window.height() - frame.Client.height();
    const int32_t title = frame.Client.top() - frame.Window.top();
    const int32_t side = frame.Client.left() - frame.Window.left();
    // Each side is raised to at least 80 pixels before the aspect ratio is applied.
    int32_t cw = std::max(frame.Client.width(), pictureWindowMinSidePx);
    int32_t ch = std::max(frame.Client.height(), pictureWindowMinSidePx);
    const int32_t py = frame.Pointer.y();
    // Between the title and the bottom edge the pointer holds a side edge.
    if (py >= frame.Window.top() + title && py < frame.Window.top() + lastPictureWindowClient.height() - side)
        ch = int32_t(int64_t(Picture.height()) * cw / Picture.width());
    else
        cw = int32_t(int64_t(Picture.width()) * ch / Picture.height());
    // For example, an 800x600 picture dragged by a side edge to a client 300 wide gets a height of
    // 600*300/800 = 225.
    lastPictureWindowClient = QSize(cw, ch);
    return QRect(frame.Window.left(), frame.Window.top(), cw + fw, ch + fh);
}

void TJigsaw::FitPictureWindow() const
{
    MainWindowLink& window = mainWindow();
    const QSize client = window.controlSize(PictureWindowName);
    if (Picture.isNull() || client.width() <= 0)
        return;
    // The client width is kept and the height follows the picture's aspect ratio.
    const QSize fitted(client.width(), int32_t(int64_t(Picture.height()) * client.width() / Picture.width()));
    // The resize that follows is the window's own, not the player's.
    lastPictureWindowClient = fitted;
    window.setControlSize(PictureWindowName, fitted);
}

TJigResult TJigsaw::PaintZoomWindow(QPainter& canvas, const QSize& client, const QString& path, bool stretch)
{
    if (client.isEmpty())
        return TJigResult::success();
    // The decoded picture is reused only for the same client size, path and stretch setting.
    const bool readAlready = !ZoomPicture.isNull() && ZoomView.Client == client && ZoomView.Path == path &&
                             ZoomView.Stretch == stretch;
    if (!readAlready) {
        ForgetZoomPicture();
        QString refusal;
        const std::unique_ptr<QFile> file = OpenRegularFile(path, &refusal);
        if (!file)
            return TJigResult::failure(refusal);
        QRect place;
        // Only what is shown is decoded: the picture at its stretched size, or
        // unscaled only the part the window shows.
        const auto regionFor = [&](QSize stored) {
            TDecodeRegion region;
            if (stretch) {
                // When stretched, the picture is fitted and centred with a 10 percent margin and
                // decoded straight at that size.
                place = FitRectCentered(stored.width(), stored.height(), client.width(), client.height(),
                                        zoomFillPercent)
                            .toQRect();
                region.ScaledSize = place.size();
                return region;
            }
            const QRect whole(
                QPoint((client.width() - stored.width()) / 2, (client.height() - stored.height()) / 2),
                stored);
            // Unstretched, the picture is centred at its stored size and clipped to the client.
            // For example, stored 1000x500 in a 400x300 client gives whole (-300,-100) and
            // ClipRect (300,100,400,300).
            place = whole.intersected(QRect(QPoint(0, 0), client));
            if (place != whole)
                region.ClipRect = place.translated(-whole.topLeft());
            return region;
        };
        TJigFileReader reader(*file);
        QImage picture;
        if (!reader.readPictureRegion(JigHeader, regionFor, picture))
            return TJigResult::failure(reader.errorText());
        // When nothing is visible nothing is cached, because ZoomView was cleared, so the next
        // paint reads the file again.
        if (place.isEmpty())
            return TJigResult::success();
        ZoomPicture = std::move(picture);
        ZoomView = {place, client, path, stretch};
    }
    canvas.drawImage(ZoomView.Place.topLeft(), ZoomPicture);
    return TJigResult::success();
}

void TJigsaw::ForgetZoomPicture()
{
    // Clearing both the picture and the view makes the next PaintZoomWindow decode from the file.
    ZoomPicture = QImage();
    ZoomView = {};
}

void TJigsaw::LoadSourcePicture(const QString& fileName)
{
    const TBusyCursor busy(true, false);
    QImage picture;
    LoadPictureToBitmap(fileName, picture);
    Picture = std::move(picture);
}

void TJigsaw::RotateSourcePicture()
{
    if (Picture.isNull())
        return;
    const TBusyCursor busy(true, false);
    TMyBitmap source;
    source.AssignFromBitmap(Picture);
    TMyBitmap turned;
    turned.SetPixelFormat(pf32bit);
    // The quarter turn swaps the sides, so the target is made height by width.
    turned.SetSize(source.Height, source.Width);
    CopyRectRotated(source, turned, source.GetClientRect(), turned.GetClientRect(), 1);
    QImage result(turned.Width, turned.Height, QImage::Format_ARGB32);
    // An allocation that failed is reported the way PieceSizeCommand catches it, as
    // std::bad_alloc.
    if (result.isNull() || !turned.Data())
        throw std::bad_alloc();
    for (int32_t y = 0; y < turned.Height; ++y)
        std::copy_n(turned.ScanLine(y), size_t(turned.RowLength()), result.scanLine(y));
    Picture = std::move(result);
}

void TJigsaw::StartCrop()
{
    const QSize board = mainWindow().controlSize(BoardControlName);
    const TRect r = IntersectRect(Bounds(0, 0, board.width(), board.height()), PictureRect());
    // The new box is inset by an eighth of the visible picture on each side. For example, 800x600
    // gives an inset of 100 by 75 and a box from (100,75) to (700,525).
    const int32_t dx = r.width() / cropMarginDivisor;
    const int32_t dy = r.height() / cropMarginDivisor;
    CropBox.SetBoundsRect(Rect(r.Left + dx, r.Top + dy, r.Right - dx, r.Bottom - dy));
    CropState = csShown;
    // A recut is requested so that the next PaintCreate cuts to the crop box's size.
    Recut = true;
    mainWindow().invalidateRect(BoardControlName, CropBounds.toQRect());
}

void TJigsaw::CancelCrop()
{
    CropState = csNone;
    Recut = true;
    mainWindow().invalidateRect(BoardControlName, CropBounds.toQRect());
}

void TJigsaw::SetShapeOptions(int32_t irregularity, int32_t style, int32_t funAmount)
{
    // Values are clamped to the header fields' ranges: negatives become 0 and anything above 65535
    // becomes 65535.
    JigHeader.Irregularity = uint16_t(std::clamp(irregularity, 0, int32_t(UINT16_MAX)));
    JigHeader.Style = uint32_t(std::max(style, 0));
    JigHeader.FunAmount = uint16_t(std::clamp(funAmount, 0, int32_t(UINT16_MAX)));
}

bool TJigsaw::PieceSizeCommand(const std::function<bool()>& showDialog,
                               const std::function<void(int32_t)>& rescale)
{
    const TJigHeader& h = JigHeader;
    const int32_t scale = h.Scale;
    const int32_t irregularity = h.Irregularity;
    const int32_t style = int32_t(h.Style);
    const int32_t funAmount = h.FunAmount;
    // Undo takes back the whole dialog: everything applied while it was open.
    UndoHistory.Add(UShape);
    // A dialog that returns true keeps what it applied.
    if (showDialog())
        return true;
    // Otherwise the values held before the dialog are compared with the header. If nothing changed
    // there is nothing to put back.
    if (scale == h.Scale && irregularity == h.Irregularity && style == int32_t(h.Style) &&
        funAmount == h.FunAmount)
        return true;
    // The earlier shape options and scale are restored.
    SetShapeOptions(irregularity, style, funAmount);
    try {
        rescale(scale);
    } catch (const std::bad_alloc&) {
        // When the old scale cannot be allocated, the pieces fall back to 100 percent and the
        // player is told why.
        rescale(unscaledPercent);
        mainWindow().showMessage(PieceSizeMemoryMessage);
        return false;
    }
    return true;
}
