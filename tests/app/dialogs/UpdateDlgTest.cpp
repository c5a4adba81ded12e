/*
 * Drives the news dialog against a local test server: the server's news file is downloaded into
 * the version file, a TUpdateDlg is opened on it, and its labels, message list, body panel and
 * written-back settings are checked. Closing (accept, then destroy) is what stores ticked message
 * ids, the check interval and the chosen radio in WebUpdate, whose fields are read under DataLock.
 * The body panel's loadResource is called directly to see which pictures load and how ShowBody
 * gives each message its own pixel budget. A second fixture over the main form opens the dialog
 * through the dialog runner, in developer mode and from the menu and notice button.
 */
#include "app/dialogs/UpdateDlg.h"
#include "MainFormFixture.h"
#include "app/Startup.h"
#include "app/dialogs/SimpleIpHtml.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "common/ScopedEnv.h"
#include "common/UrlCatcher.h"
#include "core/Mmtimer.h"
#include "core/platforms.h"
#include "online/TestMailServer.h"
#include "online/WebUpdate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// This build is 7.41: a news file naming the latest version and the last of series 7.
QByteArray newsFile(const QByteArray& latest, const QByteArray& last7, const QByteArray& messages = {})
{
    // The two version lines and any message lines are joined with CRLF; an empty messages argument
    // leaves a file naming versions only.
    return "Tessellora news\r\nformat 1\r\nLatestM=" + latest + "\r\nLastM7=" + last7 + "\r\n" + messages;
}

// A message for every build.
QByteArray message(const QByteArray& id, const QByteArray& title, const QByteArray& body = "Some news.")
{
    // One message line of semicolon-separated fields; the title becomes the list row's subject,
    // the body the panel's text, and the MsgChk pair is what the panel shows as "This message
    // Masks: 1,1".
    return "MsgId:" + id + ",46000;MsgChk:1,1;Title:" + title + ";Body:" + body + "\r\n";
}

// The news dialog on the offscreen screen, filled from the local server's news file.
class UpdateDlgTest : public ::testing::Test {
protected:
    // The server member is built before this body runs, so its address is ready for WebUpdate; the
    // version file is deleted first so each test starts with nothing downloaded, and message boxes
    // are answered OK with their texts kept.
    UpdateDlgTest()
    {
        QFile::remove(TWebUpdate::VersionFilePath());
        Startup = std::make_unique<TStartup>();
        WebUpdate = std::make_unique<TWebUpdate>(server->baseUrl());
        SetMessageAnswerer([this](const QString& text, QMessageBox::Icon, QMessageBox::StandardButtons) {
            messages << text;
            return QMessageBox::Ok;
        });
    }
    ~UpdateDlgTest() override
    {
        // The dialog is destroyed first, before the WebUpdate and Startup it was built against.
        dialog.reset();
        WebUpdate.reset();
        Startup.reset();
        SetMessageAnswerer({});
        QFile::remove(TWebUpdate::VersionFilePath());
    }

