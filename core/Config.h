#pragma once

#include <cstdint>

// The snapshot of the game settings that the board engine reads instead of the
// main window's menus, and the desk size that library positions are fractions of.
class TJigConfig {
public:
    // Values of OutlineMode.
    static constexpr int32_t OutlineNone = 0;
    static constexpr int32_t OutlineFoil = 1;
    static constexpr int32_t OutlinePaper = 2;
    static constexpr int32_t OutlineCard = 3;
    static constexpr int32_t OutlineWood = 4;

    bool Shadows = false;
    bool Rotation = false;
    bool AllowCheating = false;
    bool Sound = false;
    bool GhostPicture = false;
    bool AutoOutline = false;
    bool AntiAlias = false;
    int32_t OutlineMode = OutlineNone;
    // Divides the largest piece height into the half-size of a snap rectangle.
    int32_t SnapDivisor = 0;
    // The board paint box's size when the main window was first shown.
    int32_t DeskWidth = 0;
    int32_t DeskHeight = 0;
    // Ghost picture strength 0..10.
    int32_t GhostLevel = 0;
    // Board background as a toolkit colour ($00BBGGRR).
    uint32_t BackColor = 0;

    // Copies the menu settings and the board's size from the main window;
    // SnapDivisor, GhostLevel and BackColor are left alone.
    void Capture();
    bool IsWoodOutline() const { return OutlineMode == OutlineWood; }
};

// The one settings snapshot, alive for the whole run.
extern TJigConfig JigConfig;
