// Where the library's boxes lie on the desk: the tidy layout, keeping boxes on
// a resized desk, the folder buttons of the tray bar and the layout files
// "Folders.ini" and "Nodes.ini", which keep the places between runs as
// fractions of the desk size.

#include "library/Library.h"

#include "engine/BoxLimits.h"
#include "library/LibraryEntries.h"

#include "core/Config.h"
#include "core/MainWindowLink.h"
#include "core/SaveFiles.h"
#include "core/Util.h"
#include "core/UtilFiles.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

const QString ctrlPanelName = QStringLiteral("CtrlPanel");
const QString boardName = QStringLiteral("PaintBox1");
// Fields of a folder line and of a jigsaw line.
constexpr qsizetype folderLineFields = 12;
constexpr qsizetype nodeLineFields = 4;
// Fractions of the desk beyond this are not positions the game wrote.
constexpr double maxLayoutFraction = 16.0;
// Z-orders read stay far enough from the integer limit for a long session.
constexpr int32_t maxLayoutZOrder = std::numeric_limits<int32_t>::max() / 2;
// A layout file larger than this is not one the game wrote.
constexpr qint64 maxLayoutFileBytes = 16 * 1024 * 1024;
// Gap between folder buttons in the tray bar.
constexpr int32_t folderButtonGapPixels = 6;
// How far boxes are kept inside a resized desk.
constexpr int32_t deskKeepPixels = 50;
// Gap of the tidied control panel and jigsaws from the desk's edges.
constexpr int32_t tidyMarginPixels = 20;
// Shift of each new layer of tidied jigsaws.
constexpr int32_t tidyLayerPixels = 46;
// Folders without a layout line that are opened.
constexpr int32_t unplacedFoldersOpened = 5;
// Random scatter of boxes without a layout line.
constexpr int32_t scatterPixels = 20;

QString separator()
{
    return QString(QChar(layoutSeparator));
}

QString fraction(double value)
{
    // Always with a dot, whatever the locale: writer and reader agree.
    return QString::number(value, 'f', 8);
}

// A fraction field: 0 when it is not a number; nullopt when it is one the
// game never writes (not finite, or far outside the desk).
std::optional<double> readFraction(const QString& field)
{
    bool ok = false;
    const double value = field.toDouble(&ok);
    if (!ok)
        return 0.0;
    if (!std::isfinite(value) || std::abs(value) > maxLayoutFraction)
        return std::nullopt;
    return value;
}

int32_t readInt(const QString& field, int32_t fallback)
{
    bool ok = false;
    const qlonglong value = field.toLongLong(&ok);
    if (!ok)
        return fallback;
    return int32_t(std::clamp<qlonglong>(value, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
}

int32_t deskX(double fraction)
{
    return int32_t(std::nearbyint(fraction * JigConfig.DeskWidth));
}

int32_t deskY(double fraction)
{
    return int32_t(std::nearbyint(fraction * JigConfig.DeskHeight));
}

int32_t clampZOrder(int32_t z)
{
    return std::clamp(z, 0, maxLayoutZOrder);
}

void raiseZCounter(int32_t z)
{
    if (z > LibraryZCounter)
        LibraryZCounter = z;
}

// The lines of a layout file (line feeds; a carriage return before one is
// dropped); empty when the file is missing, unreadable or too large.
QStringList readLayoutLines(const QString& path)
{
    QFile file(path);
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly) || file.size() > maxLayoutFileBytes)
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// Keeps a box's side within the desk.
int32_t keepWithin(int32_t value, int32_t maxValue)
{
    return std::max(0, std::min(maxValue, value));
}

} // namespace

// ---------------------------------------------------------------------------
// Layout lines

QString TJigNode::GetLayoutLine() const
{
    const QString s = separator();
    return FileName + s + fraction(RelX) + s + fraction(RelY) + s + QString::number(ZOrder);
}

bool TJigNode::SetLayoutLine(const QString& line)
{
    QStringList fields;
    SplitString(line, separator(), fields);
    if (fields.size() != nodeLineFields)
        return false;
    const std::optional<double> x = readFraction(fields[1]);
    const std::optional<double> y = readFraction(fields[2]);
    if (!x || !y)
        return false;
    SetPosition(deskX(*x), deskY(*y));
    // The place is kept as written, whatever the desk's size now.
    RelX = *x;
    RelY = *y;
    ZOrder = clampZOrder(readInt(fields[3], 0));
    raiseZCounter(ZOrder);
    Placed = true;
    return true;
}

