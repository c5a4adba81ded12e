/*
 * Shows the news and version dialog. FillDialog reads the version file through WebUpdate, works
 * out which messages apply and which were read, lists them with check boxes and shows the version
 * status; showLine and ShowBody put the chosen message's body into the HTML panel. The shown code
 * reads and writes Lines, ReadFlags, IdsRead, the schedule and the versions under
 * WebUpdate->DataLock, and fills the widgets outside it. Closing the dialog, Check now and ChkHide
 * save the read checks through SaveReadMarks before anything is refilled, and closing writes the
 * schedule back. UpdateDlg points at the dialog ShowUpdateDlg runs, and SaveReadMarks, ShowBody
 * and FillDialog do nothing while it is null.
 */
#include "app/dialogs/UpdateDlg.h"

#include "app/Startup.h"
#include "app/dialogs/SimpleIpHtml.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/ShowSetUp.h"
#include "core/Mmtimer.h"
#include "core/PictureDecoder.h"
#include "core/Util.h"
#include "core/platforms.h"
#include "online/NewsHtml.h"
#include "online/WebUpdate.h"
#include "ui_UpdateDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QShowEvent>

#include <atomic>
#include <chrono>
#include <thread>

// Set by ShowUpdateDlg to its stack dialog and cleared by that dialog's destructor; the free
// functions below reach the dialog through it.
TUpdateDlg* UpdateDlg = nullptr;

