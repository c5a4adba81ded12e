// The main window's side of the skin: creating the skin and the skinned
// drawing object, colouring the bars, and following appearance changes.
#include "app/mainwindow/Main.h"

#include "core/Gui.h"
#include "core/OptionsStore.h"
#include "core/Skin.h"
#include "core/UtilFiles.h"
#include "engine/Jigsaw.h"
#include "engine/Mural.h"

#include <QPalette>

namespace {

QColor qtColor(uint32_t color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The game's picture loader, with an unreadable file as a null picture.
QImage loadPictureOrNull(const QString& path)
{
    QImage bitmap;
    try {
        LoadPictureToBitmap(path, bitmap);
    } catch (const ExceptPicture&) {
        return {};
    }
    return bitmap;
}

} // namespace

void TMainForm::CreateSkin()
{
    GuiObj = std::make_unique<TGui>();
    Skin = std::make_unique<TSkin>();
    Skin->PictureLoader = loadPictureOrNull;
    Skin->OnApply = [this] { ApplySkin(); };
    // The supplied skin until the settings are read (the splash and the
    // first layout wear it).
    const QString resources = ProgramFolder();
    Skin->Load(resources + TSkin::DefaultSkinFile, resources + TSkin::DefaultDarkSkinFile,
               resources + TSkin::DefaultTextureFile);
}

void TMainForm::LoadSkinFromSettings()
{
    if (!Skin)
        return;
    const TOptionsStore& options = OptionsStore;
    const bool checked = options.Bool(TSetting::SkinsEnabled);
    const QString skinFile = options.Text(TSetting::SkinFile);
    const QString darkSkinFile = options.Text(TSetting::DarkSkinFile);
    const QString textureFile = options.Text(TSetting::TextureFile);
    // The supplied files are already loaded; reading them again would only
    // slow the start.
    if (checked == Skin->SkinChecked && skinFile == Skin->SkinFile && darkSkinFile == Skin->DarkSkinFile &&
        textureFile == Skin->TextureFile)
        return;
    Skin->SkinChecked = checked;
    Skin->Load(skinFile, darkSkinFile, textureFile);
}

void TMainForm::UpdateBoardBackground()
{
    if (!JigsawObj)
        return;
    TMural& mural = *JigsawObj->Mural;
    mural.Gradient = OptionsStore.Bool(TSetting::PriGradient);
    mural.UseTexture = OptionsStore.Bool(TSetting::TexturesEnabled);
    mural.Texture = Skin ? Skin->GetTexture() : nullptr;
    mural.Watermark = GuiObj ? &GuiObj->GetWatermark() : nullptr;
}

void TMainForm::FreeSkin()
{
    Skin.reset();
    GuiObj.reset();
}

void TMainForm::ApplySkin()
{
    if (!Skin)
        return;
    const QColor back = qtColor(Skin->GetColor());
    const QColor text = qtColor(Skin->GetTextColor());
    for (QWidget* bar : {static_cast<QWidget*>(StatusLine), static_cast<QWidget*>(SpeedBar),
                         static_cast<QWidget*>(BoxBar)}) {
        QPalette colours = bar->palette();
        colours.setColor(QPalette::Window, back);
        colours.setColor(QPalette::WindowText, text);
        colours.setColor(QPalette::ButtonText, text);
        bar->setPalette(colours);
        bar->update();
    }
    // The texture and watermark may be new pictures; the board is drawn again with them.
    UpdateBoardBackground();
    FormResize();
}

void TMainForm::CheckAppearance()
{
    if (!Skin)
        return;
    const uint32_t face = TSkin::ButtonFaceColor();
    if (face == Skin->DefaultColor)
        return;
    Skin->DefaultColor = face;
    Skin->Load();
}
