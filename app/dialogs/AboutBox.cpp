/*
 * Builds the About dialog in its constructor: the splash picture with the version and notice
 * labels laid over it, and the web-site label styled as a link. FormShow later applies the dialog
 * font and resizes the overlaid labels. A left-button release on the link passes its text to
 * OpenWebSite, which opens it only when it forms a bare https host address.
 */
#include "app/dialogs/AboutBox.h"

#include "BuildInfo.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "core/Util.h"
#include "ui_AboutBox.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QUrl>

namespace {

constexpr int VersionPixels = 20;
constexpr int TextPixels = 17;

// Only the pixel size and boldness change; bold defaults to off, so a call without it clears any
// bold the form gave.
void setPixelSize(QLabel* label, int pixels, bool bold = false)
{
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
}

// A label laid over the picture at a point of it (it leaves the box's column).
void placeOnPicture(QLabel* label, QLabel* picture, QPoint at)
{
    // Qt hides a widget given a new parent, so it is shown again at the end, and adjustSize gives
    // it its text's size because no layout does.
    label->setParent(picture);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    label->show();
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TAboutBox>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("AboutBox"));
    FormCreate();
}

TAboutBox::~TAboutBox() = default;

// Searches all the dialog's descendants by object name; nullptr when no label has that name.
QLabel* TAboutBox::Label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

void TAboutBox::FormCreate()
{
    PrepareGameDialog(this);
    ui->Image1->setPixmap(QPixmap(QStringLiteral(":/splash/splash.png")));
    SetPlainText(ui->Version, Startup ? Startup->VersionTitle() : QString());
    setPixelSize(ui->Version, VersionPixels, true);
    setPixelSize(ui->Label1, TextPixels);
    SetPlainText(ui->WebLab, QString::fromUtf8(BuildInfo::WebHost));
    QFont link = ui->WebLab->font();
    link.setBold(true);
    link.setUnderline(true);
    ui->WebLab->setFont(link);
    QPalette palette = ui->WebLab->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    ui->WebLab->setPalette(palette);
    ui->WebLab->setCursor(Qt::PointingHandCursor);
    // Clicks on the label reach this dialog's eventFilter.
    ui->WebLab->installEventFilter(this);
    SetPlainText(ui->Copyrite, QString::fromUtf8(BuildInfo::SplashNotice1));
    setPixelSize(ui->Copyrite, TextPixels);
    // The picture draws a frame for the version and the notice, as on the splash window.
    placeOnPicture(ui->Version, ui->Image1, SplashVersionAt);
    placeOnPicture(ui->Copyrite, ui->Image1, SplashNoticeAt);
    ui->Comment->clear();
    ui->Distrib->clear();
    ui->Comment->hide();
    ui->Distrib->hide();
    ui->MoreBtn->hide();
    ui->OKButton->hide();
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TAboutBox::FormShow()
{
    ApplyDialogFont(this);
    // The labels on the picture have no layout to size them for the new font.
    ui->Version->adjustSize();
    ui->Copyrite->adjustSize();
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release opens the site; the event is consumed so the label does nothing
    // more with it.
    if (watched == ui->WebLab && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        WebLabClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::WebLabClick()
{
    OpenWebSite(ui->WebLab->text());
}

bool TAboutBox::OpenWebSite(const QString& host)
{
    const QString https = QStringLiteral("https://");
    const QUrl url(https + host, QUrl::StrictMode);
    // Only the host itself: no other scheme, user, path, query or fragment can ride along.
    if (host.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        !url.userInfo().isEmpty() || url.port() != -1 || !(url.path().isEmpty() || url.path() == u"/") ||
        url.hasQuery() || url.hasFragment() || url.host().compare(host, Qt::CaseInsensitive) != 0)
        return false;
    OpenURLWithScheme(host, https);
    return true;
}
