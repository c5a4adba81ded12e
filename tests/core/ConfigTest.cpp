/*
 * Tests TJigConfig's defaults, IsWoodOutline and Capture, plus THRTimer's ticks. Capture reads the
 * main window through RecordingMainWindow's control table. It takes OutlineMode from the
 * "Outlines" item's tag, the desk size from "PaintBox1" and each boolean from whether its menu
 * item is checked. It leaves SnapDivisor, GhostLevel and BackColor as they were.
 */
#include "core/Config.h"

#include "common/RecordingMainWindow.h"
#include "core/Mmtimer.h"

#include <QThread>
#include <gtest/gtest.h>

TEST(JigConfig, StartsEmpty)
{
    const TJigConfig config;
    EXPECT_FALSE(config.Shadows || config.Rotation || config.AllowCheating || config.Sound ||
                 config.GhostPicture || config.AutoOutline || config.AntiAlias);
    EXPECT_EQ(config.OutlineMode, TJigConfig::OutlineNone);
    EXPECT_EQ(config.DeskWidth, 0);
    EXPECT_EQ(config.DeskHeight, 0);
    EXPECT_EQ(config.SnapDivisor, 0);
    EXPECT_EQ(config.GhostLevel, 0);
    EXPECT_EQ(config.BackColor, 0u);
}

TEST(JigConfig, OnlyOutlineModeFourIsWood)
{
    TJigConfig config;
    // Only the value equal to OutlineWood may report a wood outline; modes 0 to 3 must report
    // false.
    for (int32_t mode = 0; mode <= 4; ++mode) {
        config.OutlineMode = mode;
        EXPECT_EQ(config.IsWoodOutline(), mode == TJigConfig::OutlineWood) << mode;
    }
}

TEST(JigConfig, CaptureReadsTheMainWindow)
{
    RecordingMainWindow window;
    // The tag becomes OutlineMode as is, so 3 is expected below.
    window.controls["Outlines"].tag = 3;
    window.controls["PaintBox1"].size = QSize(1200, 800);
    for (const char* item : {"AutoOutline", "Rotation", "Sound"})
        window.controls[item].checked = true;

    TJigConfig config;
    // Capture sets every boolean from its item, so an unchecked item turns a true field false.
    config.Shadows = true; // overwritten: the item is unchecked
    config.SnapDivisor = 6;
    config.GhostLevel = 7;
    config.BackColor = 0x123456;
    config.Capture();

    EXPECT_EQ(config.OutlineMode, 3);
    EXPECT_TRUE(config.AutoOutline);
    EXPECT_FALSE(config.AntiAlias);
    EXPECT_FALSE(config.Shadows);
    EXPECT_TRUE(config.Rotation);
    EXPECT_FALSE(config.AllowCheating);
    EXPECT_TRUE(config.Sound);
    EXPECT_FALSE(config.GhostPicture);
    EXPECT_EQ(config.DeskWidth, 1200);
    EXPECT_EQ(config.DeskHeight, 800);
    // Not the main window's to set.
    EXPECT_EQ(config.SnapDivisor, 6);
    EXPECT_EQ(config.GhostLevel, 7);
    EXPECT_EQ(config.BackColor, 0x123456u);
}

TEST(JigConfig, CaptureReadsEachItemByItsOwnName)
{
    const struct {
        const char* item;
        // A pointer to member lets one loop check every field against the one expected to be set.
        bool TJigConfig::*field;
    } items[] = {
        {"Shadows", &TJigConfig::Shadows},
        {"Rotation", &TJigConfig::Rotation},
        {"AllowCheating", &TJigConfig::AllowCheating},
        {"Sound", &TJigConfig::Sound},
        {"Ghostpicture", &TJigConfig::GhostPicture},
        {"AutoOutline", &TJigConfig::AutoOutline},
        {"AntiAlias", &TJigConfig::AntiAlias},
    };
    // With one item checked at a time, two fields read from the same item would both turn true and
    // fail the inner check.
    for (const auto& checked : items) {
        RecordingMainWindow window;
        // Items are looked up by exact name, so "Ghostpicture" is checked with the spelling given
        // in the table.
        window.controls[checked.item].checked = true;
        TJigConfig config;
        config.Capture();
        for (const auto& other : items)
            EXPECT_EQ(config.*other.field, other.field == checked.field)
                << checked.item << " / " << other.item;
    }
}

TEST(JigConfig, DeskSizeStaysUntilTheNextCapture)
{
    RecordingMainWindow window;
    window.controls["PaintBox1"].size = QSize(640, 480);
    TJigConfig config;
    config.Capture();
    // Capture copies the size once and does not follow the control afterwards, so the old 640 x
    // 480 stays.
    window.controls["PaintBox1"].size = QSize(1000, 900); // the window was resized
    EXPECT_EQ(config.DeskWidth, 640);
    EXPECT_EQ(config.DeskHeight, 480);
}

TEST(HRTimer, TicksAreMonotonicMilliseconds)
{
    const THRTimer timer(10);
    const uint64_t start = timer.GetTicks();
    QThread::msleep(20);
    // GetTicks is called on the instance above and on the class here, so it needs no timer state.
    const uint64_t later = THRTimer::GetTicks();
    EXPECT_GE(later - start, 20u);
    // The upper bound catches wrong units: microseconds would give a difference of 20000 or more.
    EXPECT_LT(later - start, 10'000u);
}
