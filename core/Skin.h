#pragma once

#include "core/MyBitmaps.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QPainter;

// The skin: a picture tiled behind the game's windows, the background colour
// and text colour taken from it, and the board's texture picture. The light
// or dark picture is chosen by the desktop's appearance.
class TSkin {
public:
    // Files of the resources folder used when a configured file is missing.
    static inline const QString DefaultSkinFile = QStringLiteral("Skins/misty.jpg");
    static inline const QString DefaultDarkSkinFile = QStringLiteral("Skins/milky (dark).jpg");
    static inline const QString DefaultTextureFile = QStringLiteral("Skins/Textures/cloth001.jpg");
    static inline const QString LowColorMessage =
        QStringLiteral("Please switch your desktop to 24-bit or 32-bit color to run this game correctly.");

    TSkin();

    // The picture tiled behind windows; null while no skin file could be loaded.
    QImage Picture;
    // Background colour (toolkit colour, red in the low byte): the average of
    // the picture's top stripe, or DefaultColor when skins are off.
    uint32_t Color = 0;
    QString SkinFile;
    QString DarkSkinFile;
    QString TextureFile;
    // The board texture; null until one was loaded.
    std::unique_ptr<TMyBitmap> Texture;
    // White ($FFFFFF) or black (0), whichever reads better on Color.
    uint32_t TextColor = 0;
    // The desktop's button-face colour as RGB; the main window keeps it current.
    uint32_t DefaultColor = 0;
    // The dark appearance was active at the last Load.
    bool DarkMode = false;
    // The Preferences check box "Skins"; the settings and the dialog set it.
    bool SkinChecked = true;

    // Reads a picture file into a 32-bit image; a null image when it cannot be
    // read. The main window installs the game's own picture loader.
    std::function<QImage(const QString& path)> PictureLoader;
    // Gives the main window's bars and font the colours and lays the window
    // out again; installed by the main window.
    std::function<void()> OnApply;

    // Reloads the pictures and colours from the three file names and applies
    // them. A picture that cannot be read keeps the one loaded before.
    void Load();
    // Takes the three file names, then loads.
    void Load(const QString& skinFile, const QString& darkSkinFile, const QString& textureFile);
    bool SkinEnabled() const;
    uint32_t GetColor() const { return Color; }
    uint32_t GetTextColor() const { return TextColor; }
    // The board texture, or nullptr while there is none.
    const TMyBitmap* GetTexture() const { return Texture.get(); }
    // Tiles the picture over the canvas's clip area, the first tile's top-left
    // corner at (-xOffset, -yOffset); nothing while skins are off.
    void PaintBackground(QPainter& canvas, int32_t xOffset, int32_t yOffset) const;

    // The text colour for a background colour: white up to half luminance.
    static uint32_t TextColorFor(uint32_t color);
    // The desktop's button-face colour as a toolkit colour.
    static uint32_t ButtonFaceColor();

private:
    QImage loadPicture(const QString& path) const;
    void LoadTexture();
    void LoadPicture();
};

extern std::unique_ptr<TSkin> Skin;
