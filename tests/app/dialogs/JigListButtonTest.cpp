// "List!" in the Make-a-Jigsaw window: shown only in the developer mode; it
// makes, refreshes and merges the list of supplied jigsaws, or stores the
// jigsaw being made in its entry, and closes the window every time.
#include "MainFormFixture.h"
#include "common/PictureFixtures.h"

#include "app/dialogs/GenerateDlg.h"
#include "engine/Jigsaw.h"
#include "library/JigListBuilder.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

namespace {

// A file that cannot be opened yields an empty array, which differs from any expected non-empty
// contents.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Builds the main form and its startup forms, and writes a real JPEG (Harbour.jpg) plus a file in
// a subfolder (Animals/big_cat.jpg). Message boxes are answered from the answers queue in order,
// then with Ok. The list file dialog records the path it was offered and returns chosen.
class JigListButton : public MainFormTest {
protected:
    JigListButton()
    {
        // JigListPath is shared global state, so it is cleared here and again in the destructor,
        // and no test starts with a remembered list.
        JigListPath.clear();
        CreateStartupForms(form.get());
        showForm();
        // The picture being made lies in the folder of pictures the list is for.
        QDir().mkpath(folder() + QStringLiteral("Animals"));
        PictureFixtures::writeFile(folder() + QStringLiteral("Harbour.jpg"),
                                   PictureFixtures::written(picture(), "jpeg", 90));
        // Only this file's name appears in the made list, as "Animals/big_cat" in the create case;
        // its bytes are not an image.
        PictureFixtures::writeFile(folder() + QStringLiteral("Animals/big_cat.jpg"), "not read");
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            if (answers.empty())
                return QMessageBox::Ok;
            // Each reply is used once, front first; when the queue runs out, every further box
            // gets Ok.
            const QMessageBox::StandardButton next = answers.front();
            answers.pop_front();
            return next;
        });
        // Returning an empty chosen stands for a cancelled open dialog, which the no-list test
        // relies on.
        TGenerateDlg::SetListDialog([this](QWidget*, const QString& proposed) {
            this->proposed = proposed;
            return chosen;
        });
    }
    ~JigListButton() override
    {
        TGenerateDlg::SetListDialog({});
        JigListPath.clear();
    }

    static QImage picture()
    {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        return image;
    }
    QString folder() const { return dir.path() + QStringLiteral("/Pictures/"); }
    QString list() const { return folder() + QStringLiteral("jiglist.txt"); }

    void startCreating(bool developer)
    {
        form->DeveloperMode = developer;
        form->CreateJigsaw(folder() + QStringLiteral("Harbour.jpg"), QStringLiteral("Harbour"));
        // Processing events lets the Make-a-Jigsaw window show before its visibility is checked.
        QCoreApplication::processEvents();
        ASSERT_TRUE(GenerateDlg->isVisible());
    }
    QPushButton* button() const { return GenerateDlg->findChild<QPushButton*>(QStringLiteral("JigListBtn")); }

    // Presses List! with the answers given, and checks the window closed.
    void pressList(const std::vector<QMessageBox::StandardButton>& replies)
    {
        // The button is visible only in developer mode, so every press starts a fresh creation in
        // that mode.
        startCreating(true);
        answers.assign(replies.begin(), replies.end());
        messages.clear();
        QTest::mouseClick(button(), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Whatever the answers, the window must close and creation must stop.
        EXPECT_FALSE(GenerateDlg->isVisible());
        EXPECT_FALSE(JigsawObj->IsCreating());
    }

    QTemporaryDir dir;
    std::deque<QMessageBox::StandardButton> answers;
    QString proposed;
    QString chosen;
};

TEST_F(JigListButton, ShownOnlyInTheDeveloperMode)
{
    // The order false, true, false checks that visibility follows each new mode and does not stick
    // after developer mode was on.
    for (const bool developer : {false, true, false}) {
        startCreating(developer);
        EXPECT_EQ(button()->isVisible(), developer);
        EXPECT_EQ(button()->text(), QStringLiteral("List!"));
        GenerateDlg->close();
    }
}

