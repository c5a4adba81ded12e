// The jigsaw mailbox from the real main window, against the local mailbox
// server: the menu item, the envelope notice and the thumbnail's "Send
// jigsaw..." open what they should, and fetched jigsaws show up in the
// library's "In box".
#include "LibraryPlayingFixture.h"

#include "app/dialogs/MailBoxDlg.h"
#include "app/dialogs/SendJigsawDlg.h"
#include "app/widgets/GameDialog.h"
#include "core/Config.h"
#include "engine/JigFileSample.h"
#include "engine/Move.h"
#include "online/JigsawFetch.h"
#include "online/MailBox.h"
#include "online/OnlineTestSupport.h"
#include "online/TestMailServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <vector>

namespace {

// The one account the tests log in as. Its user, full name, email and password are copied into the
// local server's account in the constructor, so SetIdentity(Jo) later names a user and password
// the server knows.
const TMailBoxIdentity Jo{QStringLiteral("jo"), QStringLiteral("Jo Bloggs"), QStringLiteral("jo@example.org"),
                          QStringLiteral("s3cret pw")};

// Each test gets its own local server, and each modal dialog is recorded by caption in run order
// instead of being shown.
class MainMailbox : public LibraryPlayingTest {
protected:
    MainMailbox()
    {
        server.addAccount({Jo.User, Jo.FullName, Jo.Email, Jo.Password, 0, true});
        // Every dialog the window runs comes here instead of its own event loop. Its caption is
        // recorded, then it goes to the test's runner if one is set, or is rejected at once, so no
        // test blocks on a dialog.
        SetDialogRunner([this](QDialog& dialog) {
            captions << dialog.windowTitle();
            return runner ? runner(dialog) : int(QDialog::Rejected);
        });
    }
    ~MainMailbox() override
    {
        // The runner captures this fixture, so it is cleared before the members it reaches are
        // destroyed.
        SetDialogRunner({});
        // The window goes before the library folder is removed, so the next test starts with
        // nothing on disk from this one.
        form.reset();
        QDir(JigsawsFolder()).removeRecursively();
    }

    // The window's mailbox, once its thread has ended (no identity at the
    // start), asks the local server, with or without an identity.
    void useServer(bool identity)
    {
        // Waiting for the thread to end comes before changing the address or identity, so no pass
        // of it is still running with the old settings.
        ASSERT_TRUE(MailBoxThread);
        ASSERT_TRUE(MailBoxThread->wait(PassDeadlineMs));
        MailBoxThread->SetBaseAddress(server.baseUrl());
        if (identity)
            MailBoxThread->SetIdentity(Jo);
    }

