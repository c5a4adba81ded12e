#pragma once

class QWidget;

// Makes the window a skinned window: before it paints itself, the skin
// picture is tiled over the area being painted (while skins are enabled).
void InstallSkinBackground(QWidget* window);
