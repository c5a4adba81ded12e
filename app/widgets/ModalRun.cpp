/*
 * Routes modal dialogs through an optional runner kept in a static, falling back to exec.
 */
#include "app/widgets/ModalRun.h"

#include <QDialog>

#include <utility>

namespace {
TModalRunner& runner()
{
    static TModalRunner installed;
    return installed;
}
} // namespace

int RunModal(QDialog& dialog)
{
    if (runner())
        return runner()(dialog);
    return dialog.exec();
}

void SetModalRunner(TModalRunner newRunner)
{
    runner() = std::move(newRunner);
}
