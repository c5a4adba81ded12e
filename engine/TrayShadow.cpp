/*
 * Turns the skin's tray picture into a blurred map of shading levels sized to the rectangle and
 * codes it as sprite data; the data stays empty without a GUI or levels.
 */
#include "engine/TrayShadow.h"

#include "core/Gui.h"

#include <algorithm>

void MakeShadow(TSpriteData& data, const TRect& rect, int32_t radius)
{
    data.clear();
    if (!GuiObj)
        return;
    const TShadowMap map = TGui::BuildShadowSprite(GuiObj->Tray, rect.width(), rect.height(), radius, true);
    if (map.Levels.empty())
        return;
    // Level 0 is the transparent key of the shading map.
    const TSprite coder(0);
    const int32_t reserve = std::max(minSpriteBufferBytes, map.Width * map.Height * 2);
    coder.Compress(reserve, map.Width, map.Height, map.Width, map.Levels, data);
    data.shrink_to_fit();
}
