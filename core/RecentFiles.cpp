/*
 * Keeps the recently opened files as File and Title keys numbered from 1 in the History section,
 * each with a menu caption and hint. Add puts a path first and shifts the others down, Remove
 * shifts later ones up and hides the last slot, and Write saves the visible entries.
 */
#include "core/RecentFiles.h"

#include "core/IniFile.h"
#include "core/SettingsTable.h"
#include "core/Util.h"

#include <QFileInfo>

namespace {

QString fileKey(int i)
{
    return QStringLiteral("File%1").arg(i);
}

QString titleKey(int i)
{
    return QStringLiteral("Title%1").arg(i);
}

// A title's "&" is shown as written, not taken by the menu for a mnemonic.
QString numberedCaption(int i, const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(i).arg(shown);
}

} // namespace

void TRecentFiles::Read(const TIniFile& ini)
{
    const QString history = QString::fromLatin1(SectionHistory);
    int n = 0;
    for (int i = 1; i <= Count; ++i) {
        const QString path = ini.ReadString(history, fileKey(i), QString());
        // A missing path is skipped, and the entries after it are packed into the first free
        // slots.
        if (path.isEmpty())
            continue;
        TEntry& entry = Items[n++];
        entry.Path = path;
        entry.Title = ini.ReadString(history, titleKey(i), QString());
        entry.Caption = numberedCaption(i, entry.Title);
        entry.Hint = path;
        entry.Visible = true;
    }
    if (n > 0)
        breakVisible = true;
}

void TRecentFiles::Write(TIniFile& ini) const
{
    const QString history = QString::fromLatin1(SectionHistory);
    for (int i = 1; i <= Count; ++i) {
        const TEntry& entry = Entry(i);
        if (entry.Visible) {
            ini.WriteString(history, fileKey(i), entry.Path);
            ini.WriteString(history, titleKey(i), entry.Title);
        } else {
            // A hidden slot's keys are deleted, so a file from an earlier write does not return on
            // the next Read.
            ini.DeleteKey(history, fileKey(i));
            ini.DeleteKey(history, titleKey(i));
        }
    }
}

QString TRecentFiles::MruCaption(int i) const
{
    const TEntry& entry = Entry(i);
    if (!entry.Title.isEmpty())
        return numberedCaption(i, entry.Title);
    // Without a title the file name is shown with its first letter upper-cased, e.g. "picture.jpg"
    // in slot 2 gives "&2 Picture.jpg".
    QString name = QFileInfo(entry.Path).fileName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return numberedCaption(i, name);
}

void TRecentFiles::MoveEntry(int j, int from)
{
    TEntry& entry = Items[j - 1];
    const TEntry& source = Items[from - 1];
    entry.Path = source.Path;
    entry.Title = source.Title;
    entry.Caption = MruCaption(j);
    entry.Hint = source.Hint;
    entry.Visible = source.Visible;
}

void TRecentFiles::Add(const QString& path, const QString& title, const QString& libraryRoot)
{
    // A path already listed is overwritten by the shift, so it appears only once. With a match in
    // slot 3, slots 2 and 1 move to 3 and 2. Without a match, the last slot drops off.
    int pos = Count;
    for (int i = 1; i <= Count; ++i)
        if (Entry(i).Visible && Entry(i).Path == path)
            pos = i;
    for (int j = pos; j >= 2; --j)
        MoveEntry(j, j - 1);

    TEntry& first = Items[0];
    first.Path = path;
    QString shownTitle = title;
    const QString folder = QFileInfo(path).path() + QLatin1Char('/');
    // libraryRoot is compared with a trailing "/"; a file outside it gets its parent folder's name
    // before the title.
    if (!shownTitle.isEmpty() && folder != libraryRoot)
        shownTitle = ParentFolderName(path) + shownTitle;
    first.Title = shownTitle;
    first.Caption = MruCaption(1);
    first.Hint = path;
    first.Visible = true;
    breakVisible = true;
}

void TRecentFiles::Remove(const QString& path)
{
    int start = 0;
    for (int i = 1; i <= Count && start == 0; ++i)
        if (Entry(i).Visible && Entry(i).Path == path)
            start = i;
    if (start == 0)
        return;
    for (int i = start; i < Count; ++i)
        MoveEntry(i, i + 1);
    // After the shift the last slot still holds a copy of the entry before it, so it is hidden.
    Items[Count - 1].Visible = false;
}
