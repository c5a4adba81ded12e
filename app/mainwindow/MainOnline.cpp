/*
 * Connects the mailbox and news threads to the main window. A notice object shows or hides named
 * buttons on the form for the threads. The threads' schedules and counts are copied between the
 * threads and the options store, and the threads are started, woken, stopped and freed. State is
 * shared through file-scope owners and the MailBoxThread and WebUpdate globals. The calls must run
 * in this order: CreateOnlineThreads, then ReadOnlineSettings before Start, then StopOnlineThreads
 * before storing and freeing.
 */
#include "app/mainwindow/MainOnline.h"

#include "app/widgets/Controls.h"

#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/SettingsTable.h"

#include "online/MailBox.h"
#include "online/WebUpdate.h"

#include <QMutexLocker>
#include <QWidget>

#include <chrono>
#include <memory>
#include <mutex>

namespace {

using S = TSetting;

// Keeps a new identity through the settings store, and writes "MBoxIdent"
// to the settings file at once, as a new identity must outlive a crash.
class TSettingsIdentityStore : public TMailBoxIdentityStore {
public:
    explicit TSettingsIdentityStore(TIniFile& configIni) : ConfigIni(configIni) {}
    // The identity is set in the store first, so WriteNow writes the new value rather than the old
    // one.
    void StoreIdent(const TMailBoxIdentity& identity) override
    {
        OptionsStore.SetMailboxIdentity(identity);
        OptionsStore.WriteNow(ConfigIni, S::MBoxIdent);
    }

private:
    // Held by reference: the TIniFile passed to ReadOnlineSettings must outlive this store, which
    // FreeOnlineThreads frees.
    TIniFile& ConfigIni;
};

// The threads keep raw pointers to this notice object, so it is freed after them, last in
// FreeOnlineThreads.
std::unique_ptr<TMainOnlineNotices> Notices;
std::unique_ptr<TSettingsIdentityStore> IdentityStore;

void hideNotice(QWidget* form, const char* name)
{
    // A name with no matching child widget is skipped without effect.
    if (auto* button = form->findChild<QWidget*>(QString::fromLatin1(name)))
        button->setVisible(false);
}
} // namespace

void TMainOnlineNotices::setNotice(const QString& buttonName, bool visible, const QString& hint)
{
    auto* button = Form->findChild<QWidget*>(buttonName);
    // A button name the form does not have drops the notice silently.
    if (!button)
        return;
    SetHint(button, hint);
    button->setVisible(visible);
    // The panel's heading makes room for the notice, or takes it back.
    if (QWidget* panel = button->parentWidget())
        panel->update();
}

void CreateOnlineThreads(QWidget* form)
{
    // The notice object exists before either thread, so SetNotices gets a live pointer.
    Notices = std::make_unique<TMainOnlineNotices>(form);
    MailBoxThread = std::make_unique<TMailBox>(OptionsStore.MailboxAddress());
    MailBoxThread->SetNotices(Notices.get());
    WebUpdate = std::make_unique<TWebUpdate>(OptionsStore.NewsAddress());
    WebUpdate->SetNotices(Notices.get());
}

void ReadOnlineSettings(TIniFile& configIni)
{
    const TOptionsStore& options = OptionsStore;
    if (WebUpdate) {
        QMutexLocker lock(&WebUpdate->DataLock);
        WebUpdate->ChkDays = options.Int(S::ChkDays);
        WebUpdate->ChkIndex = options.Int(S::ChkIndex);
        WebUpdate->LastChk = options.Int(S::LastChk);
        WebUpdate->IdsRead = TWebUpdate::BoundReadIds(options.Text(S::IdsRead));
    }
    if (MailBoxThread) {
        MailBoxThread->CheckDays = options.Int(S::ChkDaysJBox);
        MailBoxThread->CheckMode = options.Int(S::ChkIndexJBox);
        MailBoxThread->LastCheck = options.Int(S::LastChkJBox);
        MailBoxThread->Count = options.Int(S::NumJigsJBox);
        MailBoxThread->LastSendTo = options.Text(S::LastSendTo);
        MailBoxThread->SetIdentity(OptionsStore.MailboxIdentity());
        // The identity store is made only when a mailbox exists, bound to this call's configIni.
        IdentityStore = std::make_unique<TSettingsIdentityStore>(configIni);
        MailBoxThread->SetIdentityStore(IdentityStore.get());
    }
}

void StoreOnlineSettings()
{
    TOptionsStore& options = OptionsStore;
    // A news thread that did not stop keeps its values out rather than make
    // closing wait for it.
    std::unique_lock<QRecursiveMutex> newsLock;
    // With no news thread, newsLock stays empty, and the next line's WebUpdate check keeps
    // try_lock_for from being called on it.
    if (WebUpdate)
        newsLock = std::unique_lock(WebUpdate->DataLock, std::defer_lock);
    // If the lock is not got within StopWaitMs, the options keep the news values they already had.
    if (WebUpdate && newsLock.try_lock_for(std::chrono::milliseconds(TOnlineThread::StopWaitMs))) {
        options.SetInt(S::ChkDays, WebUpdate->ChkDays);
        options.SetInt(S::ChkIndex, WebUpdate->ChkIndex);
        options.SetInt(S::LastChk, WebUpdate->LastChk);
        options.SetText(S::IdsRead, WebUpdate->IdsRead);
    }
    if (MailBoxThread) {
        options.SetInt(S::ChkDaysJBox, MailBoxThread->CheckDays);
        options.SetInt(S::ChkIndexJBox, MailBoxThread->CheckMode);
        options.SetInt(S::LastChkJBox, MailBoxThread->LastCheck);
        options.SetInt(S::NumJigsJBox, MailBoxThread->Count);
        options.SetText(S::LastSendTo, MailBoxThread->LastSendTo);
    }
}

void StartOnlineThreads()
{
    if (WebUpdate)
        WebUpdate->Start();
    if (MailBoxThread)
        MailBoxThread->Start();
}

void WakeOnlineThreads(QWidget* form)
{
    // Both notice buttons hide even when the threads do not exist.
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
    StopOnlineThreads();
    // The mailbox drops its identity-store pointer before IdentityStore is reset, and both threads
    // go before Notices, which they point to.
    if (MailBoxThread)
        MailBoxThread->SetIdentityStore(nullptr);
    MailBoxThread.reset();
    WebUpdate.reset();
    IdentityStore.reset();
    Notices.reset();
}
