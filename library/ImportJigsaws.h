#pragma once

// Bringing jigsaw files from elsewhere on the disk into the library: the
// search that gives each file found its place below the library root, and
// the copy of a jigsaw with its saved game. Nothing here shows a window.

#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

// A row of the older collections: jigsaws whose folder name starts with the
// prefix (lower case, some with "_" and a number) go to the named folder.
struct TImportPrefixRow {
    const char* Prefix;
    const char* Folder;
};

// The game has no older collections of its own, so no row is needed; the
// rows would be tried in order, each seeing the previous rows' result.
inline constexpr std::array<TImportPrefixRow, 0> ImportPrefixTable{};

// One planned copy: the file found and its place relative to the library root.
struct TImportCopy {
    QString Source;
    QString Destination;
};
using TImportPlan = std::vector<TImportCopy>;

// The folder every jigsaw outside a collection goes to.
inline const QString ImportedJigsawsFolder = QStringLiteral("Imported jigsaws");

// The destination, relative to the library root, of a jigsaw found at the
// path relative to the searched folder ("Garden_05b/rose.jsm").
QString ImportDestination(const QString& relative, std::span<const TImportPrefixRow> table =
                                                       std::span<const TImportPrefixRow>(ImportPrefixTable));

// Every regular "*.jsm" file in root (given with a trailing "/") and its
// subfolders, the folder's own files before its subfolders, names in order.
// Folders whose names begin with "." are passed over, and so are links to
// folders (a loop would never end) and folders that cannot be read.
QStringList FindImportJigsaws(const QString& root);

// Appends a copy for each jigsaw below root; one whose destination would
// not lie inside the library is left out.
void SearchImportJigsaws(
    const QString& root, TImportPlan& plan,
    std::span<const TImportPrefixRow> table = std::span<const TImportPrefixRow>(ImportPrefixTable));

// The plan as the player reads it: "source --> destination" a line.
QString ImportPlanText(const TImportPlan& plan);

// The full path of a relative destination inside the library root (with a
// trailing "/"); empty when it is absolute or has an empty, "." or ".."
// component, so it could reach outside.
QString ImportTargetPath(const QString& libraryRoot, const QString& relative);

// Copies a regular file by streaming it unbuffered into a temporary file
// beside the destination and renaming that into place once it holds every
// byte of the source (an existing file is replaced, never left cut or
// empty). Raises EFileError naming the file on failure.
void CopyJigsawFile(const QString& source, const QString& destination);

// The jigsaw's saved game beside it: the same path ending in ".jss".
QString SavedGameBeside(const QString& jigsawPath);

// Copies the jigsaw and then its saved game, when it has one; without one an
// old saved game at the destination goes, so it never opens as the new
// jigsaw's game. Raises EFileError.
void ImportJigsawFile(const QString& source, const QString& destination);