    // The server's news file, fetched into "Version.txt".
    void serve(const QByteArray& file)
    {
        server->setNews(file);
        // A failed download stops only this helper; the calling test goes on with whatever version
        // file is left.
        ASSERT_TRUE(WebUpdate->Download());
    }
    TUpdateDlg& open()
    {
        // The global UpdateDlg points at the owned dialog; processEvents lets the show and layout
        // finish before the test reads geometry.
        dialog = std::make_unique<TUpdateDlg>();
        UpdateDlg = dialog.get();
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    void close()
    {
        // accept() runs before destruction; the checks after close() on ids, unread count and days
        // depend on it.
        dialog->accept();
        dialog.reset();
    }
    QString idsRead() const
    {
        QMutexLocker lock(&WebUpdate->DataLock);
        return WebUpdate->IdsRead;
    }
    void setIdsRead(const QString& ids)
    {
        QMutexLocker lock(&WebUpdate->DataLock);
        WebUpdate->IdsRead = ids;
    }
    QStringList subjects() const
    {
        QStringList list;
        // Column 1 holds the subject; column 0 carries the tick box used with setCheckState(0,
        // ...).
        for (int row = 0; row < dialog->MsgListView()->topLevelItemCount(); ++row)
            list << dialog->MsgListView()->topLevelItem(row)->text(1);
        return list;
    }

    std::unique_ptr<TTestMailServer> server = std::make_unique<TTestMailServer>();
    std::unique_ptr<TUpdateDlg> dialog;
    QStringList messages;
};

// With no version file the labels prompt for "Check now", the tick controls and "here." are hidden
// and the list is empty; closing writes back no ids even though "101,102" were set before.
TEST_F(UpdateDlgTest, WithoutVersionFileAsksForCheckAndClosingEmptiesReadIds)
{
    setIdsRead(QStringLiteral("101,102"));
    TUpdateDlg& dlg = open();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("News about %1").arg(Startup->Title()));
    EXPECT_EQ(dlg.VerLab()->text(), QStringLiteral("The game you are running now is %1, %2")
                                        .arg(Startup->Title(), Startup->VersionTitle()));
    EXPECT_EQ(dlg.UpdLab()->text(),
              QStringLiteral("Online version data not read yet, please press the 'Check now' button."));
    EXPECT_TRUE(dlg.MsgLab()->text().isEmpty());
    EXPECT_TRUE(dlg.HereLab()->isHidden());
    EXPECT_TRUE(dlg.NoNewsPanel()->isVisible());
    EXPECT_TRUE(dlg.ChkHide()->isHidden());
    EXPECT_TRUE(dlg.CheckLab()->isHidden());
    EXPECT_EQ(dlg.MsgListView()->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg.Body()->toPlainText().contains(QStringLiteral("Click here to visit our web site")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    close();
    EXPECT_TRUE(idsRead().isEmpty());
}

// Each case builds a new WebUpdate so no earlier download carries over. Version "7.5" is shown as
// "7.50"; a newer 7 offers a free upgrade, a newer 8 with a newer 7 offers both, the running
// version needs nothing, and a newer 8 alone points to the upgrade page instead of the patches
// page.
TEST_F(UpdateDlgTest, VersionStatusForEachVersionFile)
{
    struct Case {
        QByteArray latest, last7;
        const char* verLab;
        const char* updLab;
        const char* page;
        const char* buildMask;
    };
    const Case cases[] = {
        {"7.5", "7.5", "The latest version is 7.50. You are currently running version 7.41",
         "You can upgrade for free to version 7.50 ", "/patches-mac.htm", "This build ProgMask: 0"},
        {"8.02", "7.45", "The latest version is 8.02. You are currently running version 7.41",
         "You can upgrade for free to version 7.45 or purchase an upgrade to the latest version 8 game. "
         "Click ",
         "/patches-mac.htm", "This build ProgMask: 0"},
        {"7.41", "7.41", "The latest version is 7.41. You are currently running version 7.41",
         "You are running the latest version so no update is required. To visit our update page anyhow, "
         "click ",
         "/patches-mac.htm", "This build ProgMask: 10"},
        {"8.02", "7.41", "The latest version is 8.02. You are currently running version 7.41",
         "You would need to purchase an upgrade to the latest version 8 game ", "/upgrade.htm",
         "This build ProgMask: 10"},
    };
    const QString host = QUrl(server->baseUrl()).authority();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest.toStdString() + " " + c.last7.toStdString());
        WebUpdate = std::make_unique<TWebUpdate>(server->baseUrl());
        serve(newsFile(c.latest, c.last7));
        TUpdateDlg& dlg = open();
        EXPECT_EQ(dlg.VerLab()->text(), QString::fromUtf8(c.verLab));
        EXPECT_EQ(dlg.UpdLab()->text(), QString::fromUtf8(c.updLab));
        EXPECT_EQ(dlg.MsgLab()->text(),
                  QStringLiteral("Please read any messages below for news about Tessellora."));
        EXPECT_TRUE(dlg.HereLab()->isVisible());
        EXPECT_EQ(dlg.HereLab()->text(), QStringLiteral("here."));
        // The tooltip names host and page without a scheme, while the click below opens the https
        // address.
        EXPECT_EQ(dlg.HereLab()->toolTip(), host + QString::fromUtf8(c.page));
        // "here." follows the sentence.
        EXPECT_EQ(dlg.HereLab()->geometry().left(), dlg.UpdLab()->geometry().right() + 1);
        EXPECT_EQ(dlg.ThisBuildLab()->text(), QString::fromUtf8(c.buildMask));
        // The catcher records opened https addresses instead of starting a browser.
        UrlCatcher browser({QStringLiteral("https")});
        dlg.HereLabClick();
        ASSERT_EQ(browser.opened.size(), 1);
        EXPECT_EQ(browser.opened.first(),
                  QUrl(QStringLiteral("https://") + host + QString::fromUtf8(c.page)));
        close();
    }
}