namespace {

// The mask composer's items: captions end in their mask value. The first
// product item stands for any product.
constexpr const char* ProductItems[] = {"Any product (1)", "Full game ($2)", "Trial game ($4)"};
// These captions use the hexadecimal "$" form that captionMask reads.
constexpr const char* PlatformItems[] = {"Windows ($100)", "Mac ($200)", "Linux ($400)"};

// Each row keeps the index of its line in WebUpdate->Lines, so rows stay tied to lines when read
// rows are hidden.
constexpr int LineIndexRole = Qt::UserRole;
// Used by FormClose when the days box holds no number.
constexpr int DefaultChkDays = 10;
// The repaint interval while Check now waits on its request thread.
constexpr int RepaintWhileWaitingMs = 50;

// Shown with the exception text when a body cannot be set.
const QString NoTextMessage = QStringLiteral(
    "Unable to show message text, please press the 'Check now' button to try loading the messages again.");

QString gameTitle()
{
    // With no Startup object a fixed name is used.
    return Startup ? Startup->Title() : QStringLiteral("Tessellora");
}

QString gameVersionTitle()
{
    return Startup ? Startup->VersionTitle() : QString();
}

// The game's web host (and port) from the news server's address, without a scheme.
QString webHost()
{
    // With no news server the host is empty, so a link becomes just its page path.
    if (!WebUpdate)
        return QString();
    const QUrl base(WebUpdate->BaseAddress());
    // The port is added only when the address names one, giving "host:8080" with port 8080 and
    // "host" without.
    return base.port() < 0 ? base.host() : QStringLiteral("%1:%2").arg(base.host()).arg(base.port());
}

QSet<QString> readIdSet(const QString& ids)
{
    QSet<QString> set;
    // Empty pieces are skipped, so "a,,b," gives the two ids a and b; duplicates collapse.
    for (const QString& id : ids.split(u',', Qt::SkipEmptyParts))
        set.insert(id);
    return set;
}

// The message's date: the day number after the id's first ",", today when it is no number.
QString messageDate(const QString& line)
{
    const QString value = TWebUpdate::GetField(line, QStringLiteral("MsgId:"));
    const qsizetype comma = value.indexOf(u',');
    bool ok = false;
    // An id "12,45000" gives day 45000, and an id with no comma is read whole as the day.
    const int day = (comma < 0 ? value : value.mid(comma + 1)).trimmed().toInt(&ok, 10);
    // Day 0 is 30 December 1899, so day 2 is 1 January 1900.
    const QDate origin(1899, 12, 30);
    const QDate date = ok ? origin.addDays(day) : QDate::currentDate();
    // A day count too large for QDate gives an invalid date, which also falls back to today.
    return QLocale().toString(date.isValid() ? date : QDate::currentDate(), QLocale::ShortFormat);
}

// A mask value between "(" and ")": decimal, or hexadecimal after "$"; 0 when neither.
uint32_t captionMask(const QString& caption)
{
    // The last parentheses count: "Mac ($200)" reads "$200", hexadecimal 200 = 512, and "Any
    // product (1)" reads 1.
    const qsizetype open = caption.lastIndexOf(u'(');
    const qsizetype close = caption.lastIndexOf(u')');
    // A caption with no "(", or with its last ")" before its last "(", has no mask.
    if (open < 0 || close < open)
        return 0;
    const QString text = caption.mid(open + 1, close - open - 1).trimmed();
    bool ok = false;
    const uint32_t value = text.startsWith(u'$') ? text.mid(1).toUInt(&ok, 16) : text.toUInt(&ok, 10);
    // Unparsable text such as "(abc)" gives 0 and so adds nothing to the mask.
    return ok ? value : 0;
}

QList<QCheckBox*> groupItems(const QGroupBox* group)
{
    // Only direct check box children are taken, in the order they were added, so the first product
    // item comes first as LatestChkChange expects.
    return group->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
}

// The version status of FillDialog step 6.
void showVersionStatus(TUpdateDlg& dlg, TWebUpdate& web)
{
    // The versions are copied under the lock, and the labels are set after it is released.
    int32_t latestMajor = 0, latestMinor = 0, thisMajor = 0, thisMinor = 0, lastMajor = 0, lastMinor = 0;
    {
        QMutexLocker lock(&web.DataLock);
        latestMajor = web.LatestMajor;
        latestMinor = web.LatestMinor;
        thisMajor = web.ThisMajor;
        thisMinor = web.ThisMinor;
        lastMajor = web.LastMajor;
        lastMinor = web.LastMinor;
    }
    const auto version = [](int32_t major, int32_t minor) { return TWebUpdate::FormatVersion(major, minor); };
    // A latest major of 0 or less means no online data was read: the link is hidden and only the
    // running game is named.
    if (latestMajor <= 0) {
        dlg.HereLab()->hide();
        SetPlainText(dlg.VerLab(), QStringLiteral("The game you are running now is %1")
                                       .arg(gameTitle() + QStringLiteral(", ") + gameVersionTitle()));
        SetPlainText(
            dlg.UpdLab(),
            QStringLiteral("Online version data not read yet, please press the 'Check now' button."));
        SetPlainText(dlg.MsgLab(), QString());
        return;
    }
    dlg.HereLab()->show();
    // The default link page; only the paid-upgrade case switches it.
    QString page = QStringLiteral("/patches-mac.htm");
    SetPlainText(dlg.VerLab(),
                 QStringLiteral("The latest version is %1. You are currently running version %2")
                     .arg(version(latestMajor, latestMinor), version(thisMajor, thisMinor)));
    QString update;
    // The cases in order, for this version 2.3: a latest 2.3 or older needs no update; latest 2.5
    // is a free upgrade; latest 3.1 with last 2.4 offers a free 2.4 or a paid 3; latest 3.1 with
    // last 2.3, or with a different last major, needs a paid upgrade.
    if (latestMajor < thisMajor || (latestMajor == thisMajor && latestMinor <= thisMinor))
        update = QStringLiteral("You are running the latest version so no update is required. To visit our "
                                "update page anyhow, click ");
    else if (latestMajor == thisMajor && thisMinor < latestMinor)
        update =
            QStringLiteral("You can upgrade for free to version %1 ").arg(version(latestMajor, latestMinor));
    else if (thisMajor == lastMajor && thisMinor < lastMinor)
        update = QStringLiteral("You can upgrade for free to version %1 or purchase an upgrade to the latest "
                                "version %2 game. Click ")
                     .arg(version(lastMajor, lastMinor))
                     .arg(latestMajor);
    else {
        update = QStringLiteral("You would need to purchase an upgrade to the latest version %1 game ")
                     .arg(latestMajor);
        page = QStringLiteral("/upgrade.htm");
    }
    SetPlainText(dlg.UpdLab(), update);
    // The link label's tooltip holds the address HereLabClick opens: the web host plus the chosen
    // page.
    dlg.HereLab()->setToolTip(webHost() + page);
    SetPlainText(dlg.MsgLab(), QStringLiteral("Please read any messages below for news about Tessellora."));
}

// A message row of FillDialog step 7.
QTreeWidgetItem* messageRow(int index, const QString& line, bool read)
{
    // The row starts with no owner; FillDialog hands it to the list.
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    // The check box in column 0 shows the read mark that SaveReadMarks reads back.
    row->setCheckState(0, read ? Qt::Checked : Qt::Unchecked);
    row->setData(0, LineIndexRole, index);
    row->setText(0, messageDate(line));
    row->setText(1, TWebUpdate::GetField(line, QStringLiteral("Title:")));
    return row;
}

// The body and masks of a line for the panel and ThisMsgLab.
void showLine(TUpdateDlg& dlg, int index)
{
    QString line;
    {
        // The index is checked against Lines under the lock, and an index out of range leaves the
        // panel unchanged.
        QMutexLocker lock(&WebUpdate->DataLock);
        if (index < 0 || index >= WebUpdate->Lines.size())
            return;
        line = WebUpdate->Lines[index];
    }
    ShowBody(TWebUpdate::GetField(line, QStringLiteral("Body:")));
    SetPlainText(
        dlg.ThisMsgLab(),
        QStringLiteral("This message Masks: %1").arg(TWebUpdate::GetField(line, QStringLiteral("MsgChk:"))));
}

// An address's scheme other than a port after a host ("host:8080/x").
bool hasOtherScheme(const QString& address)
{
    // "mailto:x" matches with "x" after the colon, which is no port, so it is another scheme;
    // "host:8080/x" has "8080/x" after the colon, a port, so it is not.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression port(QStringLiteral("^[0-9]+(/.*)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = scheme.match(address);
    return match.hasMatch() && !port.match(match.captured(1)).hasMatch();
}

// The check schedule as days and radio index, compared before and after a fill to see whether the
// fill changed it.
struct TScheduleSnapshot {
    int32_t days = 0;
    int32_t index = 0;
    bool operator==(const TScheduleSnapshot&) const = default;
};

TScheduleSnapshot schedule()
{
    // Both values are read together under the lock.
    QMutexLocker lock(&WebUpdate->DataLock);
    return {WebUpdate->ChkDays, WebUpdate->ChkIndex};
}

} // namespace

