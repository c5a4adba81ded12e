#pragma once

#include "common/RecordingMainWindow.h"
#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The board control's size in the board tests.
inline constexpr int32_t deskWidth = 800;
inline constexpr int32_t deskHeight = 600;

// A board object with a recording window, an 800 x 600 board control and a
// folder for its files; every global it changes is put back.
class BoardFixture : public ::testing::Test {
protected:
    RecordingMainWindow window;
    const TJigHeader savedHeader = JigHeader;
    const TJigPlayRecord savedPlay = JigPlayRecord;
    const TJigConfig savedConfig = JigConfig;
    const uint32_t savedSeed = RandSeed;
    QTemporaryDir folder;
    TJigsaw jigsaw;

    BoardFixture()
    {
        window.controls[QStringLiteral("PaintBox1")].size = QSize(deskWidth, deskHeight);
        JigConfig.DeskWidth = deskWidth;
        JigConfig.DeskHeight = deskHeight;
    }
    ~BoardFixture() override
    {
        JigHeader = savedHeader;
        JigPlayRecord = savedPlay;
        JigConfig = savedConfig;
        RandSeed = savedSeed;
    }
};