TEST_F(UpdateDlgTest, BodiesMakeTheirAddressesLinks)
{
    struct Case {
        const char* body;
        const char* shown;
    };
    const Case cases[] = {
        {"See http://example.com/news for more",
         "See <a href=\"example.com/news\">example.com/news</a> for more"},
        {"Visit http://example.com", "Visit <a href=\"example.com\">example.com</a> "},
        {"A http://a.example/x and http://b.example/y end",
         "A <a href=\"a.example/x\">a.example/x</a> and <a href=\"b.example/y\">b.example/y</a> end"},
        {"Plain words only", "Plain words only"},
        // An address cannot close its attribute and add markup of its own.
        {"http://x.example/\"onclick=\"y",
         "<a href=\"x.example/&quot;onclick=&quot;y\">x.example/&quot;onclick=&quot;y</a> "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewsBodyDocument(QString::fromUtf8(c.body)),
                  QStringLiteral("<html><body bgcolor=\"#FFFFEC\">") + QString::fromUtf8(c.shown) +
                      QStringLiteral("</body></html>"))
            << c.body;

    // The top message's body is shown, its link without the scheme.
    serve(newsFile("7.41", "7.41", message("101", "First", "Read http://example.com/news today")));
    TUpdateDlg& dlg = open();
    EXPECT_EQ(dlg.Body()->toPlainText(), QStringLiteral("Read example.com/news today"));
    EXPECT_TRUE(dlg.Body()->toHtml().contains(QStringLiteral("href=\"example.com/news\"")));
    EXPECT_EQ(dlg.ThisMsgLab()->text(), QStringLiteral("This message Masks: 1,1"));
}

// Each address is set as the one under the mouse, then clicked; every click clears HotUrl. A bare
// host, http and https all open as https, while javascript, file, data, an https address whose
// port is not a number, and an empty address open nothing. The catcher registers all five schemes,
// so any of them opened would be recorded.
TEST_F(UpdateDlgTest, LinkClicksOpenOnlyHttpsAddresses)
{
    struct Case {
        const char* address;
        const char* opened; // nothing when empty
    };
    const Case cases[] = {
        {"example.com/page", "https://example.com/page"},
        {"https://example.com/a", "https://example.com/a"},
        {"http://example.com/b", "https://example.com/b"},
        {"localhost:8080/x", "https://localhost:8080/x"},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"data:text/html,hello", ""},
        {"https://javascript:alert(1)", ""},
        {"", ""},
    };
    TUpdateDlg& dlg = open();
    for (const Case& c : cases) {
        UrlCatcher browser({QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("file"),
                            QStringLiteral("javascript"), QStringLiteral("data")});
        dlg.BodyHotURL(QUrl(QString::fromUtf8(c.address)));
        dlg.BodyHotClick();
        EXPECT_TRUE(dlg.HotUrl().isEmpty());
        if (*c.opened) {
            ASSERT_EQ(browser.opened.size(), 1) << c.address;
            EXPECT_EQ(browser.opened.first(), QUrl(QString::fromUtf8(c.opened))) << c.address;
        } else {
            EXPECT_TRUE(browser.opened.isEmpty()) << c.address;
        }
    }
    // Without an address under the mouse a click opens nothing.
    UrlCatcher browser({QStringLiteral("https")});
    dlg.BodyHotClick();
    EXPECT_TRUE(browser.opened.isEmpty());
}