// ---------------------------------------------------------------------------
// The dialog

TUpdateDlg::TUpdateDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TUpdateDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("UpdateDlg"));
    // FormCreate: buttons, fonts and help, the version title, the link label, the caption.
    PrepareGameDialog(this, HelpContext);
    ConnectHelpButton(ui->HelpBtn, HelpContext);
    SetPlainText(ui->VerLab, gameTitle() + QStringLiteral(", ") + gameVersionTitle());
    QPalette linkPalette = ui->HereLab->palette();
    // HereLab is styled as a link by hand, with link colour, underline and a hand cursor; its
    // clicks come through eventFilter.
    linkPalette.setColor(QPalette::WindowText, palette().color(QPalette::Link));
    ui->HereLab->setPalette(linkPalette);
    QFont linkFont = ui->HereLab->font();
    linkFont.setUnderline(true);
    ui->HereLab->setFont(linkFont);
    ui->HereLab->setCursor(Qt::PointingHandCursor);
    ui->HereLab->installEventFilter(this);
    QString caption = QStringLiteral("News about %1").arg(gameTitle());
    // Developer mode adds today's day number to the caption and shows the mask composer's button.
    const bool developer = MainForm && MainForm->DeveloperMode;
    if (developer)
        caption += QStringLiteral(" - Day:") + QString::number(TodayDayNumber());
    setWindowTitle(caption);
    ui->ExtrasBtn->setVisible(developer);
    QFont bodyFont = ui->Body->font();
    bodyFont.setPointSize(14);
    ui->Body->document()->setDefaultFont(bodyFont);
    // Body pictures are resolved through HtmlGetImage, which keeps them to the resources folder.
    ui->Body->OnGetImage = [this](const QUrl& address) { return HtmlGetImage(address); };
    ui->MsgListView->header()->setStretchLastSection(false);
    // The product and platform check boxes are made here, each wired to LatestChkChange.
    addMaskItems();
    // The composer takes all the height the "V" button adds.
    ui->ExtrasPanel->setFixedHeight(ExtrasHeight - layout()->spacing());

    // Ids 0, 1 and 2 match ChkIndex and ChkRadioIndex: never, at start, every so many days.
    auto* radio = new QButtonGroup(this);
    radio->addButton(ui->ChkNever, 0);
    radio->addButton(ui->ChkStart, 1);
    radio->addButton(ui->ChkEvery, 2);
    connect(radio, &QButtonGroup::idClicked, this, &TUpdateDlg::ChkRadioClick);
    connect(ui->ChkHide, &QCheckBox::clicked, this, &TUpdateDlg::ChkHideClick);
    connect(ui->MsgListView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { MsgListViewSelectItem(current); });
    connect(ui->Body, &QTextBrowser::highlighted, this, &TUpdateDlg::BodyHotURL);
    connect(ui->Body, &QTextBrowser::anchorClicked, this, [this] { BodyHotClick(); });
    connect(ui->CheckBtn, &QToolButton::clicked, this, &TUpdateDlg::CheckBtnClick);
    connect(ui->ExtrasBtn, &QToolButton::clicked, this, &TUpdateDlg::ExtrasBtnClick);
    connect(ui->LatestChk, &QCheckBox::toggled, this, &TUpdateDlg::LatestChkChange);
    connect(ui->OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

TUpdateDlg::~TUpdateDlg()
{
    if (UpdateDlg == this)
        UpdateDlg = nullptr;
}

QLabel* TUpdateDlg::VerLab() const
{
    return ui->VerLab;
}
QLabel* TUpdateDlg::UpdLab() const
{
    return ui->UpdLab;
}
QLabel* TUpdateDlg::MsgLab() const
{
    return ui->MsgLab;
}
QLabel* TUpdateDlg::HereLab() const
{
    return ui->HereLab;
}
QTreeWidget* TUpdateDlg::MsgListView() const
{
    return ui->MsgListView;
}
TSimpleIpHtml* TUpdateDlg::Body() const
{
    return ui->Body;
}
QLineEdit* TUpdateDlg::DaysEdit() const
{
    return ui->DaysEdit;
}
QCheckBox* TUpdateDlg::ChkHide() const
{
    return ui->ChkHide;
}
QToolButton* TUpdateDlg::CheckBtn() const
{
    return ui->CheckBtn;
}
QLabel* TUpdateDlg::CheckLab() const
{
    return ui->CheckLab;
}
QLabel* TUpdateDlg::NoNewsPanel() const
{
    return ui->NoNewsPanel;
}
QToolButton* TUpdateDlg::ExtrasBtn() const
{
    return ui->ExtrasBtn;
}
QCheckBox* TUpdateDlg::LatestChk() const
{
    return ui->LatestChk;
}
QGroupBox* TUpdateDlg::ProdChk() const
{
    return ui->ProdChk;
}
QGroupBox* TUpdateDlg::PlatformChk() const
{
    return ui->PlatformChk;
}
QLabel* TUpdateDlg::ThisBuildLab() const
{
    return ui->ThisBuildLab;
}
QLabel* TUpdateDlg::ThisMsgLab() const
{
    return ui->ThisMsgLab;
}
QLineEdit* TUpdateDlg::Edit1() const
{
    return ui->Edit1;
}

void TUpdateDlg::addMaskItems()
{
    const auto add = [this](QGroupBox* group, const char* name, const auto& captions) {
        int number = 0;
        for (const char* caption : captions) {
            auto* item = new QCheckBox(QString::fromUtf8(caption), group);
            item->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(number++));
            group->layout()->addWidget(item);
            connect(item, &QCheckBox::toggled, this, &TUpdateDlg::LatestChkChange);
        }
    };
    add(ui->ProdChk, "ProdChk", ProductItems);
    add(ui->PlatformChk, "PlatformChk", PlatformItems);
}

