// Making a jigsaw: the Make-a-Jigsaw window's controls and the preview's
// header, and saving through the information dialog into the library.
#include "MainFormFixture.h"
#include "common/FileSizeLimit.h"
#include "common/LyingPictures.h"
#include "common/PeakMemory.h"
#include "common/TestEnvironment.h"

#include "app/dialogs/GenerateDlg.h"
#include "app/dialogs/NewDlg.h"
#include "core/Config.h"
#include "core/UtilFiles.h"
#include "engine/JigHeader.h"
#include "engine/JigLimits.h"
#include "engine/Jigsaw.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>

namespace {

// A picture with some detail, written as a PNG file.
QString writePicture(const QString& path, int w, int h)
{
    // A gradient with an ellipse over it, so the picture is not one flat colour.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(230, 180, 40));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRect(w / 4, h / 4, w / 2, h / 2));
    p.end();
    // The path is returned, so the caller can store it in one step.
    image.save(path, "PNG");
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MakeJigsaw : public MainFormTest {
protected:
    MakeJigsaw()
    {
        // The startup forms are created for the main form before it is shown.
        CreateStartupForms(form.get());
        showForm();
        library = JigsawsFolder();
        // The library folder is emptied and recreated for every test, so an earlier test's save
        // cannot trigger the already-exists question.
        QDir(library).removeRecursively();
        QDir().mkpath(library);
        // An 800 x 600 picture; the cut map's size and the size text are checked against these
        // numbers.
        picture = writePicture(TestEnvironment::dataFolder() + QStringLiteral("/Harbour.png"), 800, 600);
        // The save dialog is replaced: it records the path offered (folder plus name) and returns
        // chosen when that is set, otherwise the offered path.
        TNewDlg::SetSaveDialog([this](QWidget*, const QString& folder, const QString& name) {
            offered = QDir(folder).filePath(name);
            return chosen.isNull() ? offered : chosen;
        });
        answer = QMessageBox::No; // "open this jigsaw now?" and the like
    }
    ~MakeJigsaw() override { TNewDlg::SetSaveDialog({}); }

    template <typename T> T* dlgControl(QWidget* dialog, const char* name)
    {
        // Looks a control up by object name; a missing one is reported by that name.
        T* control = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    template <typename T> T* gen(const char* name) { return dlgControl<T>(GenerateDlg, name); }
    template <typename T> T* info(const char* name) { return dlgControl<T>(NewDlg, name); }

    void startCreating()
    {
        // Events are processed after the call so queued work has run before the asserts check that
        // a jigsaw is being made and the Make-a-Jigsaw window is up.
        form->CreateJigsaw(picture, QStringLiteral("Harbour"));
        QCoreApplication::processEvents();
        ASSERT_TRUE(JigsawObj->IsCreating());
        ASSERT_TRUE(GenerateDlg->isVisible());
    }

    // Shows the information dialog without its modal loop and presses Save.
    void pressSave()
    {
        // The result is cleared first, so a later check for mrNone shows the click did not close
        // the dialog.
        NewDlg->setResult(TNewDlg::mrNone);
        NewDlg->show();
        QTest::mouseClick(info<QPushButton>("OKBtn"), Qt::LeftButton);
    }

    QString library;
    QString picture;
    QString offered;
    QString chosen; // null: take what the dialog offered
};

// A GIF of a few dozen bytes whose thin frame lies on a far larger screen is
// refused at the size of its screen before it is decoded: at once, at little
// cost, with the game's message, and no jigsaw is made of it.
TEST_F(MakeJigsaw, AGifOnAScreenFarLargerThanItsFrameIsRefusedAtOnce)
{
    // 64 MB, by shifting 64 left by 20 bits.
    constexpr int64_t memoryBound = 64LL << 20; // decoding one costs 475 MB and more
    constexpr qint64 refusalBoundMs = 5000;     // and many seconds
    const QString path = TestEnvironment::dataFolder() + QStringLiteral("/Strip.gif");
    for (const LyingPictures::TLargeScreenGif& gif : LyingPictures::largeScreenGifs()) {
        SCOPED_TRACE(gif.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is truncated and rewritten for each GIF, so a shorter one leaves no bytes from
        // the previous one.
        ASSERT_EQ(file.write(gif.bytes), gif.bytes.size());
        file.close();
        messages.clear();
        // The peak is reset, and then the rise is measured from here, so only the refusal's memory
        // counts.
        ResetPeakMemory();
        const PeakMemoryRise memory;
        QElapsedTimer clock;
        clock.start();
        form->CreateJigsaw(path, QStringLiteral("Strip"));
        QCoreApplication::processEvents();
        EXPECT_LT(clock.elapsed(), refusalBoundMs);
        EXPECT_LT(memory.bytes(), memoryBound);
        EXPECT_FALSE(GenerateDlg->isVisible());
        const QString message = messages.value(0);
        EXPECT_EQ(messages.size(), 1);
        // The message starts with the file's path and names the screen size, for example "640 x
        // 480 pixels" for a 640 by 480 screen.
        EXPECT_TRUE(message.startsWith(path + QStringLiteral(": The picture "))) << message.toStdString();
        EXPECT_TRUE(message.contains(
            QStringLiteral("%1 x %2 pixels").arg(gif.screen.width()).arg(gif.screen.height())))
            << message.toStdString();
        // Each row starts from the opening screen.
        if (JigsawObj->IsCreating()) {
            // Going back returns to the opening screen, so the next GIF starts from the same
            // state.
            ADD_FAILURE() << "a jigsaw is being made of it";
            form->BackBtnClick();
        }
    }
}

TEST(PieceCountTable, EntriesForPictureSizes)
{
    TGenerateDlg dlg;
    struct TCase {
        uint16_t w, h;
        size_t entries;
        std::vector<int32_t> first, last;
    };
    // 1000 x 750 gives 68 counts from 4 to 11750; 12 x 12 gives only 4; for 11 x 11 and 4000 x
    // 3000 the size is not checked, and the larger picture's table must end with 53400, 61204 and
    // 65535.
    const TCase cases[] = {
        {1000, 750, 68, {4, 6, 9, 12, 15, 20}, {11750}},
        {12, 12, 1, {4}, {4}},
        {11, 11, 0, {}, {}},
        {4000, 3000, 0, {}, {53400, 61204, 65535}},
    };
    for (const TCase& c : cases) {
        dlg.BuildPieceCounts(c.w, c.h);
        const auto& t = dlg.PieceCounts;
        // Zero skips the size check, so for 11 x 11 only the ordering and the bar's range are
        // checked.
        if (c.entries) {
            EXPECT_EQ(t.size(), c.entries) << c.w;
        }
        // The table must rise strictly: sorted, with no two equal neighbours.
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()) && std::adjacent_find(t.begin(), t.end()) == t.end());
        ASSERT_GE(t.size(), c.first.size());
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), t.begin())) << c.w;
        // The expected last entries are compared from the back with reverse iterators, so {11750}
        // must be the final entry.
        EXPECT_TRUE(std::equal(c.last.rbegin(), c.last.rend(), t.rbegin())) << c.w;
        // The bar spans one step per entry, and an empty table gives a maximum of 0.
        EXPECT_EQ(dlg.findChild<QScrollBar*>(QStringLiteral("NumScrollBar"))->maximum(),
                  std::max<int>(0, int(t.size()) - 1));
    }
}