TEST_F(UpdateDlgTest, ImagesComeOnlyFromResourcePictures)
{
    // Builds a resources folder with a picture in "pics", a picture outside it, a style sheet
    // inside and a symbolic link from inside to the outside picture; ScopedEnv points
    // ResourcesVariable at the folder for this test only.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString resources = root.filePath(QStringLiteral("res"));
    ASSERT_TRUE(QDir().mkpath(resources + QStringLiteral("/pics")));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(resources + QStringLiteral("/pics/news.png")));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("outside.png"))));
    QFile text(resources + QStringLiteral("/notes.css"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("body { color: red }");
    text.close();
    ASSERT_TRUE(
        QFile::link(root.filePath(QStringLiteral("outside.png")), resources + QStringLiteral("/link.png")));
    const ScopedEnv chosen(ResourcesVariable, resources.toUtf8());

    struct Case {
        QUrl address;
        bool served;
    };
    // Only image files inside the folder load, by relative path or file URL; an outside path, ".."
    // escapes, the link, a device file, a style sheet, an http address, a missing file and an
    // empty URL give no pixmap.
    const Case cases[] = {
        {QUrl(QStringLiteral("pics/news.png")), true},
        {QUrl::fromLocalFile(resources + QStringLiteral("/pics/news.png")), true},
        {QUrl::fromLocalFile(root.filePath(QStringLiteral("outside.png"))), false},
        {QUrl(QStringLiteral("../outside.png")), false},
        {QUrl(QStringLiteral("pics/../../outside.png")), false},
        {QUrl(QStringLiteral("link.png")), false},
        {QUrl(QStringLiteral("/dev/zero")), false},
        {QUrl(QStringLiteral("notes.css")), false},
        {QUrl(QStringLiteral("http://127.0.0.1:9/news.png")), false},
        {QUrl(QStringLiteral("pics/missing.png")), false},
        {QUrl(), false},
    };
    TUpdateDlg& dlg = open();
    for (const Case& c : cases) {
        const QVariant answer = dlg.Body()->loadResource(QTextDocument::ImageResource, c.address);
        EXPECT_EQ(answer.isValid() && !answer.value<QPixmap>().isNull(), c.served)
            << c.address.toString().toStdString();
    }
    // Nothing but pictures: a style sheet or a page loads nothing, even inside the folder.
    EXPECT_FALSE(dlg.Body()
                     ->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("notes.css")))
                     .isValid());
    EXPECT_FALSE(dlg.Body()
                     ->loadResource(QTextDocument::HtmlResource, QUrl(QStringLiteral("pics/news.png")))
                     .isValid());
}

// Sizes and paddings a message asks for do not reach the panel: each of
// these would make the message thousands of pixels high (and the unbounded
// ones keep the layout busy for good).
TEST_F(UpdateDlgTest, MessagesAreLaidOutWithoutTheirSizesAndTables)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("news.png"))));
    const ScopedEnv chosen(ResourcesVariable, root.path().toUtf8());
    struct Case {
        const char* body;
        const char* text;
    };
    // A huge cellpadding, an image asking for 100000 by 100000, and three nested tables; each must
    // keep its text, leave no table frame and stay under 200 high and within the viewport's width.
    const Case cases[] = {
        {"<table cellpadding=100000><tr><td>cell</td></tr></table>", "cell"},
        {"<img src=\"news.png\" width=100000 height=100000>", "\xEF\xBF\xBC"},
        {"<table><tr><td><table><tr><td><table><tr><td>deep</td></tr></table></td></tr></table></td></tr></"
         "table>",
         "deep"},
    };
    constexpr qreal mostHeight = 200; // a line of text is about 30
    for (const Case& c : cases) {
        serve(newsFile("7.41", "7.41", message("101", "Hostile", c.body)));
        TUpdateDlg& dlg = open();
        QTextDocument* document = dlg.Body()->document();
        EXPECT_EQ(document->toPlainText(), QString::fromUtf8(c.text)) << c.body;
        // Only the root frame's direct children are checked for tables.
        for (const QTextFrame* frame : document->rootFrame()->childFrames())
            EXPECT_FALSE(qobject_cast<const QTextTable*>(frame)) << c.body;
        EXPECT_LT(document->size().height(), mostHeight) << c.body;
        EXPECT_LT(document->size().width(), dlg.Body()->viewport()->width() + 1) << c.body;
        close();
    }
}

// A picture named under many addresses is decoded once for the message, and
// the message's pictures share one budget of pixels; the next message has
// a budget of its own.
TEST_F(UpdateDlgTest, PicturesAreDecodedOnceAndWithinABudgetPerMessage)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Two pictures that together pass the budget.
    const int side = 3000;
    ASSERT_GT(int64_t{side} * side * 2, TUpdateDlg::MaxPicturePixels);
    ASSERT_LE(int64_t{side} * side, TUpdateDlg::MaxPicturePixels);
    {
        QImage grey(side, side, QImage::Format_Grayscale8);
        grey.fill(200);
        ASSERT_TRUE(grey.save(root.filePath(QStringLiteral("first.png"))));
        ASSERT_TRUE(grey.save(root.filePath(QStringLiteral("second.png"))));
    }
    const ScopedEnv chosen(ResourcesVariable, root.path().toUtf8());
    TUpdateDlg& dlg = open();
    const auto load = [&](const char* address) {
        return dlg.Body()
            ->loadResource(QTextDocument::ImageResource, QUrl(QString::fromUtf8(address)))
            .value<QPixmap>();
    };
    ShowBody(QStringLiteral("a message"));
    // "?1", "?2" and "./" name the same file; the same cacheKey shows the decoded pixmap is reused
    // and not charged again, which is why second.png is still refused afterwards.
    const QPixmap first = load("first.png?1");
    ASSERT_EQ(first.size(), QSize(side, side));
    EXPECT_EQ(load("first.png?2").cacheKey(), first.cacheKey());
    EXPECT_EQ(load("./first.png").cacheKey(), first.cacheKey());
    // A pixmap, which the panel lays out and paints as it is: a picture
    // would be copied into a new pixmap at every layout of the message.
    EXPECT_EQ(
        dlg.Body()->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("first.png"))).metaType(),
        QMetaType::fromType<QPixmap>());
    EXPECT_TRUE(load("second.png").isNull());

    // ShowBody starts a new budget: second.png now loads, and first.png is refused because second
    // has spent it.
    ShowBody(QStringLiteral("the next message"));
    EXPECT_EQ(load("second.png").size(), QSize(side, side));
    EXPECT_TRUE(load("first.png").isNull());
}

