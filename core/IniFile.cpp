/*
 * Keeps the settings file in memory as sections of lines: the constructor reads them once through
 * Parse, and Serialise writes them back whole. Every write method edits the lists and then calls
 * Changed. Changed either writes at once through UpdateFile or, while a TBatch is open, only sets
 * pendingWrite so that the outermost batch writes once. Sections and keys are matched without
 * regard to case, so a line keeps the spelling it was first written with.
 */
#include "core/IniFile.h"

#include "core/SaveFiles.h"
#include "core/UtilFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <limits>

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A value on one line: every line break becomes a blank.
QString oneLine(QString value)
{
    for (QChar& c : value)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return value;
}

} // namespace

TIniFile::TIniFile(const QString& name) : fileName(name)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    if (info.isFile() && info.size() > MaxIniFileBytes) {
        // Rewriting it from its first part would lose every later setting
        // without a word: it is kept whole under a name of its own.
        QString aside = fileName + QStringLiteral(".too-large");
        // The first free name wins: ".too-large", then ".too-large-2", ".too-large-3" and so on.
        for (int n = 2; QFileInfo::exists(aside); ++n)
            aside = fileName + QStringLiteral(".too-large-%1").arg(n);
        if (QFile::rename(fileName, aside))
            keptAsideAs = aside;
        return;
    }
    QFile file(fileName);
    if (IsRegularFile(fileName) && file.open(QIODevice::ReadOnly))
        Parse(file.read(MaxIniFileBytes));
}

void TIniFile::Parse(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith(Utf8Bom))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    TSection* current = nullptr;
    // Splitting at "\n" and chopping a trailing "\r" reads both Unix and Windows line ends;
    // Serialise writes "\n" only.
    for (QStringView rawLine : QStringView(text).split(QLatin1Char('\n'))) {
        QStringView line = rawLine;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
            // A repeated header in any letter case reopens the earlier section, so its later lines
            // join that one: "[Main]" and a later "[MAIN]" give one section.
            current = FindSection(name);
            if (!current) {
                sections.push_back({name, {}});
                current = &sections.back();
            }
            continue;
        }
        if (!current) {
            // Lines above the first section belong to no section: kept, never read.
            sections.insert(sections.begin(), TSection{QString(), {}});
            current = &sections.front();
            // A nameless first section is found by no name: keep writing into it.
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        TLine entry;
        // A line without "=" keeps its trimmed text as the key. With hasValue false, no lookup or
        // write ever matches it.
        if (equals < 0) {
            entry.key = trimmed.toString();
            entry.hasValue = false;
        } else {
            entry.key = line.left(equals).trimmed().toString();
            // The value is not trimmed: "Sound = 1" gives the key "Sound" and the value " 1".
            // ReadInteger still reads 1, because StrToIntDef trims.
            entry.value = line.mid(equals + 1).toString();
        }
        current->lines.push_back(std::move(entry));
    }
}