TEST(JigsawFileName, TitlesNeverLeaveTheFolder)
{
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"Harbour at dusk", "Harbour at dusk.jsm"},
        {"  Spaced  ", "Spaced.jsm"},
        {"../../etc/passwd", "etcpasswd.jsm"},
        {"a/b:c", "abc.jsm"},
        {".hidden", "hidden.jsm"},
        {". . .x", "x.jsm"},
        {"tab\there\x01", "tabhere.jsm"},
        {"...", ""},
        {" /:/ ", ""},
        {"", ""},
    };
    // Separators, dots, colons and control characters are dropped, and the spaces around the title
    // are trimmed. "../../etc/passwd" becomes "etcpasswd.jsm", and a title with nothing left, such
    // as "...", gives an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(TNewDlg::JigsawFileNameFromTitle(QString::fromUtf8(c.title)), QString::fromUtf8(c.name))
            << c.title;
}

TEST_F(MakeJigsaw, CreatingCutsThePreviewAtOnce)
{
    startCreating();
    EXPECT_EQ(GenerateDlg->windowTitle(), QStringLiteral("Make a jigsaw"));
    // The control panel is hidden while a jigsaw is being made.
    EXPECT_FALSE(form->CtrlPanel->isVisible());
    // The title field starts with the name passed to CreateJigsaw.
    EXPECT_EQ(NewDlg->findChild<QLineEdit*>(QStringLiteral("EditTitle"))->text(), QStringLiteral("Harbour"));
    EXPECT_TRUE(gen<QPushButton>("OKBtn")->isEnabled());
    EXPECT_EQ(JigHeader.PicWidth, 800);
    // The cut map has one entry per pixel: 800 x 600 = 480000.
    EXPECT_EQ(JigsawObj->CutMap.size(), size_t(800) * 600);
    EXPECT_EQ(JigHeader.Cols * JigHeader.Rows, JigHeader.PieceCount);
    // The cut shows its size through the window link, and the information
    // dialog shows the same size text with the creation text.
    const QString size = gen<QLabel>("GenStats")->text();
    EXPECT_EQ(size, TJigsaw::SizeText(JigHeader));
    EXPECT_TRUE(size.endsWith(QStringLiteral(" (800x600)"))) << size.toStdString();
    // Shown without its modal loop, just to read the labels, and rejected afterwards.
    NewDlg->show();
    EXPECT_EQ(info<QLabel>("PuzzleStats")->text(), size);
    EXPECT_EQ(info<QLabel>("CreationStats")->text(), TJigsaw::CreatedText(JigHeader));
    NewDlg->reject();
}

