#include "MainFormFixture.h"

#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Controls.h"
#include "online/MailBox.h"
#include "online/WebUpdate.h"

#include <QElapsedTimer>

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