int TUpdateDlg::ChkRadioIndex() const
{
    if (ui->ChkNever->isChecked())
        return 0;
    if (ui->ChkStart->isChecked())
        return 1;
    // Gives -1 when no radio is checked; FormClose then keeps the stored ChkIndex.
    return ui->ChkEvery->isChecked() ? 2 : -1;
}

void TUpdateDlg::SetChkRadioIndex(int index)
{
    // An index outside 0..2 leaves all three unchecked.
    ui->ChkNever->setChecked(index == 0);
    ui->ChkStart->setChecked(index == 1);
    ui->ChkEvery->setChecked(index == 2);
}

void TUpdateDlg::showSchedule()
{
    const TScheduleSnapshot now = schedule();
    ui->DaysEdit->setText(QString::number(now.days));
    SetChkRadioIndex(now.index);
    // The days box can be edited only for "every", index 2.
    ui->DaysEdit->setEnabled(now.index == 2);
}

void TUpdateDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TUpdateDlg::FormShow()
{
    // closed is reset on each showing, so done runs FormClose once per showing.
    closed = false;
    hotUrl.clear();
    FitColumns();
    if (!WebUpdate)
        return;
    showSchedule();
    const TScheduleSnapshot before = schedule();
    FillDialog();
    // A control message acted on while filling changes the schedule: show
    // it, so closing does not write the old one back.
    if (!(schedule() == before))
        showSchedule();
}

