/*
 * Shows a small, partly transparent tool window, kept on top, while the board solves itself. The
 * board reads the speed bar and sets the progress gauge through the TSolveGauge overrides, and
 * asks whether the parent window is minimised. The OK button, the close button and Escape all end
 * in reject, which hides the window and then calls OnClose.
 */
#include "app/dialogs/SolveDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/SkinnedWindow.h"

#include "ui_SolveDlg.h"

TSolveDlg* SolveDlg = nullptr;

namespace {

// The window is drawn partly transparent: alpha 200 of 255.
constexpr double solveWindowOpacity = 200.0 / 255.0;
constexpr int SolveDlgHelpContext = 4400;
constexpr int SpeedBarHelpContext = 4450;

} // namespace

TSolveDlg::TSolveDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TSolveDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("SolveDlg"));
    // A tool window kept on top, with only a title and a close button.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // 200 of 255 is about 0.78.
    setWindowOpacity(solveWindowOpacity);
    ApplyDialogFont(this);
    InstallSkinBackground(this);
    SetHelpContext(this, SolveDlgHelpContext);
    SetHelpContext(ui->SpeedBar, SpeedBarHelpContext);
    SetHint(ui->SolveGauge, QStringLiteral("Percentage complete"));
    // QDialog's close runs reject, so the OnClose hook is called as well.
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::close);
}

TSolveDlg::~TSolveDlg() = default;

int32_t TSolveDlg::Speed() const
{
    return ui->SpeedBar->value();
}

void TSolveDlg::SetSpeed(int32_t speed)
{
    ui->SpeedBar->setValue(speed);
}

void TSolveDlg::SetPosition(int32_t percent)
{
    ui->SolveGauge->setValue(percent);
}

int32_t TSolveDlg::Position() const
{
    return ui->SolveGauge->value();
}

bool TSolveDlg::WindowMinimised() const
{
    // The window counts as minimised when its parent is; without a parent it never does.
    const QWidget* main = parentWidget();
    return main && main->isMinimized();
}

void TSolveDlg::reject()
{
    // The Stop! button, the close button and Escape all end here.
    QDialog::reject();
    // OnClose is called after the base reject has hidden the window, and only when a hook is set.
    if (OnClose)
        OnClose();
}
