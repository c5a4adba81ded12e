#pragma once

// The maker's tool that writes the list of supplied jigsaws: the draw of each
// entry's piece count, oddness and style, a new list for a folder of
// pictures, the styles drawn again, titles and descriptions merged from the
// picture database, and the entry of the jigsaw being made. Nothing here
// shows a window: the file steps return the message the window shows.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Texts of the list builder, word for word.
inline const char* const createJigListText = "Create a new jiglist?";
inline const char* const refreshJigListText = "Refresh num/oddness/style in %1?";
inline const char* const mergeJigDatabaseText =
    "Update filenames, titles, descriptions from database (jigsaws.txt)?";
inline const char* const cantOpenFileText = "Can't open file %1";
inline const char* const cantFindEntryText = "Can't find entry for %1";

// The tab-separated picture database beside the list.
inline const QString jigDatabaseName = QStringLiteral("jigsaws.txt");
// What a database line's licence field says of a Creative Commons picture,
// and where that licence's text is read.
inline const QString creativeCommonsMark = QStringLiteral("CC Attrib");
inline const QString creativeCommonsAddress = QStringLiteral("https://creativecommons.org/licenses/by/4.0/");

inline constexpr std::array<int32_t, 10> OddnessTable{1, 3, 5, 7, 7, 7, 8, 8, 9, 10};

// What the draw keeps between entries: the shuffled bag of the special styles
// 2 to 6, the entries drawn and the entry of the current block of six that
// gets a special style.
struct TJigListDraw {
    QString JigListStyleBag;
    int32_t Counter = 0;
    int32_t SpecialPosition = -1;
};

struct TJigListNumbers {
    int32_t Pieces = 0;
    int32_t Oddness = 0;
    int32_t Style = 0;
};

// The next entry's numbers from the game's generator; the caller counts the entry.
TJigListNumbers RandomJigListEntry(TJigListDraw& draw);

// Every "*.jpg" below the folder (given with a trailing "/"), relative to it,
// sorted by name so that the seeds do not follow the folder's listing order.
QStringList FindJigListPictures(const QString& folder);

// A new list for the pictures (relative paths): the seed of each is its index.
QByteArray NewJigListText(const QStringList& pictures, TJigListDraw& draw);

// The list with every entry's style drawn again (the first three numbers and
// the title kept). An entry starts at the first line and after every line that
// is exactly "#"; lines end with CR LF afterwards.
QByteArray RefreshJigListText(const QByteArray& text, TJigListDraw& draw);

// The numbers of the jigsaw being made, written into its entry.
struct TJigListSettings {
    int32_t Pieces = 0;
    int32_t Oddness = 0;
    uint32_t Seed = 0;
    int32_t Style = 1;
};

// The file steps of the tool on the list at listPath. Each returns the message
// the window shows, empty when there is none. The list is replaced whole
// (written beside it and renamed), so a failed write keeps the old one.

// A new list for every "*.jpg" below the list's folder; none makes no list.
QString MakeJigList(const QString& listPath);
// Every entry's style drawn again (RefreshJigListText).
QString RefreshJigList(const QString& listPath);
// Titles, descriptions and picture names from "jigsaws.txt" beside the list:
// each entry whose picture the database names gets its title, description and
// (renamed inside the list's folder) new picture name.
QString MergeJigDatabase(const QString& listPath);
// The first entry whose name, followed by ".", occurs in the picture's name
// (both lower case) gets the settings before its title.
QString UpdateJigListEntry(const QString& listPath, const QString& pictureName,
                           const TJigListSettings& settings);