// A message whose pictures spent the budget leaves the next message chosen in
// the list a budget of its own: its picture is shown in the panel.
TEST_F(UpdateDlgTest, AMessageAfterOneThatSpentTheBudgetStillShowsItsPictures)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    constexpr int side = 3000;
    constexpr int grey = 60;
    ASSERT_GT(int64_t{side} * side * 2, TUpdateDlg::MaxPicturePixels);
    for (const char* name : {"first.png", "second.png"}) {
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(QColor(grey, grey, grey));
        ASSERT_TRUE(picture.save(root.filePath(QString::fromLatin1(name))));
    }
    const ScopedEnv chosen(ResourcesVariable, root.path().toUtf8());
    // Message 101 asks for both big pictures, more than one budget; message 102 asks for
    // second.png alone.
    serve(newsFile("7.41", "7.41",
                   message("101", "Spends it", "<img src=\"first.png\"><img src=\"second.png\">") +
                       message("102", "After it", "<img src=\"second.png\">")));
    TUpdateDlg& dlg = open();
    ASSERT_EQ(subjects(), QStringList({QStringLiteral("Spends it"), QStringLiteral("After it")}));
    // What the panel shows at its top left corner, where a message's first picture is.
    const auto cornerGrey = [&] {
        // Lets the panel repaint after the list selection changed, before grabbing it; the pixel
        // at 10,10 lies on a message's first picture.
        QCoreApplication::processEvents();
        const QImage shown = dlg.Body()->viewport()->grab().toImage();
        return qGray(shown.pixel(10, 10));
    };
    QTreeWidget* list = dlg.MsgListView();
    list->setCurrentItem(list->topLevelItem(0));
    ASSERT_EQ(cornerGrey(), grey) << "the first message's first picture";
    EXPECT_TRUE(dlg.Body()
                    ->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("second.png")))
                    .value<QPixmap>()
                    .isNull())
        << "the first message spent the budget";

    // Choosing another row renews the budget, so second.png, refused under the first message, is
    // painted for the second.
    list->setCurrentItem(list->topLevelItem(1));
    EXPECT_EQ(cornerGrey(), grey) << "the next message's picture";
}

// The caps at their exact values: a side of MaxPictureSide is kept and one
// pixel more refused; a picture that fills what is left of the budget is
// kept, and nothing after it.
TEST_F(UpdateDlgTest, PictureCapsHoldAtTheirExactValues)
{
    // The asserts require MaxPictureSide squared to equal MaxPicturePixels, so the rows below can
    // fill the budget exactly.
    constexpr int side = TUpdateDlg::MaxPictureSide;
    ASSERT_EQ(int64_t{side} * side, TUpdateDlg::MaxPicturePixels) << "the rows below fill the budget exactly";
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const struct {
        const char* name;
        QSize size;
    } pictures[] = {{"wide.png", {side, 1}},        {"wider.png", {side + 1, 1}},
                    {"tall.png", {1, side}},        {"taller.png", {1, side + 1}},
                    {"most.png", {side, side - 1}}, {"rest.png", {side, 1}},
                    {"full.png", {side, side}},     {"dot.png", {1, 1}}};
    for (const auto& p : pictures) {
        QImage grey(p.size, QImage::Format_Grayscale8);
        grey.fill(200);
        ASSERT_TRUE(grey.save(root.filePath(QString::fromLatin1(p.name)))) << p.name;
    }
    const ScopedEnv chosen(ResourcesVariable, root.path().toUtf8());
    TUpdateDlg& dlg = open();
    const auto load = [&](const char* name) {
        return dlg.Body()
            ->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)))
            .value<QPixmap>();
    };
    const struct {
        const char* name;
        bool kept;
    } sides[] = {{"wide.png", true}, {"wider.png", false}, {"tall.png", true}, {"taller.png", false}};
    // Each picture gets a fresh budget, so only the side cap decides: a side of MaxPictureSide
    // loads, one pixel more is refused, in either direction.
    for (const auto& c : sides) {
        ShowBody(QStringLiteral("a message of its own"));
        EXPECT_EQ(!load(c.name).isNull(), c.kept) << c.name;
    }
    // side × (side − 1) plus side × 1 is side² exactly, the whole budget, so rest loads and the
    // single pixel of dot is over.
    ShowBody(QStringLiteral("the budget filled in two pictures"));
    EXPECT_FALSE(load("most.png").isNull());
    EXPECT_FALSE(load("rest.png").isNull()) << "the picture that fills the budget exactly";
    EXPECT_TRUE(load("dot.png").isNull()) << "a pixel over the budget";
    ShowBody(QStringLiteral("the budget filled in one picture"));
    EXPECT_FALSE(load("full.png").isNull());
    EXPECT_TRUE(load("dot.png").isNull());
}

