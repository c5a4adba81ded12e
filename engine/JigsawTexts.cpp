// The texts that describe a jigsaw: size, creation, progress, cheating and
// congratulations, and the version arithmetic behind the creation text.

#include "engine/JigFileReader.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"

#include <QDate>
#include <QLocale>

#include <cmath>

namespace {

// The day the stored creation dates count from.
const QDate createdDayZero(1899, 12, 30);

// The program generation that wrote each old format version (index = version).
constexpr int32_t formatGenerations[] = {0, 1, 0, 2, 3};

} // namespace

// Cols comes before Rows: 100 pieces in 10 columns and 10 rows of an 800 by 600 picture give "100
// pieces 10x10 (800x600)".
QString TJigsaw::SizeText(const TJigHeader& header)
{
    return QStringLiteral("%1 pieces %2x%3 (%4x%5)")
        .arg(header.PieceCount)
        .arg(header.Cols)
        .arg(header.Rows)
        .arg(header.PicWidth)
        .arg(header.PicHeight);
}

QString TJigsaw::CreatedText(const TJigHeader& header)
{
    // A NaN or infinite stored date counts as day zero. The conversion to qint64 therefore only
    // ever sees a finite value.
    const double days = std::isfinite(header.Created) ? header.Created : 0.0;
    // floor drops the fraction of the day and rounds negative values down. For example, 1.75 gives
    // 1899-12-31 and -0.5 gives 1899-12-29.
    const QDate date = createdDayZero.addDays(static_cast<qint64>(std::floor(days)));
    // The version part is the number parsed from the stored version text, followed by the suffix,
    // which may be empty. For example, "v1.5" stored under format version 3 gives "by version 1
    // (as v2)".
    return QStringLiteral("Created %1 by version %2 %3")
        .arg(QLocale().toString(date, QLocale::ShortFormat))
        .arg(VersionNumber(header.VersionText.toQString()))
        .arg(VersionSuffix(header));
}

QString TJigsaw::SolvedText(const TJigHeader& header)
{
    return QStringLiteral("You have solved %1 out of %2 pieces")
        .arg(header.SolvedCount)
        .arg(header.PieceCount);
}

QString TJigsaw::CheatingText(const TJigHeader& header)
{
    // Auto-solve outranks any cheat count. Each text begins with a space or ". " because it is
    // appended directly after the congratulations sentence.
    if (header.AutoSolved)
        return QStringLiteral(". You used Auto-solve!");
    switch (header.CheatCount) {
    case 0:
        return QStringLiteral(" without cheating!");
    case 1:
        return QStringLiteral(" by cheating once!");
    default:
        // Counts of 2 or more, and any other value, use the numbered form, e.g. " by cheating 4
        // times!".
        return QStringLiteral(" by cheating %1 times!").arg(header.CheatCount);
    }
}

QString TJigsaw::CongratulationsText(const TJigHeader& header)
{
    // Minutes are not capped at 59. For example, 3725 seconds gives "62 minutes and 5 seconds".
    return QStringLiteral("You solved all %1 pieces in %2 minutes and %3 seconds")
               .arg(header.PieceCount)
               .arg(header.SecondsPlayed / 60)
               .arg(header.SecondsPlayed % 60) +
           CheatingText(header);
}

bool TJigsaw::IsMystery(const TJigHeader& header)
{
    return header.MysteryMark == mysteryMarkValue;
}

int32_t TJigsaw::VersionNumber(const QString& versionText)
{
    // Lowercasing lets "V" match as well. The number is the text after the first 'v', cut at the
    // first '.'. For example, "Jigsaw v3.12" becomes "3.12", then "3", giving 3. A 'v' in an
    // earlier word would cut there instead.
    QString text = versionText.toLower();
    const qsizetype v = text.indexOf(QLatin1Char('v'));
    if (v >= 0)
        text = text.mid(v + 1);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        text = text.left(dot);
    bool ok = false;
    const int32_t n = text.toInt(&ok);
    // Text that does not parse, including an empty version text, gives 0.
    return ok ? n : 0;
}