TEST_F(MakeJigsaw, EachControlSetsThePreviewsHeader)
{
    startCreating();
    auto* odd = gen<QScrollBar>("OddScrollBar");
    auto* fun = gen<QScrollBar>("CustScrollBar");
    auto* num = gen<QScrollBar>("NumScrollBar");
    auto* pieces = gen<QLineEdit>("SpinEditPieces");

    // Irregularity and its label follow the bar directly, so 7 shows as "7".
    odd->setValue(7);
    EXPECT_EQ(JigHeader.Irregularity, 7);
    EXPECT_EQ(gen<QLabel>("OddLabel")->text(), QStringLiteral("7"));

    // The fun bar's value 3 is stored as is and shown as "30%".
    fun->setValue(3);
    EXPECT_EQ(JigHeader.FunAmount, 3);
    EXPECT_EQ(gen<QLabel>("Custlabel")->text(), QStringLiteral("30%"));

    // The number bar walks the table; the seed stays.
    const uint32_t seed = JigHeader.Seed;
    // Moving the number bar takes the count at that index in the table and leaves the seed alone;
    // only a style or typed count changes the seed.
    num->setValue(10);
    EXPECT_EQ(JigHeader.RequestedPieces, GenerateDlg->PieceCounts[10]);
    EXPECT_EQ(pieces->text().toInt(), GenerateDlg->PieceCounts[10]);
    EXPECT_EQ(JigHeader.Seed, seed);

    // Styles: button and radio button alike, each a new random cut.
    const struct {
        const char* button;
        const char* led;
        uint32_t style;
    } styles[] = {{"BtnStar", "LEDStar", 4},
                  {"BtnBlip", "LEDBlip", 2},
                  {"BtnMix", "LEDMix", 6},
                  {"BtnClassic", "LEDClassic", 1}};
    // Each style button sets its style number, checks its matching radio, and draws a new seed.
    for (const auto& s : styles) {
        const uint32_t before = JigHeader.Seed;
        QTest::mouseClick(gen<QToolButton>(s.button), Qt::LeftButton);
        EXPECT_EQ(JigHeader.Style, s.style) << s.button;
        EXPECT_TRUE(gen<QRadioButton>(s.led)->isChecked());
        EXPECT_NE(JigHeader.Seed, before) << s.button;
    }
    // Clicking the radio alone sets the style too.
    gen<QRadioButton>("LEDRound")->click();
    EXPECT_EQ(JigHeader.Style, 5u);

    // Typed counts: letters or 0 give 4; a count between entries takes the nearer one.
    const struct {
        const char* typed;
        int32_t count;
    } typedCases[] = {{"abc", 4}, {"0", 4}, {"100", 100}, {"99999", 0}};
    // Letters and "0" give 4, and 100 is taken as typed; 99999, marked 0 here, gives the table's
    // last entry. Every typed count draws a new seed and updates the size text.
    for (const auto& t : typedCases) {
        const uint32_t before = JigHeader.Seed;
        pieces->setText(QString::fromLatin1(t.typed));
        QTest::mouseClick(gen<QToolButton>("SpeedButton1"), Qt::LeftButton);
        const int32_t want = t.count ? t.count : GenerateDlg->PieceCounts.back();
        EXPECT_EQ(JigHeader.RequestedPieces, want) << t.typed;
        EXPECT_EQ(pieces->text().toInt(), want) << t.typed;
        EXPECT_NE(JigHeader.Seed, before) << t.typed;
        EXPECT_EQ(gen<QLabel>("GenStats")->text(), TJigsaw::SizeText(JigHeader));
        // The bar shows the nearest entry.
        const auto& table = GenerateDlg->PieceCounts;
        // The bar's entry must be no farther from the count than any other entry is.
        const int at = num->value();
        for (int32_t entry : table)
            EXPECT_LE(std::abs(table[size_t(at)] - want), std::abs(entry - want)) << t.typed;
    }
}