// Ticking row 1 and closing saves "102" and leaves one of two unread; on reopening the ticked row
// is still listed until "Hide checked messages" is clicked. With both ticked and hidden the list
// is empty and the no-news panel shows, yet the hide box stays visible.
TEST_F(UpdateDlgTest, TickedRowIsSavedAndHiddenButStillCounted)
{
    serve(newsFile("7.41", "7.41", message("101", "First") + message("102", "Second")));
    TUpdateDlg& dlg = open();
    EXPECT_EQ(subjects(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_TRUE(dlg.ChkHide()->isVisible());
    ASSERT_EQ(dlg.MsgListView()->topLevelItemCount(), 2) << "a row for each message";
    dlg.MsgListView()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    close();
    EXPECT_EQ(idsRead(), QStringLiteral("102"));
    EXPECT_EQ(WebUpdate->UnreadCount, 1);

    // Both ticked and hidden: no row, yet "Hide checked messages" stays.
    TUpdateDlg& again = open();
    ASSERT_EQ(again.MsgListView()->topLevelItemCount(), 2) << "the ticked row is listed until hidden";
    EXPECT_EQ(again.MsgListView()->topLevelItem(1)->checkState(0), Qt::Checked);
    again.MsgListView()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    again.ChkHide()->click();
    EXPECT_TRUE(subjects().isEmpty());
    EXPECT_TRUE(again.ChkHide()->isVisible());
    EXPECT_TRUE(again.NoNewsPanel()->isVisible());
    close();
    EXPECT_EQ(idsRead(), QStringLiteral("101,102"));
    EXPECT_EQ(WebUpdate->UnreadCount, 0);
}

TEST_F(UpdateDlgTest, DaysEditGivesTheInterval)
{
    struct Case {
        const char* typed;
        int days;
    };
    // 0 and -5 give 1, text that is not a number and an empty box give 10, and 7 and 365 are kept;
    // the edit takes at most three characters.
    const Case cases[] = {{"0", 1}, {"abc", 10}, {"", 10}, {"7", 7}, {"-5", 1}, {"365", 365}};
    for (const Case& c : cases) {
        TUpdateDlg& dlg = open();
        dlg.DaysEdit()->setText(QString::fromUtf8(c.typed));
        close();
        // The lock ends with each loop pass, before the next open().
        QMutexLocker lock(&WebUpdate->DataLock);
        EXPECT_EQ(WebUpdate->ChkDays, c.days) << c.typed;
    }
    TUpdateDlg& dlg = open();
    EXPECT_EQ(dlg.DaysEdit()->maxLength(), 3);
    // Radio index 2 leaves the days edit enabled; choosing 1 disables it, and ChkIndex keeps 1
    // after closing.
    EXPECT_EQ(dlg.ChkRadioIndex(), 2);
    EXPECT_TRUE(dlg.DaysEdit()->isEnabled());
    dlg.SetChkRadioIndex(1);
    dlg.ChkRadioClick();
    EXPECT_FALSE(dlg.DaysEdit()->isEnabled());
    close();
    QMutexLocker lock(&WebUpdate->DataLock);
    EXPECT_EQ(WebUpdate->ChkIndex, 1);
}

TEST_F(UpdateDlgTest, ControlMessageIsAppliedOnceAcrossTwoShowings)
{
    // Message -7, titled UpdRateChk with body 3, is not listed: it sets the days to 3 and its id
    // is marked read, so only 101 counts as unread. On the second showing the id is already read,
    // so the player's 20 is shown and kept.
    serve(newsFile("7.41", "7.41",
                   "MsgId:-7,46000;MsgChk:1,1;Title:UpdRateChk;Body:3\r\n" + message("101", "First")));
    TUpdateDlg& dlg = open();
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("First")});
    EXPECT_EQ(dlg.DaysEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(dlg.ChkRadioIndex(), 2);
    close();
    {
        QMutexLocker lock(&WebUpdate->DataLock);
        EXPECT_EQ(WebUpdate->ChkDays, 3);
        WebUpdate->ChkDays = 20; // the player's choice afterwards
    }
    EXPECT_EQ(idsRead(), QStringLiteral("-7"));
    EXPECT_EQ(WebUpdate->UnreadCount, 1);

    TUpdateDlg& again = open();
    EXPECT_EQ(again.DaysEdit()->text(), QStringLiteral("20"));
    close();
    QMutexLocker lock(&WebUpdate->DataLock);
    EXPECT_EQ(WebUpdate->ChkDays, 20);
    EXPECT_EQ(WebUpdate->IdsRead, QStringLiteral("-7"));
}

TEST_F(UpdateDlgTest, CheckNowFetchesAndShowsTheNews)
{
    // "Check now" returns only after fetching; it takes at least CheckShowMs, raises no message
    // box, fills the list and hides the no-news panel.
    TUpdateDlg& dlg = open();
    EXPECT_TRUE(dlg.NoNewsPanel()->isVisible());
    server->setNews(newsFile("7.41", "7.41", message("101", "Fresh")));
    const uint64_t start = THRTimer::GetTicks();
    dlg.CheckBtnClick();
    EXPECT_GE(THRTimer::GetTicks() - start, static_cast<uint64_t>(TUpdateDlg::CheckShowMs));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("Fresh")});
    EXPECT_TRUE(dlg.CheckLab()->isVisible());
    EXPECT_TRUE(dlg.CheckBtn()->isEnabled());
    EXPECT_TRUE(dlg.NoNewsPanel()->isHidden());
}

