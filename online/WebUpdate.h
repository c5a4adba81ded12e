#pragma once

#include "online/OnlineThread.h"

#include <QRecursiveMutex>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The news and version check: fetches "Version.txt" from the game's web
// server on its schedule, keeps it in the data folder, counts the unread news
// messages meant for this build, obeys the control messages, and shows the
// notice button "MsgBtn". The news dialog uses the same object on the main
// thread; it holds DataLock while it reads or changes the fields below, so
// that a pass of the thread never overlaps it.
class TWebUpdate : public TOnlineThread {
public:
    // Longest news file accepted; a longer answer fails.
    static constexpr int64_t MaxNewsBytes = 1024LL * 1024;
    // Read ids kept (the newest), so that "IdsRead" cannot grow without end.
    static constexpr int MaxReadIds = 500;
    // Control messages of a file that are obeyed: the first ones in the file
    // order; the rest are ignored, so a file of nothing else cannot fill the
    // read ids.
    static constexpr int MaxControlMessagesPerFile = 20;

    // baseAddress: the server's address without a trailing "/" (TOptionsStore).
    explicit TWebUpdate(const QString& baseAddress);
    ~TWebUpdate() override;

    mutable QRecursiveMutex DataLock;

    int32_t UnreadCount = 0;
    uint32_t BuildMask = 0;
    uint32_t VersionMask = 0;
    QStringList Lines;           // the version file as loaded for the dialog
    std::vector<bool> ReadFlags; // one read mark per line of Lines
    int32_t LatestMajor = 0;
    int32_t LatestMinor = 0;
    int32_t ThisMajor = 0;
    int32_t ThisMinor = 0;
    int32_t LastMajor = 0;
    int32_t LastMinor = 0;
    bool Downloaded = false;
    // Schedule and read marks, filled by the settings reader before Start.
    int32_t ChkDays = 10;
    int32_t ChkIndex = 2;
    int32_t LastChk = 0;
    QString IdsRead;

    QString BaseAddress() const { return Base; }
    // Another server address (as above); before Start only.
    void SetBaseAddress(const QString& baseAddress) { Base = baseAddress; }
    // The saved news file in the data folder.
    static QString VersionFilePath();

    bool HaveVersionData() const;
    // A field of a message line: the text after key up to the next ";" (empty when absent).
    static QString GetField(const QString& line, const QString& key);
    // The "MsgId:" value up to its first ",".
    static QString GetMsgId(const QString& line);
    // The mask test. A control message (id beginning with "-") is acted on
    // once here and never applies: it is not listed or counted.
    bool MessageApplies(const QString& line);
    // The line's id is one of the read ids.
    static bool IsRead(const QStringList& readIds, const QString& line);
    // The newest MaxReadIds of a comma-separated list of read ids.
    static QString BoundReadIds(const QString& ids);

    // Fetches the news file. Only a 2xx answer whose body is a readable
    // version file replaces "Version.txt" (atomically) and counts as a
    // download; errorMessage, when given, receives the text to show on failure.
    bool Download(QString* errorMessage = nullptr);
    // Loads "Version.txt" into target and reads the versions and masks.
    bool ReadVersionFile(QStringList& target, QString* errorMessage = nullptr);
    // Counts the unread applying messages into UnreadCount; true when above 0.
    bool CountUnread();
    // Shows or hides the notice button for UnreadCount (main thread).
    void ShowUnreadCount();

    // Major and minor of a version text after the first "=" ("7.5" gives 7 and 50).
    static bool ParseVersion(const QString& text, int32_t& major, int32_t& minor);
    // "7.05".
    static QString FormatVersion(int32_t major, int32_t minor);

protected:
    void Execute() override;

private:
    struct TReadIds;
    // The mask test against read ids split once per count; each control
    // message that applies uses up one of controlsLeft.
    bool messageApplies(const QString& line, TReadIds& readIds, int& controlsLeft);

    QString Base;
};

// The news check of the run, created by the main window.
extern std::unique_ptr<TWebUpdate> WebUpdate;

namespace NewsText {
inline const QString NoConnection =
    QStringLiteral("Unable to check for updates, please check your Internet connection is working.");
inline const QString BadVersionData =
    QStringLiteral("There was a problem reading the online version data, please try again later.");
} // namespace NewsText
