#pragma once

#include <QString>
#include <QStringList>

// The player's jigsaw buddies, kept in "Buddies.ini": one line per buddy, the
// user name, two broken bars and the full name. The lines stay sorted without
// regard to case by the locale's comparison; a line equal to one present
// (without regard to case) is not added again.
class TBuddies {
public:
    static const QString Separator; // two broken bars, U+00A6 twice

    static QString BuddyLine(const QString& user, const QString& fullName);
    // The text before the first two broken bars, and the text after them.
    static QString UserPart(const QString& line);
    static QString NamePart(const QString& line);
    // True when the text begins with the prefix, compared over the prefix's
    // length without regard to case by the locale's comparison.
    static bool BeginsWith(const QString& text, const QString& prefix);

    // Replaces the list with the file's lines; a missing file gives an empty list.
    void Load(const QString& path);
    // Writes every line, UTF-8, each followed by a line feed; false on failure.
    bool Save(const QString& path) const;

    // False when a buddy with this user name (without regard to case) exists.
    bool AddBuddy(const QString& user, const QString& fullName);
    // Replaces the line of the old pair, when found, by the new pair's line.
    void EditBuddy(const QString& oldUser, const QString& oldFullName, const QString& newUser,
                   const QString& newFullName);
    void DeleteBuddy(const QString& user, const QString& fullName);

    const QStringList& Lines() const { return Items; }

private:
    void Add(const QString& line);
    qsizetype IndexOf(const QString& line) const;

    QStringList Items;
};