TEST_F(MakeJigsaw, ANewJigsawStartsFromACleanHeader)
{
    // The header is filled with leftovers first; the memset spares the last byte of the
    // description. Starting a new jigsaw must clear all of them.
    JigHeader.MysteryMark = mysteryMarkValue;
    std::memset(JigHeader.Description, 'x', sizeof JigHeader.Description - 1);
    JigHeader.SecondsPlayed = 999;
    startCreating();
    EXPECT_EQ(JigHeader.MysteryMark, 0u);
    EXPECT_EQ(JigHeader.SecondsPlayed, 0u);
    EXPECT_TRUE(std::all_of(std::begin(JigHeader.Description), std::end(JigHeader.Description),
                            [](char c) { return c == 0; }));
}

TEST_F(MakeJigsaw, SavingWritesIntoTheLibraryAndGoesBack)
{
    startCreating();
    // The whole path through the modal dialog, as a player clicks it.
    QTimer::singleShot(0, [this] {
        info<QLineEdit>("EditCreator")->setText(QStringLiteral("Ann"));
        QTest::keyClicks(info<QPlainTextEdit>("Memo1"), QStringLiteral("Boats at dusk"));
        QTest::mouseClick(info<QPushButton>("OKBtn"), Qt::LeftButton);
    });
    // Returns only after the information dialog has closed.
    QTest::mouseClick(gen<QPushButton>("OKBtn"), Qt::LeftButton);
    const QString saved = QDir(library).filePath(QStringLiteral("Harbour.jsm"));
    EXPECT_EQ(offered, saved);
    EXPECT_EQ(NewDlg->result(), TNewDlg::mrSaved);
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_FALSE(GenerateDlg->isVisible());
    // After saving, the app goes back from making a jigsaw to choosing one.
    EXPECT_TRUE(JigsawObj->IsChoosing());
    EXPECT_EQ(form->CreatorName, QStringLiteral("Ann"));
    // The open-now question is answered No by the fixture, which keeps the app choosing.
    EXPECT_TRUE(messages.contains(QStringLiteral("Would you like to open this jigsaw now?")));
    TJigHeader header;
    // The header read back from the saved file holds the typed creator and description, with the
    // mystery mark still 0.
    ASSERT_TRUE(TJigsaw::ReadHeader(saved, header));
    EXPECT_EQ(header.Title.toQString(), QStringLiteral("Harbour"));
    EXPECT_EQ(header.Creator.toQString(), QStringLiteral("Ann"));
    EXPECT_STREQ(header.Description, "Boats at dusk");
    EXPECT_EQ(header.MysteryMark, 0u);
}

