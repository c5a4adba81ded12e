#pragma once

#include "online/OnlineThread.h"

class QWidget;

// The main window's side of the online services: the notice buttons the
// threads show, and the threads' life cycle at the window's steps.
class TMainOnlineNotices : public TOnlineNotices {
public:
    explicit TMainOnlineNotices(QWidget* form) : Form(form) {}
    void setNotice(const QString& buttonName, bool visible, const QString& hint) override;

private:
    QWidget* Form;
};

// FormCreate: the mailbox and news objects, not yet started. Their base
// addresses come from the environment or the game's web host until the
// settings hand in their own.
void CreateOnlineThreads(QWidget* form);
// FormShow: starts each thread that has not run yet.
void StartOnlineThreads();
// Every return to the opening screen: hides both notices and runs one more pass.
void WakeOnlineThreads(QWidget* form);
// FormClose: stops and joins both threads before anything they reach is freed.
void StopOnlineThreads();
// FormDestroy: frees them.
void FreeOnlineThreads();
