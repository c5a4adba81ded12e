/*
 * Keeps the colour dialog's twenty custom colours as settings lines and runs the toolkit's colour
 * dialog with them. LoadCustomColors starts from the defaults, lets each readable line override
 * its slot, and fills the slots the toolkit offers. StoreCustomColors writes those slots back into
 * the lines, replacing lines with the same key and inserting the missing ones. Execute saves the
 * toolkit's shared custom colours, loads the caller's lines, then either shows the dialog or asks
 * the test answerer. It then stores the lines back and restores the saved colours.
 */
#include "app/dialogs/ColorDlg.h"

#include "app/widgets/Controls.h"
#include "core/OptionsStore.h"

#include <QColorDialog>

#include <algorithm>
#include <array>

namespace {

constexpr int CustomColourCount = 20;
// The first-start custom colours, A to T.
constexpr std::array<uint32_t, CustomColourCount> DefaultColours{
    0x000000, 0x808080, 0x000080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080, 0x408080, 0x404000,
    0xC0C0C0, 0xFFFFFF, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF, 0xF0FBFF, 0xA4A0A0};

// A function-local static, made on first use and shared by every call. While it stays empty,
// Execute shows the real dialog.
ColorDialog1::TAnswerer& answerer()
{
    static ColorDialog1::TAnswerer instance;
    return instance;
}

// Index 0 gives "ColorA" and index 19 gives "ColorT".
QString keyOf(int i)
{
    return QStringLiteral("Color%1").arg(QChar(u'A' + i));
}

// Six upper-case hexadecimal digits, zero-padded: lineOf(2, 0x80) gives "ColorC=000080".
QString lineOf(int i, uint32_t colour)
{
    return keyOf(i) + u'=' + QStringLiteral("%1").arg(colour, 6, 16, QChar(u'0')).toUpper();
}

// The custom-colour index of a line "ColorX=...", or -1.
int indexOf(const QString& line)
{
    // With no '=' the index is -1, and with a leading '=' it is 0. Both fail the equals > 0 test,
    // so such lines give -1. Keys match case-insensitively, so "colorb=..." gives 1.
    const qsizetype equals = line.indexOf(u'=');
    const QString key = line.left(equals);
    for (int i = 0; i < CustomColourCount; ++i)
        if (equals > 0 && key.compare(keyOf(i), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

namespace ColorDialog1 {

QStringList DefaultCustomColors()
{
    QStringList lines;
    for (int i = 0; i < CustomColourCount; ++i)
        lines << lineOf(i, DefaultColours[size_t(i)]);
    return lines;
}

void LoadCustomColors(const QStringList& lines)
{
    std::array<uint32_t, CustomColourCount> colours = DefaultColours;
    for (const QString& line : lines) {
        const int i = indexOf(line);
        bool ok = false;
        // Text that is not hexadecimal, or is above 0xFFFFFF, leaves the default in place. When a
        // key appears twice, the last valid line wins.
        const uint32_t value = line.mid(line.indexOf(u'=') + 1).trimmed().toUInt(&ok, 16);
        if (i >= 0 && ok && value <= 0xFFFFFF)
            colours[size_t(i)] = value;
    }
    // Only the slots the toolkit has are set; lines for higher slots stay only in the settings.
    for (int i = 0; i < QColorDialog::customCount() && i < CustomColourCount; ++i)
        QColorDialog::setCustomColor(i, ToQColor(colours[size_t(i)]));
}

QStringList StoreCustomColors(const QStringList& lines)
{
    QStringList result = lines;
    for (int i = 0; i < QColorDialog::customCount() && i < CustomColourCount; ++i) {
        const QString line = lineOf(i, FromQColor(QColorDialog::customColor(i)));
        bool replaced = false;
        // Every line with this key is replaced, duplicates included.
        for (QString& kept : result)
            if (indexOf(kept) == i) {
                kept = line;
                replaced = true;
            }
        if (!replaced)
            result.insert(std::min<qsizetype>(i, result.size()), line);
    }
    return result;
}

bool Execute(QWidget* parent, uint32_t& colour)
{
    return Execute(parent, colour, OptionsStore.CustomColors);
}

bool Execute(QWidget* parent, uint32_t& colour, QStringList& customColors)
{
    // The toolkit keeps one set of custom colours for every colour dialog:
    // the set in place before is put back afterwards.
    std::array<QColor, CustomColourCount> before;
    const int shared = std::min(QColorDialog::customCount(), CustomColourCount);
    for (int i = 0; i < shared; ++i)
        before[size_t(i)] = QColorDialog::customColor(i);
    LoadCustomColors(customColors);
    bool chosen = false;
    // With an answerer no dialog is shown, yet the lines are still loaded and stored back below.
    if (answerer()) {
        chosen = answerer()(colour);
    } else {
        QColorDialog dialog(ToQColor(colour), parent);
        dialog.setObjectName(QStringLiteral("ColorDialog1"));
        SetHelpContext(&dialog, HelpContext);
        chosen = dialog.exec() == QDialog::Accepted;
        if (chosen)
            colour = FromQColor(dialog.selectedColor());
    }
    // The lines are written back after Cancel too, so custom colour edits made in a cancelled
    // dialog are kept.
    customColors = StoreCustomColors(customColors);
    for (int i = 0; i < shared; ++i)
        QColorDialog::setCustomColor(i, before[size_t(i)]);
    return chosen;
}

void SetAnswerer(TAnswerer answerer_)
{
    answerer() = std::move(answerer_);
}

} // namespace ColorDialog1