TEST_F(MakeJigsaw, OverwritingAsksAndReplacesOnlyOnYes)
{
    startCreating();
    const QString jsm = QDir(library).filePath(QStringLiteral("Harbour.jsm"));
    const QString jss = QDir(library).filePath(QStringLiteral("Harbour.jss"));
    // Old files of both kinds are in place, the jigsaw and the saved game of the same name.
    for (const QString& path : {jsm, jss}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // No: nothing written, the dialog stays open.
    pressSave();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("already exists")));
    EXPECT_TRUE(NewDlg->isVisible());
    EXPECT_EQ(NewDlg->result(), TNewDlg::mrNone);
    EXPECT_EQ(readAll(jsm), QByteArray("old"));

    // Yes: replaced, result 4; the library then drops the stale saved game.
    answer = QMessageBox::Yes;
    // The dialog is still shown, so a second click asks again and is answered Yes.
    QTest::mouseClick(info<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_FALSE(NewDlg->isVisible());
    EXPECT_EQ(NewDlg->result(), TNewDlg::mrReplaced);
    EXPECT_TRUE(TJigsaw::IsValidJigsaw(jsm));
    // Replacing the jigsaw leaves the saved game in place until the library is updated.
    EXPECT_TRUE(QFileInfo::exists(jss));
    answer = QMessageBox::No;
    // With the replaced flag set, the library update removes the saved game that no longer
    // matches.
    form->UpdateLibraryAfterSave(jsm, true);
    EXPECT_FALSE(QFileInfo::exists(jss));
}