// With no list, Ok to "Create a new jiglist?" makes one starting with the subfolder picture's
// entry, while Cancel makes nothing and the file cannot be opened. With a list, Ok to the refresh
// question refreshes it and forgets the path. Cancel leads to the merge question: No keeps the
// path, and Yes without jigsaws.txt fails and forgets it.
TEST_F(JigListButton, AChosenListIsMadeOrNamedWhenThereIsNone)
{
    const QString refresh = QStringLiteral("Refresh num/oddness/style in %1?").arg(list());
    const QString merge =
        QStringLiteral("Update filenames, titles, descriptions from database (jigsaws.txt)?");
    const QString cantOpen = QStringLiteral("Can't open file ") + list();
    struct TCase {
        const char* what;
        bool listThere;
        std::vector<QMessageBox::StandardButton> replies;
        QStringList messages;
        bool listMade;
        bool pathKept;
    };
    const TCase cases[] = {
        {"create", false, {QMessageBox::Ok}, {QStringLiteral("Create a new jiglist?")}, true, true},
        {"create cancelled",
         false,
         {QMessageBox::Cancel},
         {QStringLiteral("Create a new jiglist?"), cantOpen},
         false,
         true},
        {"refresh", true, {QMessageBox::Ok}, {refresh}, false, false},
        {"merge declined", true, {QMessageBox::Cancel, QMessageBox::No}, {refresh, merge}, false, true},
        {"merge without a database",
         true,
         {QMessageBox::Cancel, QMessageBox::Yes},
         {refresh, merge, QStringLiteral("Can't open file jigsaws.txt")},
         false,
         false},
    };
    // One entry, CRLF-separated: name, numbers line, description, then "#".
    const QByteArray oldList = "Harbour\r\n250 5 $00000000 1 Harbour\r\nHarbour\r\n#\r\n";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        JigListPath.clear();
        // The old file is removed so that each case starts only from its own listThere.
        QFile::remove(list());
        if (c.listThere) {
            ASSERT_TRUE(PictureFixtures::writeFile(list(), oldList));
        }
        chosen = list();
        pressList(c.replies);
        // The dialog is always offered jiglist.txt in the parent of the current folder, whatever
        // the case.
        EXPECT_EQ(proposed, QDir::currentPath() + QStringLiteral("/../jiglist.txt"));
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(JigListPath.isEmpty(), !c.pathKept);
        if (c.listMade)
            EXPECT_TRUE(readBytes(list()).startsWith("Animals/big_cat\r\n"));
        else if (c.listThere)
            EXPECT_EQ(readBytes(list()), oldList); // one entry: the first keeps style 1
        else
            EXPECT_FALSE(QFile::exists(list()));
    }
}

TEST_F(JigListButton, NoListChosenSaysThereIsNoneAndCloses)
{
    chosen.clear();
    pressList({});
    // The open dialog cancelled: no list, so its (empty) name cannot be opened.
    EXPECT_EQ(messages, QStringList({QStringLiteral("Can't open file ")}));
    EXPECT_TRUE(JigListPath.isEmpty());
    EXPECT_FALSE(QFile::exists(list()));
}

// The database line is tab-separated: file name, description, title. Merging renames the entry and
// the picture from big_cat to the title "Tabby", replaces the description, and then forgets the
// path.
TEST_F(JigListButton, MergingTheDatabaseRightAfterChoosingTheList)
{
    ASSERT_TRUE(PictureFixtures::writeFile(
        list(), "Animals/big_cat\r\n250 5 $00000000 1 big cat\r\nbig cat\r\n#\r\n"));
    ASSERT_TRUE(
        PictureFixtures::writeFile(folder() + jigDatabaseName, "big_cat.jpg\tTabby, asleep\tTabby\r\n"));
    chosen = list();
    // Cancel declines the refresh and Yes accepts the merge.
    pressList({QMessageBox::Cancel, QMessageBox::Yes});
    EXPECT_EQ(
        messages,
        QStringList({QStringLiteral("Refresh num/oddness/style in %1?").arg(list()),
                     QStringLiteral("Update filenames, titles, descriptions from database (jigsaws.txt)?")}));
    EXPECT_EQ(readBytes(list()), "Animals/Tabby\r\n250 5 $00000000 1 Tabby\r\nTabby, asleep\r\n#\r\n");
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("Animals/Tabby.jpg")));
    EXPECT_TRUE(JigListPath.isEmpty());
}

