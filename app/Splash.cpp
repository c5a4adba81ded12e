/*
 * Builds the splash window by hand: a bevelled panel holding the built-in picture with labels
 * placed on it, sized to the picture and centred on the primary screen. The constructor registers
 * the window in SplashForm and fills the labels; showing it starts a countdown of SplashShowMs
 * whose first tick stops it, closes the window and may open the chooser.
 */
#include "app/Splash.h"

#include "BuildInfo.h"
#include "app/Startup.h"
#include "app/dialogs/ChooseDlg.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/ShowSetUp.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

TSplashForm* SplashForm = nullptr;

namespace {

// Where the picture sits in the panel, and the panel's bevel around it.
constexpr int ImageOffsetPixels = 4;

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, int pixelHeight, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(x, y);
    return label;
}

void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

} // namespace

TSplashForm::TSplashForm(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap picture(QStringLiteral(":/splash/splash.png"));
    Image1->setPixmap(picture);
    Image1->setGeometry(ImageOffsetPixels, ImageOffsetPixels, picture.width(), picture.height());

    // The label positions are relative to the picture, so its offset is added: SplashVersionAt
    // (85, 94) puts Version at (89, 98) in the panel.
    const QPoint picture0(ImageOffsetPixels, ImageOffsetPixels);
    const QPoint version = picture0 + SplashVersionAt;
    const QPoint notice = picture0 + SplashNoticeAt;
    Version = makeLabel(Panel1, "Version", version.x(), version.y(), 20, true);
    Copyrite = makeLabel(Panel1, "Copyrite", notice.x(), notice.y(), 17, false);
    Comment = makeLabel(Panel1, "Comment", 145, 150, 15, false);
    Distrib = makeLabel(Panel1, "Distrib", 89, 335, 15, false);

    // The picture plus the offset on each side: a 400 by 300 picture gives a 408 by 308 window.
    const QSize size(picture.width() + 2 * ImageOffsetPixels, picture.height() + 2 * ImageOffsetPixels);
    Panel1->setGeometry(0, 0, size.width(), size.height());
    setFixedSize(size);
    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(SplashShowMs);
    connect(Timer1, &QTimer::timeout, this, &TSplashForm::Timer1Timer);

    SplashForm = this;
    FormCreate();
}

TSplashForm::~TSplashForm()
{
    // Clears the global only if it still points here, so a later splash's registration is not
    // undone.
    if (SplashForm == this)
        SplashForm = nullptr;
}

void TSplashForm::FormCreate()
{
    ApplyDialogFont(this);
    setLabelText(Version, Startup ? Startup->VersionTitle() : QString());
    setLabelText(Copyrite, QString::fromUtf8(BuildInfo::SplashNotice1));
    setLabelText(Comment, QString::fromUtf8(BuildInfo::SplashNotice2));
}

void TSplashForm::FormShow()
{
    // Enabling a running timer does not start its interval again.
    if (!Timer1->isActive())
        Timer1->start();
}

void TSplashForm::Timer1Timer()
{
    // Stopped first, since the timer repeats and would fire again after close.
    Timer1->stop();
    close();
    // The chooser opens only when the main window exists and has asked for it; otherwise closing
    // is all this does.
    if (MainForm && MainForm->ChooseWanted && ChooseDlg)
        ChooseDlg->show();
}

void TSplashForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // FormShow runs only for the show events that ShowSetsUp accepts.
    if (ShowSetsUp(*this, *event))
        FormShow();
}
