#include "MainFormFixture.h"

#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "core/OptionsStore.h"
#include "core/SettingsTable.h"
#include "online/MailBox.h"
#include "online/WebUpdate.h"

#include <QElapsedTimer>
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
    EXPECT_TRUE(MailBoxThread->wait(2000));
    EXPECT_TRUE(WebUpdate->isRunning());

    QElapsedTimer timer;
    timer.start();
    form->close();
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_TRUE(WebUpdate->isFinished());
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

// A news pass that never lets go of its data: closing stores the other
// settings after a bounded wait and keeps the news values it had.
TEST_F(MainOnlineTest, StoringTheSettingsNeverWaitsForTheNewsForLong)
{
    ASSERT_TRUE(WebUpdate);
    WebUpdate->IdsRead = QStringLiteral("stuck");
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread pass([&] {
        QMutexLocker lock(&WebUpdate->DataLock);
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!held)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    OptionsStore.SetText(TSetting::IdsRead, QStringLiteral("before"));
    QElapsedTimer timer;
    timer.start();
    StoreOnlineSettings();
    const qint64 waitedMs = timer.elapsed();
    release = true;
    pass.join();
    EXPECT_LT(waitedMs, 5 * TOnlineThread::StopWaitMs);
    EXPECT_EQ(OptionsStore.Text(TSetting::IdsRead), u"before");

    // Once the news is free, its values are stored.
    StoreOnlineSettings();
    EXPECT_EQ(OptionsStore.Text(TSetting::IdsRead), u"stuck");
}
