#pragma once

// The maker's tool that writes the list of supplied jigsaws: the draw of each
// entry's piece count, oddness and style, and a new list for a folder of
// pictures. Nothing here shows a window.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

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