TEST_F(MakeJigsaw, CancellingSavesNothingAndRestoresTheBoardColour)
{
    startCreating();
    // A set colour that the cancel must bring back.
    JigConfig.BackColor = 0x123456;
    // Showing the dialog applies the contrasting average colour at once, and Matching switches to
    // the other average.
    NewDlg->show(); // "Contrasting" is applied at once
    EXPECT_NE(JigConfig.BackColor, 0x123456u);
    EXPECT_EQ(JigConfig.BackColor, AverageColor(JigsawObj->Picture, true, 0));
    QTest::mouseClick(info<QRadioButton>("ColorMatching"), Qt::LeftButton);
    EXPECT_EQ(JigConfig.BackColor, AverageColor(JigsawObj->Picture, false, 0));

    // The save dialog cancelled: nothing written, still open.
    chosen = QStringLiteral("");
    QTest::mouseClick(info<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_TRUE(NewDlg->isVisible());
    EXPECT_TRUE(QDir(library).isEmpty());

    // Cancel puts back the board colour from before the dialog, and making the jigsaw goes on.
    QTest::mouseClick(info<QPushButton>("CancelBtn"), Qt::LeftButton);
    EXPECT_FALSE(NewDlg->isVisible());
    EXPECT_EQ(NewDlg->result(), TNewDlg::mrCancelled);
    EXPECT_EQ(JigConfig.BackColor, 0x123456u);
    EXPECT_TRUE(JigsawObj->IsCreating());
}

TEST_F(MakeJigsaw, AFailedWriteKeepsEverything)
{
    startCreating();
    const QString jsm = QDir(library).filePath(QStringLiteral("Harbour.jsm"));
    const QString jss = QDir(library).filePath(QStringLiteral("Harbour.jss"));
    // Old files of 4096 bytes each, so a failed write shows if either is touched.
    const QByteArray old(4096, 'o');
    for (const QString& path : {jsm, jss}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    NewDlg->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("typed"));
    // Yes lets the overwrite go ahead, so the write itself is what fails.
    answer = QMessageBox::Yes;
    {
        // The limit lasts only through the save, and the assert keeps the test from passing with
        // no limit in force.
        const FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        pressSave();
    }
    // After the failed write everything stays as it was: the dialog and its typed fields, both old
    // files unchanged, and exactly two files in the library.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("could not be written")))
        << messages.last().toStdString();
    EXPECT_TRUE(NewDlg->isVisible());
    EXPECT_EQ(NewDlg->result(), TNewDlg::mrNone);
    EXPECT_TRUE(NewDlg->SavedPath.isEmpty());
    EXPECT_EQ(info<QLineEdit>("EditTitle")->text(), QStringLiteral("Harbour"));
    EXPECT_EQ(info<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("typed"));
    EXPECT_EQ(readAll(jsm), old);
    EXPECT_EQ(readAll(jss), old);
    EXPECT_EQ(QDir(library).entryList(QDir::Files).size(), 2);
    NewDlg->reject();
}

TEST_F(MakeJigsaw, SavesOutsideTheLibraryFolderAreRefused)
{
    startCreating();
    const QString outside = TestEnvironment::dataFolder() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QDir().mkpath(library + QStringLiteral("/Sub"));
    // A symbolic link inside the library that points outside it.
    QFile::link(outside, library + QStringLiteral("/Link"));
    // The same folder written in capitals, a path that differs from the offer only in case.
    const QString upper = library.toUpper();
    const QString paths[] = {
        outside + QStringLiteral("/Harbour.jsm"),      library + QStringLiteral("/../Harbour.jsm"),
        library + QStringLiteral("/Link/Harbour.jsm"), // a link out of the library
        library + QStringLiteral("/Sub/Harbour.jsm"),  // another folder than the one offered
        upper + QStringLiteral("/Harbour.jsm"),        // names differ in case only
    };
    for (const QString& path : paths) {
        messages.clear();
        chosen = path;
        // Every path is refused with the same message, and the dialog resets its offer to the
        // library folder and Harbour.jsm.
        pressSave();
        ASSERT_FALSE(messages.isEmpty()) << path.toStdString();
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Please do not change the folder")))
            << path.toStdString();
        EXPECT_TRUE(NewDlg->isVisible());
        EXPECT_EQ(NewDlg->FileName, QStringLiteral("Harbour.jsm"));
        EXPECT_EQ(QDir(NewDlg->InitialDir).canonicalPath(), QDir(library).canonicalPath());
    }
    // Nothing was written outside the library or into its subfolder.
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(library + QStringLiteral("/Sub/Harbour.jsm")));
    NewDlg->reject();
}

