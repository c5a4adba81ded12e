#include "app/widgets/StyleGlyphs.h"

#include <QIcon>
#include <QToolButton>

void SetStyleGlyph(QToolButton* button)
{
    if (!button)
        return;
    const QIcon glyph(QStringLiteral(":/styles/%1.png").arg(button->objectName()));
    if (glyph.isNull())
        return;
    button->setIcon(glyph);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}
