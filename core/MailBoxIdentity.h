#pragma once

#include <QString>

// The player's mailbox identity and its stored form, shared by the settings
// store and the mailbox client.
struct TMailBoxIdentity {
    QString User; // empty: no identity
    QString FullName;
    QString Email;
    QString Password;

    bool operator==(const TMailBoxIdentity&) const = default;
    bool HasIdent() const { return !User.isEmpty(); }
    // "User:%s,Name:%s,Email:%s,Pass:%s".
    QString IdentString() const;
    // Each field is the text after its key up to the next ",".
    static TMailBoxIdentity FromIdentString(const QString& text);
};

// The identity as stored under "MBoxIdent": the identity string scrambled and
// written as upper-case hexadecimal pairs. An empty identity gives the
// scrambled empty identity string, not an empty text.
QString FormatIdentHex(const TMailBoxIdentity& identity);
// Reads a stored identity back: pairs of hexadecimal digits (a bad pair reads
// as "?", an odd last character is ignored), unscrambled, then split at ",".
// An empty text gives the empty identity.
TMailBoxIdentity ParseIdentHex(const QString& stored);
