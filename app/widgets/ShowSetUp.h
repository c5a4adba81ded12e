#pragma once

#include <QRect>
#include <QShowEvent>
#include <QVariant>
#include <QWidget>

// A window sets itself up when it is shown for use, not when it comes back:
// neither the window system's own showing (restored from minimised) nor the
// game bringing back a window it put away with the minimised main window.

inline constexpr char PutAwayProperty[] = "putAway";

// Marks a floating window that the deactivation of the application hid
// (its control tag): the game shows it again when it comes back to the front.
inline constexpr int HiddenByDeactivationTag = -333;

// The game puts the window away with the main window, or has brought it back.
inline void MarkPutAway(QWidget& window, bool putAway)
{
    window.setProperty(PutAwayProperty, putAway);
}

inline bool IsPutAway(const QWidget& window)
{
    return window.property(PutAwayProperty).toBool();
}

// Where a window hidden for a while (the main window minimised, the game in
// the background) was, its client area on the screen.
inline constexpr char PlaceWhileAwayProperty[] = "placeWhileAway";

inline void RememberPlace(QWidget& window)
{
    window.setProperty(PlaceWhileAwayProperty, window.geometry());
}

// Back where it was as it shows again, not where the toolkit would put it
// (a dialog centred again over its parent).
inline void BackInPlace(QWidget& window)
{
    const QVariant place = window.property(PlaceWhileAwayProperty);
    if (place.isValid())
        window.setGeometry(place.toRect());
}

inline bool ShowSetsUp(const QWidget& window, const QShowEvent& event)
{
    return !event.spontaneous() && !IsPutAway(window);
}