QByteArray TIniFile::Serialise() const
{
    QString text;
    bool first = true;
    for (const TSection& section : sections) {
        if (!section.name.isNull()) {
            // Headers are separated by a blank line, but nothing comes before the first thing
            // written. The nameless section gets no header. A nameless section with "a=1" followed
            // by "[X]" with "b=2" gives "a=1", a blank line, "[X]" and "b=2".
            if (!first)
                text += QLatin1Char('\n');
            text += QLatin1Char('[') + section.name + QStringLiteral("]\n");
        }
        first = false;
        for (const TLine& line : section.lines) {
            text += line.key;
            if (line.hasValue)
                text += QLatin1Char('=') + line.value;
            text += QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
    for (const TSection& s : sections)
        if (!s.name.isNull() && sameName(s.name, section))
            return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section)
{
    return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

TIniFile::TSection& TIniFile::SectionForWrite(const QString& section)
{
    if (TSection* found = FindSection(section))
        return *found;
    // A section's name is never null, so it is never taken for the lines above the first section.
    sections.push_back({section.isNull() ? QString(QLatin1String("")) : oneLine(section), {}});
    return sections.back();
}

bool TIniFile::SectionExists(const QString& section) const
{
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    const TSection* s = FindSection(section);
    if (!s)
        return false;
    for (const TLine& line : s->lines)
        if (line.hasValue && sameName(line.key, key))
            return true;
    return false;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->lines)
            if (line.hasValue && sameName(line.key, key))
                return line.value;
    return defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

int StrToIntDef(const QString& stored, int defaultValue)
{
    const QString text = stored.trimmed();
    bool ok = false;
    qlonglong value = 0;
    // "$1F" reads as 31 in base 16; any other text reads as decimal.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // Parsing into 64 bits first lets an out-of-range number such as "3000000000" fall back to the
    // default instead of wrapping.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    if (text.isEmpty())
        return defaultValue;
    // Only the first character counts: "0" and "00" read false, while "1", "yes" and "no" read
    // true.
    return text.front() != QLatin1Char('0');
}

QStringList TIniFile::ReadSectionValues(const QString& section) const
{
    QStringList list;
    if (const TSection* s = FindSection(section))
        for (const TLine& line : s->lines)
            list << (line.hasValue ? line.key + QLatin1Char('=') + line.value : line.key);
    return list;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TSection& s = SectionForWrite(section);
    // Blanking line breaks keeps a value from reading back as extra lines or as a section header
    // on the next load.
    const QString stored = oneLine(value);
    for (TLine& line : s.lines)
        if (line.hasValue && sameName(line.key, key)) {
            line.value = stored;
            return Changed();
        }
    s.lines.push_back({oneLine(key), stored, true});
    return Changed();
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::DeleteKey(const QString& section, const QString& key)
{
    TSection* s = FindSection(section);
    if (!s)
        return true;
    const auto removed =
        std::erase_if(s->lines, [&](const TLine& line) { return line.hasValue && sameName(line.key, key); });
    // The file is written only when something was removed, and the result is then that write's.
    // Nothing to remove counts as success.
    return removed == 0 || Changed();
}

bool TIniFile::EraseSection(const QString& section)
{
    const auto removed = std::erase_if(
        sections, [&](const TSection& s) { return !s.name.isNull() && sameName(s.name, section); });
    return removed == 0 || Changed();
}

bool TIniFile::Changed()
{
    // Inside a batch nothing is written yet and success is reported; the batch's Commit returns
    // the real result.
    if (batchDepth > 0) {
        pendingWrite = true;
        return true;
    }
    return UpdateFile();
}

bool TIniFile::UpdateFile()
{
    // Cleared first, so a failed write is not repeated by a later batch end unless another change
    // sets the flag again.
    pendingWrite = false;
    // Owner only, before a byte is written: the file may hold the mailbox identity.
    if (!WriteWholeFile(fileName, Serialise(), TFileAccess::OwnerOnly, &lastError))
        return false;
    lastError.clear();
    return true;
}

TIniFile::TBatch::TBatch(TIniFile& iniFile) : ini(&iniFile)
{
    ++ini->batchDepth;
}

TIniFile::TBatch::~TBatch()
{
    // An uncommitted batch writes when it goes out of scope, but a destructor cannot report
    // failure; call Commit to see the result.
    Commit();
}

bool TIniFile::TBatch::Commit()
{
    if (!ini)
        return true;
    TIniFile& file = *ini;
    // Dropping the pointer first makes a second Commit, and the destructor after a Commit, do
    // nothing, so the depth drops once per batch.
    ini = nullptr;
    --file.batchDepth;
    // An inner batch's end writes nothing; the outermost end writes once if any change came in
    // between.
    if (file.batchDepth == 0 && file.pendingWrite)
        return file.UpdateFile();
    return true;
}
