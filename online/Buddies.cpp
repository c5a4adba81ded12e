/*
 * Keeps the buddy list as lines of user name, separator and full name in Items, sorted by a
 * case-insensitive locale collator. Add is the one way lines enter: it inserts each line at its
 * sorted place and drops a line that equals one already present, ignoring case. Load and AddBuddy
 * both go through Add, so the order always holds. EditBuddy replaces a line in place and sorts
 * again. DeleteBuddy and IndexOf match whole lines with the same case-insensitive comparison.
 */
#include "online/Buddies.h"

#include "core/IniFile.h"
#include "core/SaveFiles.h"
#include "core/UtilFiles.h"
#include "online/MailBoxProtocol.h"

#include <QCollator>
#include <QFile>

#include <algorithm>

namespace {
int compareText(const QString& a, const QString& b)
{
    // Each thread builds its own collator once, on first use, and reuses it for every later
    // comparison.
    static thread_local const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}
} // namespace

const QString TBuddies::Separator = QStringLiteral("\u00A6\u00A6");

QString TBuddies::BuddyLine(const QString& user, const QString& fullName)
{
    return user + Separator + fullName;
}

QString TBuddies::UserPart(const QString& line)
{
    const qsizetype at = line.indexOf(Separator);
    // Without a separator the whole line counts as the user name, and NamePart then gives an empty
    // string.
    return at < 0 ? line : line.left(at);
}

QString TBuddies::NamePart(const QString& line)
{
    const qsizetype at = line.indexOf(Separator);
    return at < 0 ? QString() : line.mid(at + Separator.size());
}

bool TBuddies::BeginsWith(const QString& text, const QString& prefix)
{
    // Only the first prefix-length characters are compared, so "Annabel" begins with "ann". A text
    // shorter than the prefix is compared whole, so "An" never matches "ann".
    return compareText(text.left(prefix.size()), prefix) == 0;
}

void TBuddies::Load(const QString& path)
{
    Items.clear();
    QFile file(path);
    // A path that is not a regular file, or a file that will not open, leaves the list empty. At
    // most MaxIniFileBytes are read.
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return;
    // Every CR, LF or CR LF ends a line: a stray carriage return is never
    // kept in a line, where it would shift with each load and save.
    for (const QString& line : SplitLines(QString::fromUtf8(file.read(TIniFile::MaxIniFileBytes))))
        if (!line.isEmpty())
            Add(line);
}

bool TBuddies::Save(const QString& path) const
{
    return WriteTextLines(path, Items);
}

bool TBuddies::AddBuddy(const QString& user, const QString& fullName)
{
    // Only the user part is compared, so the same user under another full name is refused.
    const bool known = std::any_of(Items.cbegin(), Items.cend(), [&](const QString& line) {
        return compareText(UserPart(line), user) == 0;
    });
    if (known)
        return false;
    Add(BuddyLine(user, fullName));
    return true;
}

void TBuddies::EditBuddy(const QString& oldUser, const QString& oldFullName, const QString& newUser,
                         const QString& newFullName)
{
    const qsizetype at = IndexOf(BuddyLine(oldUser, oldFullName));
    if (at < 0)
        return;
    Items[at] = BuddyLine(newUser, newFullName);
    // The new line may belong elsewhere in the order, so the whole list is sorted again.
    std::stable_sort(Items.begin(), Items.end(),
                     [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
}

void TBuddies::DeleteBuddy(const QString& user, const QString& fullName)
{
    const qsizetype at = IndexOf(BuddyLine(user, fullName));
    if (at >= 0)
        Items.removeAt(at);
}

void TBuddies::Add(const QString& line)
{
    // The binary search relies on Items staying sorted by this same comparison. An equal line
    // found at the insertion point is not added.
    const auto at =
        std::lower_bound(Items.begin(), Items.end(), line,
                         [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    if (at != Items.end() && compareText(*at, line) == 0)
        return;
    Items.insert(at, line);
}

qsizetype TBuddies::IndexOf(const QString& line) const
{
    for (qsizetype i = 0; i < Items.size(); ++i)
        if (compareText(Items[i], line) == 0)
            return i;
    return -1;
}
