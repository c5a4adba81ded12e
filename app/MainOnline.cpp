/*
 * Owns the notice object that the mailbox and web-update objects report through, and drives both
 * through their life: created with their addresses from OptionsStore, then started, woken, stopped
 * and freed in that order.
 */
#include "app/MainOnline.h"

#include "app/Controls.h"

#include "core/OptionsStore.h"

#include "online/MailBox.h"
#include "online/WebUpdate.h"

#include <QWidget>

#include <memory>

namespace {
// Both threads receive only its raw pointer, so FreeOnlineThreads resets it last.
std::unique_ptr<TMainOnlineNotices> Notices;

void hideNotice(QWidget* form, const char* name)
{
    if (auto* button = form->findChild<QWidget*>(QString::fromLatin1(name)))
        button->setVisible(false);
}
} // namespace

void TMainOnlineNotices::setNotice(const QString& buttonName, bool visible, const QString& hint)
{
    auto* button = Form->findChild<QWidget*>(buttonName);
    // An unknown button name is ignored, leaving hint and visibility untouched.
    if (!button)
        return;
    SetHint(button, hint);
    button->setVisible(visible);
}

void CreateOnlineThreads(QWidget* form)
{
    Notices = std::make_unique<TMainOnlineNotices>(form);
    MailBoxThread = std::make_unique<TMailBox>(OptionsStore.MailboxAddress());
    MailBoxThread->SetNotices(Notices.get());
    WebUpdate = std::make_unique<TWebUpdate>(OptionsStore.NewsAddress());
    WebUpdate->SetNotices(Notices.get());
}

void StartOnlineThreads()
{
    // The null checks make this a no-op before CreateOnlineThreads or after FreeOnlineThreads.
    if (WebUpdate)
        WebUpdate->Start();
    if (MailBoxThread)
        MailBoxThread->Start();
}

void WakeOnlineThreads(QWidget* form)
{
    hideNotice(form, "JigMsgBtn");
    hideNotice(form, "MsgBtn");
    if (MailBoxThread)
        MailBoxThread->WakeUp();
    if (WebUpdate)
        WebUpdate->WakeUp();
}

void StopOnlineThreads()
{
    // Both are told first, so they wind down together.
    if (WebUpdate)
        WebUpdate->Terminate();
    if (MailBoxThread)
        MailBoxThread->Terminate();
    if (WebUpdate)
        WebUpdate->StopAndWait();
    if (MailBoxThread)
        MailBoxThread->StopAndWait();
}

void FreeOnlineThreads()
{
    // Stopping first joins both threads before the objects they run in are destroyed.
    StopOnlineThreads();
    MailBoxThread.reset();
    WebUpdate.reset();
    Notices.reset();
}
