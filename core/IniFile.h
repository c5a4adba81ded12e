#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// An INI file kept in memory and written through to disk on every write:
// "[Section]" lines open sections, "key=value" lines follow. Sections and keys
// are found without regard to letter case and keep the order in which they
// stand in the file; new ones are appended. Lines without "=" are kept as
// they are (a section's values list them too).
//
// The file is UTF-8 and replaced atomically (a temporary file renamed over
// it), readable and writable by its owner only, since it may hold the
// mailbox identity. A failed write leaves the old file as it was.
// A decimal or "$" hexadecimal 32-bit integer, as the settings file reads
// them; the default for anything else.
int StrToIntDef(const QString& text, int defaultValue);

class TIniFile {
public:
    // A settings file is a few kilobytes; a larger one is never read.
    static constexpr qint64 MaxIniFileBytes = 4 * 1024 * 1024;

    // Reads the file now; a missing or unreadable file gives an empty one. A
    // file over MaxIniFileBytes is renamed aside whole (never rewritten from
    // a part of it) and the settings start empty.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return fileName; }
    // Where a file too large to read was moved; empty when none was.
    const QString& KeptAsideAs() const { return keptAsideAs; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // The value as it stands; the default when the key is missing.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal or "$" hexadecimal integer; the default when the key is
    // missing or its value is no 32-bit number.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // False when the value's first character is "0", true for any other
    // non-empty value, the default for a missing or empty one.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // Every line of the section: "key=value", or the line itself where it has no "=".
    QStringList ReadSectionValues(const QString& section) const;

    // Each write changes the key (or adds it at the end of its section, the
    // section at the end of the file) and writes the file; the result says
    // whether the file was written. Line breaks in a value become blanks, so
    // a value can never start a line of its own.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    // "1" or "0".
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool DeleteKey(const QString& section, const QString& key);
    bool EraseSection(const QString& section);

    // Writes the file as it is in memory now.
    bool UpdateFile();
    // The reason of the last failed write; empty after a successful one.
    const QString& LastError() const { return lastError; }

    // Holds the writes back while it lives and writes the file once at the
    // end, for a writer of many keys. Scopes nest.
    class TBatch {
    public:
        explicit TBatch(TIniFile& ini);
        ~TBatch();
        TBatch(const TBatch&) = delete;
        TBatch& operator=(const TBatch&) = delete;
        // Ends the batch early and writes; the result of that write.
        bool Commit();

    private:
        TIniFile* ini;
    };

private:
    struct TLine {
        QString key;
        QString value;
        bool hasValue = true; // false for a line without "="
    };
    struct TSection {
        QString name;
        std::vector<TLine> lines;
    };

    void Parse(const QByteArray& bytes);
    QByteArray Serialise() const;
    const TSection* FindSection(const QString& section) const;
    TSection* FindSection(const QString& section);
    TSection& SectionForWrite(const QString& section);
    // Records the change and writes the file unless a batch holds it back.
    bool Changed();

    QString fileName;
    std::vector<TSection> sections; // the first may be nameless: lines above any section
    int batchDepth = 0;
    bool pendingWrite = false;
    QString lastError;
    QString keptAsideAs;
};
