#pragma once

// The real main window with a small jigsaw open for play, and an animation
// clock that moves a millisecond at each look and can act at a given look
// (a player's click arriving while the board animates).
#include "MainFormFixture.h"

#include "core/Config.h"
#include "core/Util.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

class SteppingPace : public TAnimationPace {
public:
    uint64_t now = 1000;
    int64_t looks = 0;
    // Runs once, at the look numbered actAt.
    int64_t actAt = -1;
    std::function<void()> act;
    // Runs at every look.
    std::function<void()> watch;
    uint64_t Ticks() override
    {
        if (watch)
            watch();
        if (looks++ == actAt && act)
            act();
        return now;
    }
    void Pause() override { ++now; }
    bool LeftButtonDown() override { return false; }
};

class PlayingFormTest : public MainFormTest {
protected:
    QTemporaryDir folder;
    SteppingPace pace;
    const TJigConfig savedConfig = JigConfig;

    ~PlayingFormTest() override
    {
        if (JigsawObj)
            JigsawObj->Pace = nullptr;
        JigConfig = savedConfig;
    }

    QString jigsawPath() const { return folder.filePath(QStringLiteral("playing.jsm")); }

    // A 12-piece jigsaw saved and opened for play as the open command does.
    void openJigsaw()
    {
        showForm();
        // The play tick runs only when a test calls it: the window's own
        // one-second tick could come while a board stands solved and open the
        // completion's modal dialogs, which nothing here would close.
        form->Timer1->stop();
        TJigsaw& jigsaw = *JigsawObj;
        QImage picture(240, 180, QImage::Format_ARGB32);
        for (int32_t y = 0; y < picture.height(); ++y)
            for (int32_t x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x, 90 + y / 2, (x * y) % 256));
        jigsaw.SetMode(jmCreate);
        jigsaw.Picture = picture;
        RandSeed = 7;
        jigsaw.NewHeader(12, 4, 0, 1);
        JigHeader.PieceCount = TJigsaw::GridForCount(JigHeader, 12, picture.width(), picture.height());
        ASSERT_TRUE(jigsaw.SaveNewJigsaw(jigsawPath(), QStringLiteral("Playing"), QString(), QString()));
        jigsaw.FileDialogValues.ScaleOrig = true;
        jigsaw.TrayOptions.InitialTrays = 0;
        jigsaw.SetMode(jmPlay);
        ASSERT_TRUE(jigsaw.Load(jigsawPath(), true, 0, 0, unscaledPercent, 1, -1));
        form->OpenJigsawPath = jigsawPath();
        form->FormResize();
        jigsaw.Pace = &pace;
        QCoreApplication::processEvents();
    }
    void trigger(const char* item) { form->Action(QString::fromLatin1(item))->trigger(); }
};
