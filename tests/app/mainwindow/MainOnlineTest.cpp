#include "MainFormFixture.h"

#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "core/OptionsStore.h"
#include "core/SettingsTable.h"
#include "online/MailBox.h"
#include "online/OnlineTestSupport.h"
#include "online/WebUpdate.h"

#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <thread>

using MainOnlineTest = MainFormTest;

TEST_F(MainOnlineTest, ThreadsLiveFromShowToClose)
{
    ASSERT_TRUE(MailBoxThread);
    ASSERT_TRUE(WebUpdate);
    EXPECT_FALSE(MailBoxThread->isRunning());
    showForm();
    // Without a mailbox identity the mailbox thread ends at once.
    EXPECT_TRUE(MailBoxThread->wait(PassDeadlineMs));
    EXPECT_TRUE(WebUpdate->isRunning());

    // The news thread waits for a wake-up until it is told to end: closing
    // tells it, however long a busy machine makes the wait.
    form->close();
    EXPECT_TRUE(WebUpdate->wait(PassDeadlineMs));
}

TEST_F(MainOnlineTest, NoticesShowAndHideTheButtons)
{
    showForm();
    TMainOnlineNotices notices(form.get());
    notices.setNotice(QStringLiteral("JigMsgBtn"), true, WaitingCountHint(2));
    QWidget* button = form->findChild<QWidget*>(QStringLiteral("JigMsgBtn"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisibleTo(form.get()));
    EXPECT_EQ(ControlHint(button), u"You have 2 jigsaws in your jigsaw mailbox");

    WakeOnlineThreads(form.get());
    EXPECT_FALSE(button->isVisibleTo(form.get()));
}

// A news pass that does not let go of its data: closing stores the other
// settings after a bounded wait and keeps the news values it had. The pass
// holds on far longer than that wait; storing came back while it still held.
TEST_F(MainOnlineTest, StoringTheSettingsNeverWaitsForTheNewsForLong)
{
    ASSERT_TRUE(WebUpdate);
    WebUpdate->IdsRead = QStringLiteral("stuck");
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::atomic<bool> heldToTheEnd{false};
    std::thread pass([&] {
        QMutexLocker lock(&WebUpdate->DataLock);
        held = true;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(PassDeadlineMs);
        while (!release && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        heldToTheEnd = !release;
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OptionsStore.SetText(TSetting::IdsRead, QStringLiteral("before"));
    StoreOnlineSettings();
    release = true;
    pass.join();
    EXPECT_FALSE(heldToTheEnd) << "storing waited until the pass let go";
    EXPECT_EQ(OptionsStore.Text(TSetting::IdsRead), u"before");

    // Once the news is free, its values are stored.
    StoreOnlineSettings();
    EXPECT_EQ(OptionsStore.Text(TSetting::IdsRead), u"stuck");
}