void TUpdateDlg::done(int result)
{
    // accept, reject and the close box all end in done; closed keeps FormClose from running twice.
    if (!closed) {
        closed = true;
        FormClose();
    }
    QDialog::done(result);
}

void TUpdateDlg::FormClose()
{
    if (!WebUpdate)
        return;
    bool ok = false;
    // Empty or "abc" becomes 10, and "0" or "-3" become 1, since at least one day is stored.
    int days = ui->DaysEdit->text().trimmed().toInt(&ok, 10);
    if (!ok)
        days = DefaultChkDays;
    {
        QMutexLocker lock(&WebUpdate->DataLock);
        WebUpdate->ChkDays = std::max(days, 1);
        const int index = ChkRadioIndex();
        if (index >= 0)
            WebUpdate->ChkIndex = index;
    }
    SaveReadMarks();
    // The unread count is shown again once the marks are saved.
    WebUpdate->ShowUnreadCount();
}

void TUpdateDlg::ChkRadioClick()
{
    ui->DaysEdit->setEnabled(ui->ChkEvery->isChecked());
}

void TUpdateDlg::ChkHideClick()
{
    if (!WebUpdate)
        return;
    // Read checks are saved first because FillDialog rebuilds the rows from IdsRead and would lose
    // checks made since.
    SaveReadMarks();
    const TScheduleSnapshot before = schedule();
    FillDialog();
    if (!(schedule() == before))
        showSchedule();
}

void TUpdateDlg::MsgListViewSelectItem(QTreeWidgetItem* item)
{
    if (!item || !WebUpdate)
        return;
    // The row's stored line index picks the message, not its position, which hidden read rows
    // shift.
    showLine(*this, item->data(0, LineIndexRole).toInt());
}

void TUpdateDlg::FitColumns()
{
    QTreeWidget* list = ui->MsgListView;
    // Column 1 takes the width left after column 0, less 4 pixels, never below 0: a 400-pixel list
    // with a 90-pixel date column gives 306.
    list->setColumnWidth(1, std::max(0, list->width() - list->columnWidth(0) - 4));
}

void TUpdateDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitColumns();
}

void TUpdateDlg::BodyHotURL(const QUrl& address)
{
    // BodyHotClick opens the address stored here.
    hotUrl = address.toString();
}

void TUpdateDlg::BodyHotClick()
{
    // The address is cleared after opening, so a second click with no new hover does nothing.
    if (hotUrl.isEmpty())
        return;
    OpenNewsLink(hotUrl);
    hotUrl.clear();
}

void TUpdateDlg::HereLabClick()
{
    OpenNewsLink(ui->HereLab->toolTip());
}

bool TUpdateDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->HereLab && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A left-button release on the link label opens its address and is consumed.
        HereLabClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TUpdateDlg::OpenNewsLink(const QString& address)
{
    // One leading http or https prefix is removed, and the rest is checked as an https address.
    QString rest = address.trimmed();
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")})
        if (rest.startsWith(scheme, Qt::CaseInsensitive)) {
            rest = rest.mid(scheme.size());
            break;
        }
    // What is left is refused when it carries another scheme, such as "file:"; "host:8080/x"
    // passes as a port.
    if (rest.isEmpty() || hasOtherScheme(rest))
        return false;
    const QUrl url(QStringLiteral("https://") + rest, QUrl::StrictMode);
    // Strict parsing and a required host refuse malformed or host-less addresses, and false means
    // nothing was opened.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    OpenURLWithScheme(rest, QStringLiteral("https://"));
    return true;
}

