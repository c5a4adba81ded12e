#pragma once

#include "core/Gui.h"

#include <QToolButton>

#include <functional>

class QPainter;

// An owner-painted speed button of the opening screen's control panel: it
// draws nothing itself; OnPaint draws it, reading BkGlyph, DrawBkGnd, BState,
// its Tag, caption and glyph.
class TMyButton : public QToolButton {
    Q_OBJECT
public:
    explicit TMyButton(QWidget* parent = nullptr);

    std::function<void(TMyButton* sender, QPainter& canvas)> OnPaint;
    TMB_BkGlyph BkGlyph = MB_Circle;
    bool DrawBkGnd = true;

    TButtonState BState() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the skinned painter (TGui::PaintControl) needs of the button: its
// bounds in its parent, state, background, symbol and caption.
TGuiControl GuiControlOf(const TMyButton& button);