// Opened at once, the new jigsaw is the one just designed and previewed: the
// Choose menu's options for library jigsaws (here easy, with fun pieces) do
// not change it.
TEST_F(MakeJigsaw, TheNewJigsawCanBeOpenedForPlayAtOnce)
{
    // The Choose menu's preferences are set to easy with fun pieces, which differ from what the
    // jigsaw is made with.
    form->setTag(QStringLiteral("PrefDifficulty"), pdEasy);
    form->setTag(QStringLiteral("PrefFun"), 2);
    startCreating();
    gen<QScrollBar>("CustScrollBar")->setValue(0);
    const int pieces = JigHeader.PieceCount;
    const uint32_t style = JigHeader.Style;
    // The piece count must differ from the easy count, or the check below could not tell the two
    // apart.
    ASSERT_NE(pieces, TJigsaw::DifficultyPieces(pdEasy));
    answer = QMessageBox::Yes;
    // The zero timer presses Save inside the information dialog's modal loop; answering Yes opens
    // the new jigsaw.
    QTimer::singleShot(0, [this] { QTest::mouseClick(info<QPushButton>("OKBtn"), Qt::LeftButton); });
    QTest::mouseClick(gen<QPushButton>("OKBtn"), Qt::LeftButton);
    EXPECT_TRUE(messages.contains(QStringLiteral("Would you like to open this jigsaw now?")));
    EXPECT_TRUE(JigsawObj->IsPlaying());
    // The jigsaw is played with its designed count, style and zero fun, not the preferences.
    EXPECT_EQ(JigHeader.PieceCount, pieces);
    EXPECT_EQ(JigsawObj->AllPieces().size(), size_t(pieces));
    EXPECT_EQ(int(JigHeader.FunAmount), 0);
    EXPECT_EQ(uint32_t(JigHeader.Style), style);
}

TEST_F(MakeJigsaw, AShorterTableOnlyResetsTheIndexAtTheNextBarChange)
{
    startCreating();
    auto* num = gen<QScrollBar>("NumScrollBar");
    num->setValue(40);
    const uint16_t requested = JigHeader.RequestedPieces;
    const uint32_t seed = JigHeader.Seed;
    // A small picture: the bar's range shrinks under its position.
    GenerateDlg->BuildPieceCounts(100, 100);
    EXPECT_EQ(GenerateDlg->CountIndex, 0);
    EXPECT_EQ(JigHeader.RequestedPieces, requested);
    EXPECT_EQ(JigHeader.Seed, seed);
    // The next change acts again (and the preview's picture gives its table back).
    const int32_t third = GenerateDlg->PieceCounts[2];
    num->setValue(2);
    EXPECT_EQ(JigHeader.RequestedPieces, third);
}

TEST(PreviewSize, FollowsThePictureOptions)
{
    const QSize picture(2000, 1000);
    const QSize huge(40000, 20000);
    const QSize board(1000, 800);
    // The fitted size comes from the same function the preview uses, so the test needs only that
    // it shrinks the huge picture.
    const QSize hugeFitted = JigFitPictureSize(huge);
    ASSERT_FALSE(hugeFitted.isEmpty());
    ASSERT_LT(hugeFitted.width(), huge.width());
    const struct {
        const char* what;
        QSize source;
        bool original, stretch, crop;
        QRect cropBox;
        QSize size;
    } cases[] = {
        {"original size", picture, true, false, false, {}, {2000, 1000}},
        {"fit to window", picture, false, false, false, {}, {1000, 500}},
        {"stretch to window", picture, false, true, false, {}, {1000, 800}},
        {"cropped", picture, true, false, true, QRect(100, 100, 300, 200), {300, 200}},
        {"crop box unset", picture, true, false, true, {}, {2000, 1000}},
        {"beyond a jigsaw's limits", huge, true, false, false, {}, hugeFitted},
        {"no picture", QSize(), true, false, false, {}, QSize()},
    };
    // On a 1000 x 800 board, fitting halves 2000 x 1000 to 1000 x 500, keeping the 2:1 shape;
    // stretching fills the board; a crop with original size gives the box's size, and an unset box
    // gives the whole picture; no picture gives an empty size.
    for (const auto& c : cases)
        EXPECT_EQ(TGenerateDlg::PreviewSize(c.source, board, c.original, c.stretch, c.crop, c.cropBox),
                  c.size)
            << c.what;
}