void TUpdateDlg::CheckBtnClick()
{
    if (!WebUpdate)
        return;
    TWebUpdate& web = *WebUpdate;
    // The start time lets the busy state last at least CheckShowMs.
    const uint64_t start = THRTimer::GetTicks();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ui->CheckLab->hide();
    ui->CheckBtn->setEnabled(false);
    // The dialog is painted in its busy state before the request starts, with user input kept out.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Read checks are saved first because FillDialog afterwards rebuilds ReadFlags from IdsRead.
    SaveReadMarks();
    web.ShowUnreadCount();

    // The request runs beside the main thread, which only repaints the
    // dialog meanwhile: a slow server leaves no blank window and no input in.
    QString error;
    // finished is atomic because the main thread polls it; error and downloaded are read only
    // after join.
    std::atomic<bool> finished = false;
    bool downloaded = false;
    std::thread request([&] {
        try {
            downloaded = web.Download(&error);
        } catch (...) {
            // An exception escaping the thread would end the program, so any exception is caught
            // and reported as no connection.
            error = NewsText::NoConnection;
        }
        finished = true;
    });
    // No events are processed while waiting, only repaints, so input waits until the check ends.
    while (!finished) {
        repaint();
        std::this_thread::sleep_for(std::chrono::milliseconds(RepaintWhileWaitingMs));
    }
    request.join();
    // An error is shown only when the download failed and gave a message.
    if (!downloaded && !error.isEmpty())
        ShowMessage(error);

    const TScheduleSnapshot before = schedule();
    FillDialog();
    if (!(schedule() == before))
        showSchedule();
    const uint64_t elapsed = THRTimer::GetTicks() - start;
    // A 300 ms check with a CheckShowMs of 1000 waits 700 ms more.
    if (elapsed < static_cast<uint64_t>(CheckShowMs))
        std::this_thread::sleep_for(std::chrono::milliseconds(CheckShowMs - elapsed));

    QGuiApplication::restoreOverrideCursor();
    ui->CheckBtn->setEnabled(true);
    // CheckLab shows only when the news data reports a download.
    QMutexLocker lock(&web.DataLock);
    ui->CheckLab->setVisible(web.Downloaded);
}

QVariant TUpdateDlg::HtmlGetImage(const QUrl& address) const
{
    // Only pictures that are regular files inside the resources folder.
    if (!address.scheme().isEmpty() && !address.isLocalFile())
        return {};
    // Local-file URLs give their file path, and scheme-less ones their decoded path.
    const QString path = address.isLocalFile() ? address.toLocalFile() : address.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return {};
    QString resources;
    try {
        // The canonical path resolves links, so the prefix test below compares real locations.
        resources = QFileInfo(GetResourcesDir()).canonicalFilePath();
    } catch (...) {
        return {}; // no resources folder, no pictures
    }
    if (resources.isEmpty())
        return {};
    // Relative names are taken inside the resources folder, and canonicalFilePath gives empty for
    // a missing file, which is refused.
    const QString named = QDir::isAbsolutePath(path) ? path : QDir(resources).filePath(path);
    const QFileInfo file(QFileInfo(named).canonicalFilePath());
    // The "/" after the folder keeps a sibling folder that shares its name prefix from passing.
    if (file.filePath().isEmpty() || !file.filePath().startsWith(resources + u'/') || !file.isFile() ||
        file.size() > MaxImageBytes)
        return {};
    static const QStringList pictureSuffixes{QStringLiteral("png"), QStringLiteral("jpg"),
                                             QStringLiteral("jpeg"), QStringLiteral("gif"),
                                             QStringLiteral("bmp")};
    // Only these suffixes are decoded, compared in lower case.
    if (!pictureSuffixes.contains(file.suffix().toLower()))
        return {};
    // Each picture is decoded once for the message, however many addresses
    // name it, and the message's pictures share one budget of pixels.
    const auto known = pictures.constFind(file.filePath());
    // A picture that failed is cached as null too, so it is not decoded again.
    if (known != pictures.cend())
        return known->isNull() ? QVariant() : QVariant(*known);
    // With a budget of 1,000,000 pixels and 800,000 spent, the next picture may use at most
    // 200,000; once nothing is left, no more pictures are decoded.
    const int64_t pixelsLeft = MaxPicturePixels - picturePixels;
    QPixmap picture;
    if (pixelsLeft > 0) {
        TDecodedPicture decoded =
            DecodePictureFile(file.filePath(), TPictureLimits{MaxPictureSide, pixelsLeft});
        if (decoded.ok())
            picture = QPixmap::fromImage(std::move(decoded.Picture));
    }
    // A null picture adds 0 pixels.
    picturePixels += int64_t{picture.width()} * picture.height();
    pictures.insert(file.filePath(), picture);
    if (picture.isNull())
        return {};
    return picture;
}

