#pragma once

#include "app/widgets/Controls.h"

#include <functional>

class QPainter;

// An owner-painted panel: it draws nothing itself; OnPaint draws it.
class TMyPanel : public TPanel {
    Q_OBJECT
public:
    explicit TMyPanel(QWidget* parent = nullptr);

    std::function<void(TMyPanel* sender, QPainter& canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