QString TJigFolder::GetLayoutLine() const
{
    const QString s = separator();
    const double iconX = Icon ? Icon->RelX : 0;
    const double iconY = Icon ? Icon->RelY : 0;
    return FileName + s + (Open ? QStringLiteral("1") : QStringLiteral("0")) + s + fraction(iconX) + s +
           fraction(iconY) + s + fraction(RelX) + s + fraction(RelY) + s + QString::number(Width) + s +
           QString::number(Height) + s + QString::number(ZOrder) + s + QString::number(NodeSizeIndex) + s +
           QString::number(SortByFileName ? 1 : 0) + s;
}

bool TJigFolder::SetLayoutLine(const QString& line)
{
    QStringList fields;
    SplitString(line, separator(), fields);
    if (fields.size() != folderLineFields)
        return false;
    std::array<double, 4> fractions{};
    for (size_t i = 0; i < fractions.size(); ++i) {
        const std::optional<double> value = readFraction(fields[qsizetype(i) + 2]);
        if (!value)
            return false;
        fractions[i] = *value;
    }
    const bool open = fields[1] == QLatin1String("1");
    Open = open;
    if (Icon) {
        Icon->SetPosition(deskX(fractions[0]), deskY(fractions[1]));
        Icon->RelX = fractions[0];
        Icon->RelY = fractions[1];
    }
    SetPosition(deskX(fractions[2]), deskY(fractions[3]));
    RelX = fractions[2];
    RelY = fractions[3];
    Width = uint16_t(
        StoredBoxSide(readInt(fields[6], folderWidthPixels), boxMinWidthPixels, JigConfig.DeskWidth));
    Height = uint16_t(
        StoredBoxSide(readInt(fields[7], folderHeightPixels), boxMinHeightPixels, JigConfig.DeskHeight));
    ZOrder = clampZOrder(readInt(fields[8], 0));
    SetNodeSize(std::clamp(readInt(fields[9], LibraryOptions.NodeSizerPos), 0, maxNodeSizeIndex));
    SortByFileName = readInt(fields[10], 0) == 1;
    raiseZCounter(ZOrder);
    if (open)
        OpenFolder(false);
    Placed = true;
    return true;
}

// ---------------------------------------------------------------------------
// Layout files

bool TJigFolders::SaveLayout() const
{
    QStringList lines;
    // A name that would break its line keeps no layout (the game refuses to
    // make one; a folder made outside the game may still have one).
    for (TJigFolder* folder : Folders())
        if (IsLayoutSafeName(folder->FileName))
            lines << folder->GetLayoutLine();
    bool written = WriteTextLines(UserDataFolder() + QLatin1String(foldersLayoutName), lines);
    lines.clear();
    for (const auto& node : Root()->Nodes)
        if (IsLayoutSafeName(node->FileName))
            lines << node->GetLayoutLine();
    written = WriteTextLines(UserDataFolder() + QLatin1String(nodesLayoutName), lines) && written;
    return written;
}

void TJigFolders::LoadLayout()
{
    const QString folders = UserDataFolder() + QLatin1String(foldersLayoutName);
    if (QFileInfo::exists(folders))
        LoadFolderLayout(folders);
    const QString nodes = UserDataFolder() + QLatin1String(nodesLayoutName);
    if (QFileInfo::exists(nodes))
        LoadNodeLayout(nodes);
}

