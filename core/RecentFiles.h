#pragma once

#include <QString>

#include <array>

class TIniFile;

// The recent-files list of the File menu: eight entries, each shown by its
// own menu item (MRU1 .. MRU8). An entry is in use while its item is visible;
// the item's caption shows it and its hint holds the path. The window copies
// Items to its menu after every change.
class TRecentFiles {
public:
    static constexpr int Count = 8;

    struct TEntry {
        QString Path;
        QString Title;
        // What the entry's menu item shows.
        QString Caption;
        QString Hint;
        bool Visible = false;
    };

    // Entry i (1..Count).
    const TEntry& Entry(int i) const { return Items.at(i - 1); }
    // The separator above the list is shown.
    bool BreakVisible() const { return breakVisible; }

    // Reads the "File%d"/"Title%d" pairs of "History": the stored entries
    // fill the first places in key order, each captioned with its key number
    // and its title as stored.
    void Read(const TIniFile& ini);
    // Writes the pairs of the entries in use and removes those of the others,
    // so an entry taken off the list never comes back.
    void Write(TIniFile& ini) const;

    // "&i title"; without a title the file name of the entry's path with its
    // first letter in upper case.
    QString MruCaption(int i) const;
    // Puts the path at the top: an entry for the same path moves up, a new one
    // pushes the others down and the last falls off. A non-empty title of a
    // jigsaw outside the library root (given with its trailing "/") gets its
    // folder's name and a "/" in front.
    void Add(const QString& path, const QString& title, const QString& libraryRoot);
    // Takes out the first entry in use with this path; the ones below move up.
    void Remove(const QString& path);

    std::array<TEntry, Count> Items;

private:
    // Entry j takes entry from's path, title, hint and visibility, and a caption for place j.
    void MoveEntry(int j, int from);

    bool breakVisible = false;
};
