#pragma once

#include <QToolButton>

#include <functional>

class QPainter;

// The background a skinned button draws behind its glyph.
enum TMB_BkGlyph { MB_None, MB_Circle, MB_Square };

// The states of a speed button, as the skinned painter distinguishes them.
enum class TButtonState { bsUp, bsDisabled, bsDown, bsExclusive, bsHot };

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
