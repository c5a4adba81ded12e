#include "core/Skin.h"

#include "core/PictureDecoder.h"

#include "core/Gui.h"
#include "core/MainWindowLink.h"
#include "core/Util.h"
#include "core/UtilFiles.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

std::unique_ptr<TSkin> Skin;

namespace {

constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t black = 0;
// The tool bar's height when the window cannot tell it: the stripe of the
// skin picture whose average gives the bars' colour.
constexpr int32_t defaultStripeRows = 41;
constexpr int32_t lowestTrueColorDepth = 24;

uint32_t toolkitColor(const QColor& color)
{
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

// A configured file that is missing gives way to the supplied default; an
// empty name stays empty.
void fallBackToDefault(QString& file, const QString& defaultFile)
{
    if (!file.isEmpty() && !QFileInfo::exists(file))
        file = ProgramFolder() + defaultFile;
}

QImage readWithToolkit(const QString& path)
{
    // Skins and textures are files of the player's: read within the picture limits.
    if (!IsRegularFile(path))
        return {};
    return DecodePictureFile(path).Picture;
}

} // namespace

TSkin::TSkin() : DefaultColor(ButtonFaceColor()) {}

uint32_t TSkin::ButtonFaceColor()
{
    return toolkitColor(QGuiApplication::palette().color(QPalette::Button));
}

uint32_t TSkin::TextColorFor(uint32_t color)
{
    const double red = color & 0xFF;
    const double green = (color >> 8) & 0xFF;
    const double blue = (color >> 16) & 0xFF;
    return (0.72 * green + 0.21 * red + 0.07 * blue) / 256 <= 0.5 ? white : black;
}

bool TSkin::SkinEnabled() const
{
    return !Picture.isNull() && SkinChecked;
}

QImage TSkin::loadPicture(const QString& path) const
{
    return PictureLoader ? PictureLoader(path) : readWithToolkit(path);
}

void TSkin::Load(const QString& skinFile, const QString& darkSkinFile, const QString& textureFile)
{
    SkinFile = skinFile;
    DarkSkinFile = darkSkinFile;
    TextureFile = textureFile;
    Load();
}

void TSkin::Load()
{
    DarkMode = DarkModeOn();
    fallBackToDefault(SkinFile, DefaultSkinFile);
    fallBackToDefault(DarkSkinFile, DefaultDarkSkinFile);
    fallBackToDefault(TextureFile, DefaultTextureFile);
    LoadTexture();
    LoadPicture();
    if (!SkinEnabled())
        Color = DefaultColor;
    TextColor = TextColorFor(Color);
    if (GuiObj)
        GuiObj->LoadImages();
    if (OnApply)
        OnApply();
}

// The old texture is replaced only by one that could be read.
void TSkin::LoadTexture()
{
    if (TextureFile.isEmpty() || !QFileInfo::exists(TextureFile))
        return;
    const QImage picture = loadPicture(TextureFile);
    if (picture.isNull())
        return;
    if (picture.depth() < lowestTrueColorDepth)
        mainWindow().showMessage(LowColorMessage);
    auto texture = std::make_unique<TMyBitmap>();
    texture->CopyFromBitmap(picture);
    if (texture->Data() == nullptr)
        return;
    Texture = std::move(texture);
}

// The old picture and its colour stay unless the new picture could be read.
void TSkin::LoadPicture()
{
    const QString& file = DarkMode ? DarkSkinFile : SkinFile;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QImage picture = loadPicture(file);
    if (picture.isNull())
        return;
    // Tiles are drawn in the painter's own format, which for an opaque
    // picture is a plain copy of each row.
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return;
    const QSize bar = mainWindow().controlSize(QStringLiteral("SpeedBar"));
    const int32_t stripe = bar.isEmpty() ? defaultStripeRows : std::min(bar.width(), bar.height());
    Picture = std::move(picture);
    Color = AverageColor(Picture, false, stripe);
}

void TSkin::PaintBackground(QPainter& canvas, int32_t xOffset, int32_t yOffset) const
{
    if (!SkinEnabled() || Picture.width() <= 0 || Picture.height() <= 0 || !canvas.device())
        return;
    const QRect clip = canvas.hasClipping()
                           ? canvas.clipBoundingRect().toAlignedRect()
                           : QRect(0, 0, canvas.device()->width(), canvas.device()->height());
    const int32_t right = clip.left() + clip.width();
    const int32_t bottom = clip.top() + clip.height();
    for (int32_t y = -yOffset; y < bottom; y += Picture.height()) {
        if (y + Picture.height() <= clip.top())
            continue;
        for (int32_t x = -xOffset; x < right; x += Picture.width()) {
            if (x + Picture.width() > clip.left())
                canvas.drawImage(x, y, Picture);
        }
    }
}
