#pragma once

// The real main window under the window manager, with a small jigsaw of the
// library open for play as a double click opens it.
#include "LibraryPlayingFixture.h"
#include "WindowManagerSupport.h"

#include "app/Splash.h"
#include "core/OptionsStore.h"

#include <QAction>
#include <QTimer>

#include <functional>

class PlayingUnderWindowManager : public LibraryPlayingTest {
public:
    // How long a window is watched to stay as it is: the window manager
    // changed it well within this when it did.
    static constexpr int StaysMs = 400;

protected:
    const TOptionsStore savedOptions = OptionsStore;

    ~PlayingUnderWindowManager() override
    {
        form.reset();
        OptionsStore = savedOptions;
    }

    // settings runs once the settings file is read, before the jigsaw opens.
    void playUnderWindowManager(const std::function<void()>& settings)
    {
        ASSERT_NO_FATAL_FAILURE(WindowManager::expectWindowManager());
        ASSERT_NO_FATAL_FAILURE(playJigsaw(settings));
        form->Timer1->stop();
        // The splash picture of the start, which closes itself, is gone.
        if (SplashForm)
            SplashForm->close();
        ASSERT_TRUE(WindowManager::reaches(*form, WindowManager::TWmState::Normal));
    }

    void trigger(const char* item) { form->Action(QString::fromLatin1(item))->trigger(); }
};