// Counts the paints of the dialog made while "Check now" was disabled and
// the server held its answer back.
class PaintCounter : public QObject {
public:
    // The filter never consumes an event (it returns false); it counts dialog paints only while
    // the button is disabled and the server is holding a reply back, and the count is atomic
    // because the release thread reads it.
    PaintCounter(TUpdateDlg& dlg, const TTestMailServer& server) : dlg(dlg), server(server)
    {
        dlg.installEventFilter(this);
    }
    std::atomic<int> paintsWhileHeld = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dlg && event->type() == QEvent::Paint && !dlg.CheckBtn()->isEnabled() &&
            server.heldAnswers() > 0)
            ++paintsWhileHeld;
        return false;
    }

private:
    TUpdateDlg& dlg;
    const TTestMailServer& server;
};

// The server answers only once the dialog has been painted several times
// while it waited: paints, not the clock, end the wait.
TEST_F(UpdateDlgTest, CheckNowRepaintsWhileASlowServerAnswers)
{
    constexpr int paintsWanted = 4;
    TUpdateDlg& dlg = open();
    server->setNews(newsFile("7.41", "7.41", message("101", "Slow news")));
    server->setBehaviour(TTestMailServer::Behaviour::Slow);
    PaintCounter counter(dlg, *server);
    // The thread releases the slow reply after four counted paints, or after 30 seconds; if the
    // dialog stopped painting during the fetch, the wait would end by the clock and the paint
    // check would fail.
    std::thread release([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (counter.paintsWhileHeld < paintsWanted && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server->releaseSlow();
    });
    dlg.CheckBtnClick();
    release.join();
    EXPECT_GE(counter.paintsWhileHeld, paintsWanted);
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("Slow news")});
    EXPECT_TRUE(dlg.CheckLab()->isVisible());
}

