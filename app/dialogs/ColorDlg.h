#pragma once

#include <QColor>
#include <QStringList>

#include <cstdint>
#include <functional>

class QWidget;

// The main window's colour dialog ("ColorDialog1") for the Custom board and
// tray colours. Its twenty custom colours are kept in the settings as lines
// "ColorA=BBGGRR" to "ColorT=BBGGRR" (toolkit colours in hexadecimal); the
// toolkit's dialog shows the first sixteen, the others are kept as they are.
namespace ColorDialog1 {

inline constexpr int HelpContext = 500;

// Toolkit colours ($00BBGGRR) to and from Qt's colours.
inline QColor ToQColor(uint32_t colour)
{
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}
inline uint32_t FromQColor(const QColor& colour)
{
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// The twenty lines of a first start, "ColorA=000000" to "ColorT=A4A0A0".
QStringList DefaultCustomColors();
// The settings' lines (defaults for the missing ones) into the dialog's slots.
void LoadCustomColors(const QStringList& lines);
// The lines with the dialog's slots written back; lines that are not custom
// colours are kept.
QStringList StoreCustomColors(const QStringList& lines);

// Shows the dialog on colour (a toolkit colour, $00BBGGRR); true with the
// chosen colour after OK, false when cancelled. The custom colours go to and
// come from the settings store.
bool Execute(QWidget* parent, uint32_t& colour);
// The same with custom colours of its own (lines as the settings keep them),
// which take the player's changes; the settings store is left alone.
bool Execute(QWidget* parent, uint32_t& colour, QStringList& customColors);

// Answers in place of the player (tests): true with a colour for OK.
using TAnswerer = std::function<bool(uint32_t& colour)>;
void SetAnswerer(TAnswerer answerer);

} // namespace ColorDialog1