void TJigFolders::LoadFolderLayout(const QString& path)
{
    for (const QString& line : readLayoutLines(path)) {
        // Names from the file are only compared with the folders' names; a
        // line of the wrong shape is skipped, never read as another folder's.
        if (line.count(separator()) != folderLineFields - 1)
            continue;
        if (TJigFolder* folder = FindFolderByName(BeforeDelim(separator(), line)))
            folder->SetLayoutLine(line);
    }
    int32_t x = JigConfig.DeskWidth / 2 - 10 + LcgRandom(scatterPixels);
    int32_t y = JigConfig.DeskHeight / 2 - 10 + LcgRandom(scatterPixels);
    int32_t opened = 0;
    for (TJigFolder* folder : Folders()) {
        if (folder->Placed)
            continue;
        folder->Placed = true;
        if (opened < unplacedFoldersOpened) {
            folder->OpenFolder(false);
            ++opened;
        }
        TJigFolderIcon* icon = folder->Icon;
        if (!icon)
            continue;
        icon->BringToFront();
        icon->SetPosition(x, y);
        x += icon->Width;
        if (x > JigConfig.DeskWidth - icon->Width) {
            x = 0;
            y -= icon->Height;
        }
    }
}

void TJigFolders::LoadNodeLayout(const QString& path)
{
    TJigFolder* root = Root();
    for (const QString& line : readLayoutLines(path)) {
        if (line.count(separator()) != nodeLineFields - 1)
            continue;
        if (TJigNode* node = root->FindNodeByFileName(BeforeDelim(separator(), line)))
            node->SetLayoutLine(line);
    }
    for (const auto& node : root->Nodes) {
        if (node->Placed)
            continue;
        node->BringToFront();
        const int32_t top = node->Top - 10 + LcgRandom(scatterPixels);
        const int32_t left = node->Left - 10 + LcgRandom(scatterPixels);
        node->SetPosition(left, top);
    }
}

// ---------------------------------------------------------------------------
// Tidy layout, start-up layout, resized desk

void TJigFolders::Tidy(TTidySender sender)
{
    if (sender != TTidySender::TidyFolderBtn)
        TidyNodes();
    if (sender != TTidySender::TidyNodeBtn)
        TidyIcons();
}

void TJigFolders::TidyNodes()
{
    MainWindowLink& window = mainWindow();
    const QRect board = window.controlBounds(boardName);
    QRect panel = window.controlBounds(ctrlPanelName);
    panel.moveTopLeft(board.topLeft() + QPoint(tidyMarginPixels, tidyMarginPixels));
    window.setControlBounds(ctrlPanelName, panel);

    TJigFolder* root = Root();
    std::stable_sort(root->Nodes.begin(), root->Nodes.end(),
                     [](const auto& a, const auto& b) { return CompareLibraryNodes(*a, *b) < 0; });
    const int32_t w = root->NodeWidth;
    const int32_t h = root->NodeHeight;
    const int32_t s = root->NodeSpacing;
    int32_t rowStart = panel.width() + 2 * tidyMarginPixels;
    int32_t layerTop = tidyMarginPixels;
    int32_t x = rowStart;
    int32_t y = tidyMarginPixels;
    for (const auto& node : root->Nodes) {
        node->SetPosition(x, y);
        x += w + s;
        if (x > JigConfig.DeskWidth - (w + s)) {
            x = rowStart;
            y += h + s;
            if (y > JigConfig.DeskHeight - (h + s)) {
                rowStart += tidyLayerPixels;
                layerTop += tidyLayerPixels;
                x = rowStart;
                y = layerTop;
            }
        }
    }
}

int32_t TJigFolders::IconRowTop() const
{
    return JigConfig.DeskHeight - (IconBitmap.Height + iconNameBandPixels);
}

void TJigFolders::TidyIcons()
{
    SortItems();
    int32_t x = 0;
    int32_t y = IconRowTop();
    for (const auto& item : Items) {
        if (item->Kind != bkFolderIcon)
            continue;
        item->SetPosition(x, y);
        x += item->Width;
        if (x > JigConfig.DeskWidth - item->Width) {
            x = 0;
            y -= item->Height;
        }
    }
}

void TJigFolders::InitLayout()
{
    MakeIconBitmap();
    MainWindowLink& window = mainWindow();
    const QRect panel = window.controlBounds(ctrlPanelName);
    Tidy(TTidySender::TidyPrimaryItem);
    if (panel.left() >= 1 && panel.top() >= 1) {
        QRect back = window.controlBounds(ctrlPanelName);
        back.moveTopLeft(panel.topLeft());
        window.setControlBounds(ctrlPanelName, back);
    }
    LoadLayout();
}