void TUpdateDlg::ForgetPictures()
{
    // ShowBody calls this before each new body, so the cache and the pixel budget belong to one
    // message.
    pictures.clear();
    picturePixels = 0;
}

void TUpdateDlg::ExtrasBtnClick()
{
    // The height without the composer is taken on first use and kept.
    if (firstHeight == 0)
        firstHeight = height();
    const bool down = ui->ExtrasBtn->isChecked();
    ui->ExtrasPanel->setVisible(down);
    // The layout takes the composer in or out now, so the new height holds.
    layout()->activate();
    // A 500-pixel dialog grows to 500 + ExtrasHeight when down and returns to 500 when up.
    resize(width(), down ? firstHeight + ExtrasHeight : firstHeight);
}

void TUpdateDlg::LatestChkChange()
{
    const QList<QCheckBox*> products = groupItems(ui->ProdChk);
    uint32_t mask = 0;
    // Any product gives mask 1 alone, ignoring the other boxes.
    if (!products.isEmpty() && products.first()->isChecked())
        mask = 1;
    else {
        // Otherwise the masks add up: Full game ($2) and Mac ($200) give 0x2 + 0x200 = 0x202,
        // shown as "202".
        for (qsizetype i = 1; i < products.size(); ++i)
            if (products[i]->isChecked())
                mask += captionMask(products[i]->text());
        for (const QCheckBox* platform : groupItems(ui->PlatformChk))
            if (platform->isChecked())
                mask += captionMask(platform->text());
        // The latest check box adds whatever mask its own caption carries.
        if (ui->LatestChk->isChecked())
            mask += captionMask(ui->LatestChk->text());
    }
    // The mask is shown in upper-case hexadecimal with no prefix.
    ui->Edit1->setText(QString::number(mask, 16).toUpper());
}

// ---------------------------------------------------------------------------
// The news check's side

void SaveReadMarks()
{
    if (!UpdateDlg || !WebUpdate)
        return;
    TWebUpdate& web = *WebUpdate;
    // The whole save runs under the lock, reading the widgets while holding it.
    QMutexLocker lock(&web.DataLock);
    QTreeWidget* list = UpdateDlg->MsgListView();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        const int index = item->data(0, LineIndexRole).toInt();
        if (index != 0 && index < static_cast<int>(web.ReadFlags.size()))
            web.ReadFlags[index] = item->checkState(0) == Qt::Checked;
    }
    // Control messages already acted on keep their ids, so they are never
    // acted on again.
    const QSet<QString> before = readIdSet(web.IdsRead);
    QStringList ids;
    int32_t unread = 0;
    web.IdsRead.clear();
    if (web.ReadFlags.size() == static_cast<size_t>(web.Lines.size())) {
        for (qsizetype i = 0; i < web.Lines.size(); ++i) {
            const QString& line = web.Lines[i];
            const QString id = TWebUpdate::GetMsgId(line);
            // A line counts as read when its flag is set or, for an id starting with "-", when it
            // was read before; only applying messages whose ids do not start with "-" count as
            // unread.
            if (web.ReadFlags[i] || (id.startsWith(u'-') && before.contains(id)))
                ids << id;
            else if (!id.startsWith(u'-') && web.MessageApplies(line))
                ++unread;
        }
    }
    // Read ids "a" and "-c" give IdsRead "a,-c".
    web.IdsRead = ids.join(u',');
    web.UnreadCount = unread;
}

void ShowUpdateDlg(QWidget* owner)
{
    if (!WebUpdate)
        return;
    // The dialog lives on the stack for the modal run, and its destructor clears UpdateDlg.
    TUpdateDlg dialog(owner);
    UpdateDlg = &dialog;
    ExecDialog(dialog);
}