QString TJigsaw::VersionSuffix(const TJigHeader& header)
{
    // Only format versions 1 to 4 index formatGenerations. Any other version gets no suffix.
    if (header.Version < 1 || header.Version > 4)
        return {};
    const int32_t generation = formatGenerations[header.Version];
    // There is no suffix when the generation is 0 (format version 2) or already equals the number
    // in the version text. For example, format version 4 gives generation 3, and text "v3.0" then
    // gives nothing.
    if (generation == 0 || generation == VersionNumber(header.VersionText.toQString()))
        return {};
    return QStringLiteral(" (as v%1)").arg(generation);
}

void TJigsaw::SetHeaderDetails(TJigHeader& header, const QString& title, const QString& creator,
                               const QString& description)
{
    header.Title.assign(title);
    header.Creator.assign(creator);
    SetJigDescriptionText(header, description);
}

QString TJigsaw::DifficultyCaption(int32_t difficulty)
{
    switch (difficulty) {
    case pdEasy:
        return QStringLiteral("(Easy setting)");
    case pdMedium:
        return QStringLiteral("(Medium setting)");
    case pdHard:
        return QStringLiteral("(Hard setting)");
    case pdCustom:
        return QStringLiteral("(Custom setting)");
    default:
        return {};
    }
}

int32_t TJigsaw::DifficultyPieces(int32_t difficulty)
{
    // The difficulty indexes the table directly: index 1 gives 35 and index 3 gives 250. Indexes 0
    // and 4, and anything outside 0 to 4, give 0.
    constexpr int32_t pieces[] = {0, 35, 100, 250, 0};
    return difficulty >= 0 && difficulty < int32_t(std::size(pieces)) ? pieces[difficulty] : 0;
}

TJigResult TJigsaw::EditDetails(const QString& path, const QString& savedGamePath, const TDetailsDialog& ask,
                                bool* edited)
{
    // The flag is cleared first, so every early return leaves it false. It turns true only once
    // the jigsaw file itself has been rewritten. A failure on the saved game afterwards returns
    // failure with the flag still true.
    if (edited)
        *edited = false;
    const auto readFailure = [](const QString& file, const QString& reason) {
        // An empty reason from ReadHeader falls back to a generic message naming the file.
        return TJigResult::failure(reason.isEmpty() ? QStringLiteral("File %1 could not be read.").arg(file)
                                                    : reason);
    };
    TJigHeader header;
    QString reason;
    if (!ReadHeader(path, header, &reason))
        return readFailure(path, reason);
    QString title = header.Title.toQString();
    QString creator = header.Creator.toQString();
    QString description = JigDescriptionText(header);
    // A missing asker, or the player declining, counts as success, and nothing is written.
    if (!ask || !ask(title, creator, description))
        return TJigResult::success();

    TJigHeader saved;
    const bool hasSavedGame = !savedGamePath.isEmpty();
    // The saved game is read before anything is written. A read failure there leaves both files
    // unchanged.
    if (hasSavedGame && !ReadHeader(savedGamePath, saved, &reason))
        return readFailure(savedGamePath, reason);
    const auto writeFailure = [](const QString& file) {
        return TJigResult::failure(
            QStringLiteral("File %1 could not be written. The disk may be full, read-only or off-line.")
                .arg(file));
    };
    SetHeaderDetails(header, title, creator, description);
    // The jigsaw file is written first. If that fails, the saved game is never touched.
    if (!RewriteHeader(path, header))
        return writeFailure(path);
    if (edited)
        *edited = true;
    if (hasSavedGame) {
        SetHeaderDetails(saved, title, creator, description);
        if (!RewriteHeader(savedGamePath, saved))
            return writeFailure(savedGamePath);
    }
    return TJigResult::success();
}