TEST_F(UpdateDlgTest, CheckNowWithTheServerStoppedRefillsFromTheOldFile)
{
    serve(newsFile("7.41", "7.41", message("101", "Old news")));
    TUpdateDlg& dlg = open();
    // With the server gone the fetch fails: one no-connection message, the list refilled from the
    // old version file, the check label hidden and the button enabled again.
    server.reset();
    dlg.CheckBtnClick();
    EXPECT_EQ(messages, QStringList{NewsText::NoConnection});
    EXPECT_EQ(subjects(), QStringList{QStringLiteral("Old news")});
    EXPECT_TRUE(dlg.CheckLab()->isHidden());
    EXPECT_TRUE(dlg.CheckBtn()->isEnabled());
    EXPECT_EQ(
        dlg.UpdLab()->text(),
        QStringLiteral("You are running the latest version so no update is required. To visit our update "
                       "page anyhow, click "));
}

// The developer mode and the ways in from the main window.
class UpdateDlgWindowTest : public MainFormTest {
protected:
    ~UpdateDlgWindowTest() override { SetDialogRunner({}); }
};

TEST_F(UpdateDlgWindowTest, DeveloperModeShowsTheDayAndTheMaskComposer)
{
    // In developer mode the title carries today's day number and the "V" button grows the dialog
    // by ExtrasHeight, shrinking it back on a second click.
    form->DeveloperMode = true;
    int shown = 0;
    SetDialogRunner([&](QDialog& dialog) {
        auto* dlg = qobject_cast<TUpdateDlg*>(&dialog);
        EXPECT_NE(dlg, nullptr);
        // Returns early when the dialog or its check boxes are missing, so nothing below
        // dereferences them.
        if (!dlg)
            return 0;
        ++shown;
        dlg->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(dlg->windowTitle(),
                  QStringLiteral("News about %1 - Day:%2").arg(Startup->Title()).arg(TodayDayNumber()));
        EXPECT_TRUE(dlg->ExtrasBtn()->isVisible());
        EXPECT_EQ(dlg->ExtrasBtn()->text(), QStringLiteral("V"));
        const int first = dlg->height();
        dlg->ExtrasBtn()->click();
        EXPECT_EQ(dlg->height(), first + TUpdateDlg::ExtrasHeight);
        EXPECT_TRUE(dlg->LatestChk()->isVisible());
        EXPECT_TRUE(dlg->LatestChk()->isChecked());
        const QList<QCheckBox*> products = dlg->ProdChk()->findChildren<QCheckBox*>();
        const QList<QCheckBox*> platforms = dlg->PlatformChk()->findChildren<QCheckBox*>();
        EXPECT_GE(products.size(), 2);
        EXPECT_GE(platforms.size(), 1);
        if (products.size() < 2 || platforms.isEmpty())
            return 0;
        EXPECT_EQ(products.first()->text(), QStringLiteral("Any product (1)"));
        products[1]->setChecked(true);      // "Full game ($2)"
        platforms.last()->setChecked(true); // "Linux ($400)"
        // The mask box follows each tick: 412 with "latest" on, 10 less (402) with it off, and
        // ticking "Any product (1)" gives 1 alone.
        EXPECT_EQ(dlg->Edit1()->text(), QStringLiteral("412"));
        dlg->LatestChk()->setChecked(false);
        EXPECT_EQ(dlg->Edit1()->text(), QStringLiteral("402"));
        products.first()->setChecked(true);
        EXPECT_EQ(dlg->Edit1()->text(), QStringLiteral("1"));
        dlg->ExtrasBtn()->click();
        EXPECT_EQ(dlg->height(), first);
        dlg->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    ShowUpdateDlg(form.get());
    EXPECT_EQ(shown, 1);
    // After ShowUpdateDlg returns, the global UpdateDlg is null again.
    EXPECT_EQ(UpdateDlg, nullptr);
}

TEST_F(UpdateDlgWindowTest, MenuItemAndNoticeButtonOpenTheDialog)
{
    // The ChkUpdate menu item has no reason attached; the menu action and the notice button each
    // open the dialog once, with the plain title and the extras button hidden outside developer
    // mode.
    EXPECT_TRUE(TMainForm::MenuItemReason(QStringLiteral("ChkUpdate")).isEmpty());
    QStringList captions;
    SetDialogRunner([&](QDialog& dialog) {
        captions << dialog.windowTitle();
        EXPECT_FALSE(qobject_cast<TUpdateDlg*>(&dialog)->ExtrasBtn()->isVisibleTo(&dialog));
        return static_cast<int>(QDialog::Accepted);
    });
    form->Action(QStringLiteral("ChkUpdate"))->trigger();
    qobject_cast<QAbstractButton*>(form->Control(QStringLiteral("MsgBtn")))->click();
    const QString caption = QStringLiteral("News about %1").arg(Startup->Title());
    EXPECT_EQ(captions, (QStringList{caption, caption}));
}

} // namespace