QString NewsBodyDocument(const QString& body)
{
    QString text = body;
    const QString marker = QStringLiteral("http://");
    if (text.contains(marker)) {
        const QStringList pieces = text.split(marker);
        text = pieces.first();
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            const QString& piece = pieces[i];
            const qsizetype blank = piece.indexOf(u' ');
            const QString address = (blank < 0 ? piece : piece.left(blank)).toHtmlEscaped();
            const QString rest = blank < 0 ? QString() : piece.mid(blank + 1);
            text += QStringLiteral("<a href=\"%1\">%1</a> %2").arg(address, rest);
        }
    }
    // The whole text, links included, passes through CleanNewsHtml before it is wrapped in a page
    // with a fixed background colour.
    return QStringLiteral("<html><body bgcolor=\"#FFFFEC\">") + CleanNewsHtml(text) +
           QStringLiteral("</body></html>");
}

void ShowBody(const QString& body)
{
    if (!UpdateDlg)
        return;
    try {
        // The picture cache is emptied before the new body loads its pictures.
        UpdateDlg->ForgetPictures();
        UpdateDlg->Body()->setHtml(NewsBodyDocument(body));
    } catch (const std::exception& error) {
        // A failure is reported with a hint to check again, and the dialog stays open.
        ShowMessage(NoTextMessage + u'\r' + QString::fromUtf8(error.what()));
    }
}

void FillDialog()
{
    if (!UpdateDlg || !WebUpdate)
        return;
    TUpdateDlg& dlg = *UpdateDlg;
    TWebUpdate& web = *WebUpdate;
    QTreeWidget* list = dlg.MsgListView();

    // The no-news panel is hidden and given the list's base colour so it matches the list when
    // shown; pending paints are processed before the list is rebuilt.
    dlg.NoNewsPanel()->hide();
    QPalette panelPalette = dlg.NoNewsPanel()->palette();
    panelPalette.setColor(QPalette::Window, list->palette().color(QPalette::Base));
    dlg.NoNewsPanel()->setPalette(panelPalette);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    QSet<QString> readIds;
    {
        QMutexLocker lock(&web.DataLock);
        readIds = readIdSet(web.IdsRead);
    }
    list->clear();
    // The panel first shows a link to the web site, which the first message replaces when there is
    // one.
    ShowBody(
        QStringLiteral("Click <a href=\"%1\">here</a> to visit our web site").arg(webHost().toHtmlEscaped()));

    QStringList lines;
    QString error;
    // The lines are read fresh on each fill, and any error is shown only after the lock below is
    // released.
    web.ReadVersionFile(lines, &error);

    // The rows to show, chosen under the lock; the widgets are filled after.
    struct TRow {
        int index;
        QString line;
        bool read;
    };
    std::vector<TRow> rows;
    int applying = 0;
    {
        QMutexLocker lock(&web.DataLock);
        web.Lines = lines;
        // Read flags are rebuilt from IdsRead by message id, so a reread file keeps the marks of
        // messages still in it.
        web.ReadFlags.assign(static_cast<size_t>(lines.size()), false);
        for (qsizetype i = 0; i < lines.size(); ++i)
            web.ReadFlags[i] = readIds.contains(TWebUpdate::GetMsgId(lines[i]));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!web.MessageApplies(lines[i]))
                continue;
            ++applying;
            // Messages that do not apply are neither counted nor listed; read ones are left out
            // only while ChkHide is on.
            if (!web.ReadFlags[i] || !dlg.ChkHide()->isChecked())
                rows.push_back({static_cast<int>(i), lines[i], static_cast<bool>(web.ReadFlags[i])});
        }
    }
    if (!error.isEmpty())
        ShowMessage(error);
    showVersionStatus(dlg, web);

    // All rows at once: the list takes ownership of them.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const TRow& row : rows)
        items << messageRow(row.index, row.line, row.read);
    list->addTopLevelItems(items);
    // The dates are shown whole; the subjects take the rest.
    list->resizeColumnToContents(0);
    dlg.FitColumns();
    // ChkHide shows only when some message applies, read or not.
    dlg.ChkHide()->setVisible(applying > 0);
    if (list->topLevelItemCount() == 0)
        dlg.NoNewsPanel()->show();
    else
        showLine(dlg, list->topLevelItem(0)->data(0, LineIndexRole).toInt());
    uint32_t buildMask = 0;
    {
        QMutexLocker lock(&web.DataLock);
        buildMask = web.BuildMask;
    }
    // The build mask is shown in upper-case hexadecimal, the same form the mask composer writes to
    // Edit1.
    SetPlainText(dlg.ThisBuildLab(),
                 QStringLiteral("This build ProgMask: %1").arg(QString::number(buildMask, 16).toUpper()));
}
