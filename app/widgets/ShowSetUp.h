#pragma once

#include <QShowEvent>
#include <QVariant>
#include <QWidget>

// A window sets itself up when it is shown for use, not when it comes back:
// neither the window system's own showing (restored from minimised) nor the
// game bringing back a window it put away with the minimised main window.

inline constexpr char PutAwayProperty[] = "putAway";

// The game puts the window away with the main window, or has brought it back.
inline void MarkPutAway(QWidget& window, bool putAway)
{
    window.setProperty(PutAwayProperty, putAway);
}

inline bool ShowSetsUp(const QWidget& window, const QShowEvent& event)
{
    return !event.spontaneous() && !window.property(PutAwayProperty).toBool();
}
