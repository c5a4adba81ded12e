// The main window's commands that do not act on the board: exit, the bars
// of the View menu, help pages and the product's web pages.
#include "BuildInfo.h"
#include "app/Startup.h"
#include "app/mainwindow/Main.h"
#include "app/mainwindow/MenuCommands.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "core/Util.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace {

// Help pages by help context.
constexpr int HelpContentsContext = 100;
constexpr int HelpQuestionsContext = 106;
constexpr char WebScheme[] = "https";
constexpr char MoreJigsawsPage[] = "/jigs.htm";

QString productTitle()
{
    return Startup ? Startup->Title() : QString::fromUtf8(BuildInfo::Title);
}

// The product web site's page at path, only ever over https; none when the
// build's host does not make a plain https address.
QUrl webPage(const QString& path)
{
    QUrl url;
    url.setScheme(QString::fromLatin1(WebScheme));
    url.setHost(QString::fromUtf8(BuildInfo::WebHost), QUrl::StrictMode);
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String(WebScheme) ||
        !url.userInfo().isEmpty())
        return {};
    return url;
}

// Asks the question and opens the page on Yes.
void visitAfterYes(const QString& question, const QString& path)
{
    if (MessageDlg(question, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QUrl url = webPage(path);
    if (url.isValid())
        OpenURLWithScheme(url.toString(QUrl::RemoveScheme), url.scheme() + QLatin1Char(':'));
}

void barItemClick(TMainForm& form, const QAction& item, QWidget* bar)
{
    // The toolkit has toggled the item: the bar follows its new check mark.
    bar->setVisible(item.isChecked());
    ApplyBarVisibility(bar);
    form.FormResize();
}

} // namespace

void TMainForm::InstallUrlFailureMessage()
{
    // Without a browser or file viewer the player still learns where the page is.
    OnUrlNotOpened = [](const QString& address) {
        ShowMessage(QStringLiteral("The page could not be opened: no program on this computer opened it.\n\n"
                                   "You can open it yourself at:\n%1")
                        .arg(address));
    };
}

namespace MenuCommands {

void FileExitClick(TMainForm& form, QAction&)
{
    form.FileExit();
}

void ToolbarClick(TMainForm& form, QAction& item)
{
    barItemClick(form, item, form.SpeedBar);
}

void StatusbarClick(TMainForm& form, QAction& item)
{
    barItemClick(form, item, form.StatusLine);
}

void TraybarClick(TMainForm& form, QAction& item)
{
    barItemClick(form, item, form.BoxBar);
}

void HelpSearchItemClick(TMainForm&, QAction&)
{
    ShowHelpTopic(HelpContentsContext);
}

void WhatsNewClick(TMainForm&, QAction&)
{
    ShowHelpTopic(HelpContentsContext);
}

void HelpFAQClick(TMainForm&, QAction&)
{
    ShowHelpTopic(HelpQuestionsContext);
}

void WebLinkClick(TMainForm&, QAction&)
{
    visitAfterYes(QStringLiteral("Press 'Yes' to visit the %1 web site.").arg(productTitle()),
                  QStringLiteral("/"));
}

void JigSearchClick(TMainForm&, QAction&)
{
    visitAfterYes(
        QStringLiteral("Press 'Yes' to search for more jigsaws at the %1 web site.").arg(productTitle()),
        QString::fromLatin1(MoreJigsawsPage));
}

} // namespace MenuCommands
