#pragma once

#include <QString>

#include "library/Library.h"

class QFileInfo;

// A folder of the library root that is really in it: a link that leads out
// of the library is not followed.
bool IsInsideLibrary(const QFileInfo& folder);

// A folder or jigsaw name the layout files can hold: one that holds the
// field separator or a line break would be written as a line that reads back
// as something else, so such names are refused when made and never written.
inline bool IsLayoutSafeName(const QString& name)
{
    return !name.contains(QChar(layoutSeparator)) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}
