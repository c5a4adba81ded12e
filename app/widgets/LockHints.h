#pragma once

class QWidget;

// A locked menu item says why it is locked in the status line while it is
// under the pointer: the toolkit sends no status tip for a disabled item.
// Watches every menu under `window` made so far.
void ShowLockReasonsOnHover(QWidget* window);