    // The bytes of a valid jigsaw whose header title is the given string. The send test compares
    // an upload with a second call, so the same title must give the same bytes.
    static QByteArray jigsawBytes(const QString& title)
    {
        JigFileSample::Sample sample = JigFileSample::makeSample(false);
        sample.header.Title.assign(title);
        return JigFileSample::writeSample(sample);
    }
    static void writeJigsaw(const QString& path, const QByteArray& bytes)
    {
        // Parent folders are made first, as in "Birds/Heron.jsm". The file is closed when it
        // leaves scope.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Fetches the waiting jigsaws as the mailbox dialog's Fetch button does.
    void fetchFromTheMailboxDialog()
    {
        // Jo gets one waiting jigsaw, Heron.jsm titled Heron, whose content is a real jigsaw so
        // the fetch can file it in the library.
        server.addWaiting(Jo.User, {QStringLiteral("1"), QStringLiteral("Heron.jsm"), QStringLiteral("Heron"),
                                    QStringLiteral("Hi"), QStringLiteral("ann"), QStringLiteral("Ann Other"),
                                    jigsawBytes(QStringLiteral("Heron")), 0});
        // FormShow lists what waits on the server, which should be the one jigsaw just added.
        // Fetch then downloads it, and no message may be raised.
        TMailBoxDlg mailbox(form.get());
        mailbox.FormShow();
        ASSERT_EQ(MailBoxThread->List().size(), 1);
        mailbox.FetchBtnClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_TRUE(MailBoxThread->List().isEmpty()); // acknowledged
    }

    // Reads row by row, top to bottom and then left to right, with Right and Bottom excluded. For
    // example, an area from (0,0) to (2,3) gives 6 pixels in the order (0,0), (1,0), (0,1) and so
    // on.
    static std::vector<uint32_t> boardPixels(const TRect& area)
    {
        std::vector<uint32_t> pixels;
        for (int32_t y = area.Top; y < area.Bottom; ++y)
            for (int32_t x = area.Left; x < area.Right; ++x)
                pixels.push_back(BoardBitmap->GetPixel(x, y));
        return pixels;
    }

    // Library folders are found by name with a trailing slash, as with "Birds/" below.
    static TJigFolder* inbox() { return JigFolders->FindFolderByName(QStringLiteral("In box/")); }

    // The library has the new folder "In box", its icon's corner at the
    // middle of the desk, and the fetched jigsaw in it.
    static TJigFolder* expectNewInbox()
    {
        // Gives null when the folder or its icon is missing, so callers must check before using
        // it. For example, a desk 800 wide and 600 high puts the icon's corner at (400, 300).
        TJigFolder* folder = inbox();
        EXPECT_NE(folder, nullptr);
        if (!folder || !folder->Icon)
            return nullptr;
        EXPECT_EQ(folder->Icon->Left, JigConfig.DeskWidth / 2);
        EXPECT_EQ(folder->Icon->Top, JigConfig.DeskHeight / 2);
        const TJigNode* heron = folder->FindNodeByFileName(QStringLiteral("Heron.jsm"));
        EXPECT_NE(heron, nullptr);
        EXPECT_EQ(heron ? heron->Title : QString(), QStringLiteral("Heron"));
        return folder;
    }

    TTestMailServer server;
    // Cleared by a test before each case it checks.
    QStringList captions; // of the dialogs run, in order
    // Empty by default, so every dialog is rejected unless a test sets it.
    std::function<int(QDialog&)> runner;
};

} // namespace

TEST_F(MainMailbox, AFetchOnTheOpeningScreenOpensTheNewInBoxInTheMiddleOfTheDesk)
{
    showWithEmptyLibrary();
    useServer(true);
    ASSERT_EQ(inbox(), nullptr);
    const TRect desk = BoardBitmap->GetClientRect();
    // Taken before the fetch, as the whole desk in the row order of boardPixels.
    const std::vector<uint32_t> before = boardPixels(desk);

    fetchFromTheMailboxDialog();
    TJigFolder* folder = expectNewInbox();
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->Open);
    // The desk shows its window at once.
    const TRect window = folder->BoundsRect();
    // Cuts the window's rectangle out of the whole-desk snapshot. The index is (y - Top) * width +
    // (x - Left): with the desk at (0,0) and 800 wide, pixel (10,2) is entry 1610. This needs the
    // window to lie inside the desk.
    std::vector<uint32_t> windowBefore;
    for (int32_t y = window.Top; y < window.Bottom; ++y)
        for (int32_t x = window.Left; x < window.Right; ++x)
            windowBefore.push_back(before[size_t(y - desk.Top) * size_t(desk.Right - desk.Left) +
                                          size_t(x - desk.Left)]);
    // A changed window area means it was drawn as soon as the fetch ended.
    EXPECT_TRUE(boardPixels(window) != windowBefore);
}

TEST_F(MainMailbox, AFetchDuringPlayChangesOnlyTheLibraryNotTheBoard)
{
    playJigsaw();
    useServer(true);
    const TRect board = BoardBitmap->GetClientRect();
    const std::vector<uint32_t> before = boardPixels(board);

    fetchFromTheMailboxDialog();
    TJigFolder* folder = expectNewInbox();
    ASSERT_NE(folder, nullptr);
    // During play the new folder is made but not opened, and the board's pixels must match
    // exactly.
    EXPECT_FALSE(folder->Open);
    EXPECT_TRUE(JigsawObj->IsPlaying());
    EXPECT_TRUE(boardPixels(board) == before);

    // Back on the opening screen the new folder's icon is there to open.
    form->BackBtnClick();
    ASSERT_TRUE(JigsawObj->IsChoosing());
    EXPECT_EQ(inbox(), folder);
}

TEST_F(MainMailbox, TheMenuItemAndTheEnvelopeOpenTheMailboxOrTheLogin)
{
    showWithEmptyLibrary();
    QAction* menuItem = form->findChild<QAction*>(QStringLiteral("ChkMailbox"));
    ASSERT_NE(menuItem, nullptr);
    auto* envelope = qobject_cast<QAbstractButton*>(form->Control(QStringLiteral("JigMsgBtn")));
    ASSERT_NE(envelope, nullptr);
    struct Case {
        const char* name;
        bool identity;
        bool byEnvelope;
        QString caption;
    };
    const QString login = QStringLiteral("Create new mailbox or login");
    const QString mailbox = QStringLiteral("My jigsaw mailbox");
    const Case cases[] = {
        {"menu, no mailbox yet", false, false, login},
        {"menu", true, false, mailbox},
        {"envelope", true, true, mailbox},
    };
    // The identity is set per case below, so the thread only needs the local address here.
    useServer(false);
    for (const Case& c : cases) {
        // An empty identity means no mailbox yet, which must bring the login dialog instead of the
        // mailbox.
        MailBoxThread->SetIdentity(c.identity ? Jo : TMailBoxIdentity{});
        captions.clear();
        if (c.byEnvelope) {
            // The notice shows for waiting jigsaws, and a click on it opens the mailbox.
            MailBoxThread->Count = 1;
            MailBoxThread->ShowWaitingCount();
            ASSERT_TRUE(envelope->isVisible()) << c.name;
            QTest::mouseClick(envelope, Qt::LeftButton);
        } else {
            menuItem->trigger();
        }
        // Exactly one dialog per case, with the expected caption.
        EXPECT_EQ(captions, QStringList({c.caption})) << c.name;
    }
}