void TJigFolders::KeepOnDesk()
{
    MainWindowLink& window = mainWindow();
    const QSize board = window.controlSize(boardName);
    const int32_t maxX = board.width() - deskKeepPixels;
    const int32_t maxY = board.height() - deskKeepPixels;
    QRect panel = window.controlBounds(ctrlPanelName);
    panel.moveTopLeft(QPoint(keepWithin(panel.left(), maxX), keepWithin(panel.top(), maxY)));
    window.setControlBounds(ctrlPanelName, panel);
    // Only a box that has to move takes a new stored place: the others keep
    // theirs, so a desk that changes size (the window taking its final size
    // after it is shown) never rewrites where the player left them.
    const auto keep = [&](TJigNode& box, int32_t maxTop) {
        const int32_t x = keepWithin(box.Left, maxX);
        const int32_t y = keepWithin(box.Top, maxTop);
        if (x != box.Left || y != box.Top)
            box.SetPosition(x, y);
    };
    for (const auto& node : Root()->Nodes)
        keep(*node, maxY);
    const int32_t maxIconTop = board.height() - (IconBitmap.Height + iconNameBandPixels);
    for (size_t i = 1; i < Items.size(); ++i)
        keep(*Items[i], Items[i]->Kind == bkFolderIcon ? maxIconTop : maxY);
}

void TJigFolders::FollowDesk()
{
    const auto follow = [](TJigNode& box) {
        box.Left = deskX(box.RelX);
        box.Top = deskY(box.RelY);
    };
    for (const auto& node : Root()->Nodes)
        follow(*node);
    for (size_t i = 1; i < Items.size(); ++i)
        follow(*Items[i]);
}

// ---------------------------------------------------------------------------
// Folder buttons of the tray bar

void TJigFolders::LayoutFolderButtons()
{
    MainWindowLink& window = mainWindow();
    const QRect bar = window.controlBounds(QStringLiteral("BoxBar"));
    const QRect model = window.controlBounds(QStringLiteral("BoxBtn"));
    const QString left = QStringLiteral("SpeedBoxLeft");
    const QString right = QStringLiteral("SpeedBoxRight");
    const QString up = QStringLiteral("SpeedBoxUp");
    const QString down = QStringLiteral("SpeedBoxDown");
    const bool horizontal = bar.width() >= bar.height();
    window.setVisible(left, horizontal);
    window.setVisible(right, horizontal);
    window.setVisible(up, !horizontal);
    window.setVisible(down, !horizontal);
    int32_t step = 0;
    int32_t room = 0;
    if (horizontal) {
        QRect r = window.controlBounds(right);
        r.moveLeft(bar.width() - r.width() - window.controlBounds(left).left());
        window.setControlBounds(right, r);
        step = model.width() + folderButtonGapPixels;
        room = bar.width() - 2 * model.left();
    } else {
        QRect u = window.controlBounds(up);
        u.moveTop(window.controlBounds(left).top());
        window.setControlBounds(up, u);
        QRect d = window.controlBounds(down);
        d.moveTop(bar.height() - u.height() - u.top());
        window.setControlBounds(down, d);
        step = model.height() + folderButtonGapPixels;
        room = bar.height() - 2 * model.top();
    }
    VisibleButtons = step > 0 ? std::max(0, room / step) : 0;
    int32_t k = 0;
    for (TJigFolder* folder : Folders()) {
        ++k;
        const bool shown = FirstButton <= k && k < FirstButton + VisibleButtons;
        if (shown) {
            QRect r = model;
            if (horizontal)
                r.moveLeft((k - FirstButton) * step + model.left());
            else
                r.moveTop((k - FirstButton) * step + model.top());
            window.setControlBounds(folder->ButtonName, r);
        }
        window.setVisible(folder->ButtonName, shown);
    }
    const int32_t n = FolderCount();
    const bool leftOn = n > VisibleButtons && FirstButton > 1;
    const bool rightOn = n > VisibleButtons && FirstButton <= n - VisibleButtons;
    window.setEnabled(left, leftOn);
    window.setEnabled(right, rightOn);
    window.setEnabled(up, leftOn);
    window.setEnabled(down, rightOn);
}

void TJigFolders::HideFolderButtons() const
{
    for (TJigFolder* folder : Folders())
        mainWindow().setVisible(folder->ButtonName, false);
}
