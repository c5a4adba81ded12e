/*
 * Shows message boxes, or hands each one to an installed answerer instead. An empty answerer means
 * a real box titled from Startup, or from the build title when Startup is null.
 */
#include "app/widgets/MsgBox.h"

#include "BuildInfo.h"
#include "app/Startup.h"

#include <QApplication>

#include <utility>

namespace {
TMessageAnswerer& answerer()
{
    static TMessageAnswerer installed;
    return installed;
}
} // namespace

QMessageBox::StandardButton MessageDlg(const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons)
{
    if (answerer())
        return answerer()(text, icon, buttons);
    // When Startup is null, the build's title is used.
    const QString title = Startup ? Startup->Title() : QString::fromUtf8(BuildInfo::Title);
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    // Messages carry file names and server text: never read as markup.
    box.setTextFormat(Qt::PlainText);
    // exec returns the clicked standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowMessage(const QString& text)
{
    MessageDlg(text, QMessageBox::NoIcon, QMessageBox::Ok);
}

void SetMessageAnswerer(TMessageAnswerer newAnswerer)
{
    answerer() = std::move(newAnswerer);
}
