// "Piece style" in "Config.ini" is the Make-a-Jigsaw window's style: read
// into the window at start, written back from it at closing.
#include "app/Startup.h"
#include "app/dialogs/GenerateDlg.h"
#include "app/mainwindow/Main.h"
#include "core/IniFile.h"
#include "core/UtilFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Path of the settings file that the startup reads and the window writes back on closing.
QString configPath()
{
    return UserDataFolder() + QStringLiteral("Config.ini");
}

} // namespace

TEST(PieceStyleSetting, ReachesTheMakeAJigsawWindowAndComesBack)
{
    const struct {
        const char* stored;
        int32_t style;
    } cases[] = {{"3", 3}, {"7", 6}, {"0", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case starts with no settings file, so the window sees only the one line written
        // next.
        QFile::remove(configPath());
        {
            QFile file(configPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file closes at the end of this block, so the whole line is on disk before the
            // startup reads it. A stored 7 must read back as 6 and a stored 0 as 1.
            file.write(QByteArray("[Options]\nPiece style=") + c.stored + "\n");
        }
        Startup = std::make_unique<TStartup>();
        auto form = std::make_unique<TMainForm>();
        CreateStartupForms(form.get());
        form->show();
        QCoreApplication::processEvents();
        ASSERT_NE(GenerateDlg, nullptr);
        EXPECT_EQ(GenerateDlg->GetStyle(), c.style);

        GenerateDlg->SetStyle(5); // the player picks bubbles
        // Closing the window writes the picked style back. The read uses -1 as its default, so a
        // missing key fails the check.
        form->close();
        EXPECT_EQ(TIniFile(configPath()).ReadInteger("Options", "Piece style", -1), 5);
        // The form goes before the startup object, and both are made afresh for the next case.
        form.reset();
        Startup.reset();
    }
    QFile::remove(configPath());
}