// With a remembered list no file dialog appears. Declining the refresh stores the numbers of the
// jigsaw being made in its entry. An unmatched picture gives "Can't find entry for " plus its
// lower-cased full path and leaves the file unchanged.
TEST_F(JigListButton, ARememberedListTakesTheNumbersOfTheJigsawBeingMade)
{
    const QByteArray before = "Animals/big_cat\r\n250 5 $00000000 1 big cat\r\nbig cat\r\n#\r\n"
                              "Harbour\r\n300 7 $00000001 3 The harbour\r\nBoats.\r\n#\r\n";
    ASSERT_TRUE(PictureFixtures::writeFile(list(), before));
    struct TCase {
        const char* picture;
        bool found;
    };
    for (const TCase c : {TCase{"Harbour.jpg", true}, TCase{"Animals/big_cat.jpg", false}}) {
        SCOPED_TRACE(c.picture);
        // The list is rewritten each time, so the first case's change does not reach the second.
        ASSERT_TRUE(PictureFixtures::writeFile(list(), before));
        JigListPath = list(); // chosen in an earlier run
        // Another picture's file, so that no entry names it.
        if (!c.found)
            QFile::rename(folder() + QStringLiteral("Harbour.jpg"), folder() + QStringLiteral("Quay.jpg"));
        form->DeveloperMode = true;
        form->CreateJigsaw(folder() + QString::fromLatin1(c.found ? "Harbour.jpg" : "Quay.jpg"),
                           QStringLiteral("Harbour"));
        QCoreApplication::processEvents();
        // Oddness is set to 8, which must appear as the second number of the stored line.
        GenerateDlg->findChild<QScrollBar*>(QStringLiteral("OddScrollBar"))->setValue(8);
        answers = {QMessageBox::Cancel};
        messages.clear();
        QTest::mouseClick(button(), Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_FALSE(GenerateDlg->isVisible());
        EXPECT_EQ(JigListPath, list());
        if (!c.found) {
            EXPECT_EQ(messages, QStringList({QStringLiteral("Refresh num/oddness/style in %1?").arg(list()),
                                             QStringLiteral("Can't find entry for ") +
                                                 (folder() + QStringLiteral("Quay.jpg")).toLower()}));
            EXPECT_EQ(readBytes(list()), before);
            continue;
        }
        EXPECT_EQ(messages, QStringList({QStringLiteral("Refresh num/oddness/style in %1?").arg(list())}));
        // The new line is piece count, oddness, "$" plus the seed in unpadded lower-case hex, then
        // style. For example, 300 pieces, seed 0x1A and style 3 give "300 8 $1a 3 ", unlike the
        // zero-padded "$00000001" it replaces.
        const QByteArray numbers = QString::asprintf("%d 8 $%x %d ", GenerateDlg->PieceCount,
                                                     unsigned(GenerateDlg->Seed), GenerateDlg->Style)
                                       .toUtf8();
        EXPECT_EQ(JigHeader.Seed, GenerateDlg->Seed); // the seed of the cut shown
        EXPECT_EQ(readBytes(list()), "Animals/big_cat\r\n250 5 $00000000 1 big cat\r\nbig cat\r\n#\r\n"
                                     "Harbour\r\n" +
                                         numbers + "The harbour\r\nBoats.\r\n#\r\n");
    }
}
