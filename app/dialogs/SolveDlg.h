#pragma once

#include "engine/Jigsaw.h"

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TSolveDlg;
}

// "Set speed": the tool window shown while the board solves itself, with
// the speed bar the board reads every step, the gauge of its progress and
// the Stop! button. Closing it by any means stops the auto-solve.
class TSolveDlg : public QDialog, public TSolveGauge {
    Q_OBJECT
public:
    explicit TSolveDlg(QWidget* parent = nullptr);
    ~TSolveDlg() override;

    int32_t Speed() const override;
    void SetSpeed(int32_t speed);
    void SetPosition(int32_t percent) override;
    int32_t Position() const;
    bool WindowMinimised() const override;
    // Called when the window is closed by any means (the board stops
    // solving); not when it is only hidden with the main window.
    std::function<void()> OnClose;

protected:
    void reject() override;

private:
    std::unique_ptr<Ui::TSolveDlg> ui;
};

extern TSolveDlg* SolveDlg;
