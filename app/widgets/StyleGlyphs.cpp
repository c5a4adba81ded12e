/*
 * Looks up the built-in glyph named after the button's object name and, when there is one, shows
 * it above the caption.
 */
#include "app/widgets/StyleGlyphs.h"

#include <QIcon>
#include <QToolButton>

namespace {
// The glyphs are drawn at this size.
constexpr int glyphSidePixels = 24;
} // namespace

void SetStyleGlyph(QToolButton* button)
{
    if (!button)
        return;
    const QIcon glyph(QStringLiteral(":/styles/%1.png").arg(button->objectName()));
    // Without such a resource, the button keeps its look.
    if (glyph.isNull())
        return;
    button->setIcon(glyph);
    button->setIconSize(QSize(glyphSidePixels, glyphSidePixels));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
