/*
 * Defines the single settings snapshot and fills it from the main window through the window link:
 * the outline menu's tag, the checked state of each menu option looked up by control name, and the
 * board paint box's current size.
 */
#include "core/Config.h"

#include "core/MainWindowLink.h"

#include <QString>

TJigConfig JigConfig;

void TJigConfig::Capture()
{
    const MainWindowLink& window = mainWindow();
    OutlineMode = window.tag(QStringLiteral("Outlines"));
    AutoOutline = window.isChecked(QStringLiteral("AutoOutline"));
    AntiAlias = window.isChecked(QStringLiteral("AntiAlias"));
    Shadows = window.isChecked(QStringLiteral("Shadows"));
    Rotation = window.isChecked(QStringLiteral("Rotation"));
    AllowCheating = window.isChecked(QStringLiteral("AllowCheating"));
    Sound = window.isChecked(QStringLiteral("Sound"));
    GhostPicture = window.isChecked(QStringLiteral("Ghostpicture"));
    const QSize board = window.controlSize(QStringLiteral("PaintBox1"));
    DeskWidth = board.width();
    DeskHeight = board.height();
}
