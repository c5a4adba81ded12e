#include "engine/TrayShadow.h"

#include "core/Gui.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TrayShadow, CodesTheShadowOfTheTrayPictureAsASpriteOfShadingLevels)
{
    GuiObj = std::make_unique<TGui>();
    GuiObj->Tray.SetSize(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            GuiObj->Tray.SetPixel(x, y, 0xFFFFFFFFu);

    TSpriteData data;
    MakeShadow(data, Bounds(0, 0, 200, 120), 8);
    ASSERT_FALSE(data.empty());
    // Drawn in shading mode over mid grey: nothing under the tray's top-left
    // part changes, the band right of it darkens, nothing gets brighter.
    TMyBitmap target;
    target.SetSize(206, 126);
    for (int32_t y = 0; y < 126; ++y)
        for (int32_t x = 0; x < 206; ++x)
            target.SetPixel(x, y, 0xFF808080u);
    TSprite(0).Draw(smShading, data, target, 0, 0, 206, 126);
    EXPECT_EQ(target.GetPixel(50, 50), 0xFF808080u);
    EXPECT_LT(target.GetPixel(195, 60) & 0xFF, 0x80u);
    for (int32_t y = 0; y < 126; ++y)
        for (int32_t x = 0; x < 206; ++x)
            ASSERT_LE(target.GetPixel(x, y) & 0xFF, 0x80u);

    // Too small for the blur: no shadow, and no writes outside the maps.
    MakeShadow(data, Bounds(0, 0, 60, 60), 8);
    EXPECT_TRUE(data.empty());
    GuiObj.reset();
    MakeShadow(data, Bounds(0, 0, 200, 120), 8);
    EXPECT_TRUE(data.empty());
}
