#pragma once

// The real main window with a jigsaw of the library opened for play as a
// double click opens it (caption, open path, bars and all).
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <functional>

class LibraryPlayingTest : public MainFormTest {
protected:
    QString path;

    // beforeOpen runs on the opening screen, just before the jigsaw opens.
    void playJigsaw(const std::function<void()>& beforeOpen = {})
    {
        const QString library = showWithEmptyLibrary();
        path = library + QStringLiteral("Timed.jsm");
        ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, path, QStringLiteral("Timed")));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
        ReloadLibrary(true);
        TJigNode* node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("Timed.jsm"));
        ASSERT_NE(node, nullptr);
        JigFolders->SelectNode(JigFolders->Root(), node, true);
        if (beforeOpen)
            beforeOpen();
        form->OpenSelected(false);
        ASSERT_TRUE(JigsawObj->IsPlaying());
    }
};
