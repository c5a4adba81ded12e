#pragma once

#include "online/OnlineThread.h"

class QWidget;
class TIniFile;

// The main window's side of the online services: the notice buttons the
// threads show, and the threads' life cycle at the window's steps.
class TMainOnlineNotices : public TOnlineNotices {
public:
    explicit TMainOnlineNotices(QWidget* form) : Form(form) {}
    void setNotice(const QString& buttonName, bool visible, const QString& hint) override;

private:
    QWidget* Form;
};

// FormCreate: the mailbox and news objects, not yet started, at the
// settings' server addresses.
void CreateOnlineThreads(QWidget* form);
// ReadConfig, before the threads start: the schedules, counts, read marks
// and identity from the settings store, and the identity store that keeps a
// new identity through the settings (its password in the secret store) and
// writes "MBoxIdent" to configIni at once.
void ReadOnlineSettings(TIniFile& configIni);
// FormClose, once the threads have stopped and before the settings are
// written: the schedules, counts, read marks and last recipient back into
// the settings store. The identity is already there.
void StoreOnlineSettings();
// FormShow: starts each thread that has not run yet.
void StartOnlineThreads();
// Every return to the opening screen: hides both notices and runs one more pass.
void WakeOnlineThreads(QWidget* form);
// FormClose: stops and joins both threads before anything they reach is freed.
void StopOnlineThreads();
// FormDestroy: frees them.
void FreeOnlineThreads();