namespace {

// Records the rectangles of the paint events a widget receives.
class PaintRecorder : public QObject {
public:
    QList<QRect> painted;
    // Records the rectangle of each paint event and passes the event on, so the widget still
    // paints.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted << static_cast<QPaintEvent*>(event)->rect();
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A new cut is drawn over the whole board, not only where something else
// happened to be repainted.
TEST_F(MakeJigsaw, ANewCutRepaintsTheWholeBoard)
{
    startCreating();
    QWidget* board = form->PaintBox1;
    PaintRecorder recorder;
    board->installEventFilter(&recorder);
    // Pending paints from starting the jigsaw are handled before the record is cleared, so they do
    // not count.
    QCoreApplication::processEvents();
    recorder.painted.clear();
    gen<QLineEdit>("SpinEditPieces")->setText(QStringLiteral("100"));
    QTest::mouseClick(gen<QToolButton>("SpeedButton1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    board->removeEventFilter(&recorder);
    // One of the paints must cover the board's whole rectangle.
    EXPECT_TRUE(recorder.painted.contains(board->rect())) << recorder.painted.size();
}

TEST_F(MakeJigsaw, ACropCutsAgainWithItsOwnTableOfPieceCounts)
{
    startCreating();
    // A copy of the table for the whole picture, for comparison after the crop.
    const std::vector<int32_t> whole = GenerateDlg->PieceCounts;
    auto* crop = GenerateDlg->findChild<QAction*>(QStringLiteral("CropItem"));
    ASSERT_NE(crop, nullptr);
    crop->trigger();
    // The board is repainted and events processed before the crop box is read.
    form->PaintBox1->repaint();
    QCoreApplication::processEvents();
    const TRect box = JigsawObj->FileDialogValues.CropBox;
    ASSERT_GT(box.width(), 0);
    // A separate dialog builds the table expected for the crop box's size.
    TGenerateDlg expected;
    expected.BuildPieceCounts(uint16_t(box.width()), uint16_t(box.height()));
    EXPECT_EQ(GenerateDlg->PieceCounts, expected.PieceCounts);
    EXPECT_NE(GenerateDlg->PieceCounts, whole) << "the crop is smaller than the picture";
}

// The box never shows a count below the picture's smallest cut, and Return
// in it makes the cut with the typed count without pressing OK.
TEST_F(MakeJigsaw, PieceBoxShowsACountTheCutCanHaveAndReturnCutsWithIt)
{
    startCreating();
    auto* pieces = gen<QLineEdit>("SpinEditPieces");
    ASSERT_FALSE(GenerateDlg->PieceCounts.empty());
    // The box starts at a count no lower than the table's smallest entry, and the same count as
    // the cut's columns times rows.
    EXPECT_GE(pieces->text().toInt(), GenerateDlg->PieceCounts.front());
    EXPECT_EQ(pieces->text().toInt(), JigHeader.Cols * JigHeader.Rows);

    int saves = 0;
    // The save hook counts its calls and returns an empty path, so any save Return set off would
    // show as a count above 0.
    TNewDlg::SetSaveDialog([&saves](QWidget*, const QString&, const QString&) {
        ++saves;
        return QString();
    });
    pieces->setFocus();
    pieces->setText(QStringLiteral("100"));
    // Return cuts with the typed 100 and opens no information dialog.
    QTest::keyClick(pieces, Qt::Key_Return);
    EXPECT_EQ(JigHeader.RequestedPieces, 100);
    EXPECT_TRUE(GenerateDlg->isVisible());
    EXPECT_FALSE(NewDlg->isVisible());
    EXPECT_EQ(saves, 0);
    // Enter on the keypad also leaves the Make-a-Jigsaw window open and the information dialog
    // closed.
    QTest::keyClick(pieces, Qt::Key_Enter);
    EXPECT_TRUE(GenerateDlg->isVisible());
    EXPECT_FALSE(NewDlg->isVisible());
}