TEST_F(MainMailbox, SendJigsawOnAThumbnailSendsItByItsFileNameOnlyOrSaysWhyNot)
{
    showWithEmptyLibrary();
    QAction* sendItem = form->findChild<QAction*>(QStringLiteral("NodeSendItem"));
    ASSERT_NE(sendItem, nullptr);
    const QString library = JigsawsFolder();
    writeJigsaw(library + QStringLiteral("Birds/Heron.jsm"), jigsawBytes(QStringLiteral("Heron")));
    // 6000 bytes of 'x' that cannot be read as a jigsaw.
    writeJigsaw(library + QStringLiteral("Birds/Broken.jsm"), QByteArray(6000, 'x'));
    // Reloading makes the library see the two files just written.
    ReloadLibrary(true);
    TJigFolder* birds = JigFolders->FindFolderByName(QStringLiteral("Birds/"));
    ASSERT_NE(birds, nullptr);
    birds->OpenFolder(true);

    struct Case {
        const char* name;
        const char* fileName;
        bool identity;
        QStringList captions;
        QStringList messages;
        // Counted as a difference, so uploads from earlier cases don't count.
        int uploads; // the check before sending and the jigsaw itself
    };
    const Case cases[] = {
        {"not a jigsaw",
         "Broken.jsm",
         true,
         {},
         {"Unable to read " + library + "Birds/Broken.jsm which is not a valid jigsaw or perhaps has not been "
                                        "installed correctly."},
         0},
        {"no mailbox yet", "Heron.jsm", false, {QStringLiteral("Create new mailbox or login")}, {}, 0},
        {"sent", "Heron.jsm", true, {QStringLiteral("Send Heron")}, {"Your jigsaw has been sent successfully."}, 2},
    };
    // The send dialog is filled with "jo", which sends to the sender's own mailbox, and Send is
    // clicked. Any other dialog, such as the login, is rejected.
    runner = [](QDialog& dialog) {
        auto* send = qobject_cast<TSendJigsawDlg*>(&dialog);
        if (!send)
            return int(QDialog::Rejected);
        send->SendTo()->setEditText(QStringLiteral("jo"));
        send->SendBtnClick();
        return send->result();
    };
    useServer(false);
    for (const Case& c : cases) {
        MailBoxThread->SetIdentity(c.identity ? Jo : TMailBoxIdentity{});
        TJigNode* node = birds->FindNodeByFileName(QString::fromLatin1(c.fileName));
        ASSERT_NE(node, nullptr) << c.name;
        // The send item acts on the selected thumbnail, so each case selects its node first.
        JigFolders->SelectNode(birds, node, true);
        captions.clear();
        messages.clear();
        const int uploadsBefore = server.countRequests(QStringLiteral("/jigmail/sendjigsaw.php"));
        sendItem->trigger();
        EXPECT_EQ(captions, c.captions) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_EQ(server.countRequests(QStringLiteral("/jigmail/sendjigsaw.php")) - uploadsBefore, c.uploads)
            << c.name;
    }
    // The server was told the file's own name, not where it lies in the library.
    TTestMailServer::Request upload;
    // Only the "sent" case uploads, twice. The loop keeps the last upload, which must carry the
    // file part.
    for (const TTestMailServer::Request& request : server.requests())
        if (request.Path == u"/jigmail/sendjigsaw.php")
            upload = request;
    ASSERT_FALSE(upload.Parts.isEmpty());
    // The name sent is the bare file name, not "Birds/Heron.jsm".
    EXPECT_EQ(upload.Parts.front().FileName, QStringLiteral("Heron.jsm"));
    EXPECT_EQ(upload.Parts.front().Content, jigsawBytes(QStringLiteral("Heron")));
    // Sent to myself: it waits in my mailbox at once.
    ASSERT_EQ(MailBoxThread->List().size(), 1);
    EXPECT_EQ(ListValue(MailBoxThread->List().front(), QStringLiteral("filename:")), QStringLiteral("Heron.jsm"));
}
