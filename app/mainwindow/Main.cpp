// The main window's life cycle: creation, first showing, closing and
// destruction, the window's placement and states, and the application hooks.
#include "app/mainwindow/Main.h"

#include "BuildInfo.h"
#include "app/Application.h"
#include "app/Splash.h"
#include "app/Startup.h"
#include "app/dialogs/OptionsDlg.h"
#include "app/dialogs/TipDlg.h"
#include "app/mainwindow/MainOnline.h"
#include "app/widgets/Cursors.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "app/widgets/OwnedWindows.h"
#include "app/widgets/ShowSetUp.h"
#include "core/Config.h"
#include "core/IniFile.h"
#include "core/OptionsStore.h"
#include "core/SaveFiles.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "core/UtilFiles.h"
#include "engine/CustPiece.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

TMainForm* MainForm = nullptr;

// The built-in pictures and cursors live in the app library's resources.
static void InitAppResources()
{
    Q_INIT_RESOURCE(app);
}

namespace {

constexpr int MainFormHelpContext = 100;
constexpr QSize MainFormMinimumSize(500, 350);
constexpr QSize DesignClientSize(800, 560);
constexpr int PlayTickMs = 1000;
// The solved-count panel is made this much wider than laid out.
constexpr double SolvedStatusWidthFactor = 1.2;
constexpr int StatusPanelRightSpacingPixels = 12;
// Window placement defaults, in percent of the screen.
constexpr int DefaultWindowMarginPercent = 5;
constexpr int DefaultWindowSizePercent = 90;
// Stored window states (0 normal and 1 minimised leave the window normal).
constexpr int WindowStateMaximized = 2;
constexpr int WindowStateFullScreen = 3;
// A floating window counts as on the screen while this much of it, inside its edges, is on a monitor.
constexpr int OnScreenMarginPixels = 30;
// A tune list longer than this is not a tune list.
constexpr int MaxTuneListLines = 10000;

// Dialog buttons show no pictures.
class TNoButtonGlyphsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    // A menu shows its icons at the size of the image list it uses.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize && widget) {
            const int pixels = widget->property(MenuIconPixelsProperty).toInt();
            if (pixels > 0)
                return pixels;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QRect primaryScreenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

bool isFloatingForm(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

// The hint with the first "(key)" of a function key, in any letter case, replaced.
QString replaceKeyInHint(const QString& hint, const QString& functionKey, const QKeySequence& shortcut)
{
    QString result = hint;
    const QString from = QStringLiteral("(%1)").arg(functionKey);
    const qsizetype at = result.indexOf(from, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, from.size(),
                       QStringLiteral("(%1)").arg(shortcut.toString(QKeySequence::NativeText)));
    return result;
}

} // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    InitAppResources();
    MainForm = this;
    setMainWindow(this);
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(MainFormMinimumSize);
    SetHelpContext(this, MainFormHelpContext);

    auto* client = new TAlignContainer(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    // The controls are laid out on a client area of the design size; the bars'
    // tops there give their order when they are shown again after parking.
    client->resize(DesignClientSize);
    CreateBoardControls(client);
    CreateStatusLine(client);
    CreateBoxBar(client);
    CreateCtrlPanel(client);
    InstallCtrlPanelPainter();
    CreateSpeedBar(client);
    CreateMenus();
    InstallBarDocking();
    CaptureTimer = new QTimer(this);
    CaptureTimer->setObjectName(QStringLiteral("CaptureTimer"));
    ConnectOpeningScreenCommands();

    connect(qobject_cast<QToolButton*>(Control(QStringLiteral("SpeedButton4"))), &QToolButton::clicked, this,
            &TMainForm::SpeedButton4Click);

    trace(QStringLiteral("create MainForm"));
    try {
        FormCreate();
    } catch (...) {
        // A window that failed to come up frees what it made and is not the main window.
        FormDestroy();
        ApplicationHooks() = {};
        setMainWindow(nullptr);
        MainForm = nullptr;
        throw;
    }
    created = true;
}

TMainForm::~TMainForm()
{
    // The tips window is hidden as the window's children go: it must not
    // reach back into a window half taken down.
    if (TipDlg)
        TipDlg->OnMoreTipsEnabled = nullptr;
    FormDestroy();
    ApplicationHooks() = {};
    setMainWindow(nullptr);
    MainForm = nullptr;
}

void TMainForm::trace(const QString& step)
{
    if (LifeCycleTrace)
        LifeCycleTrace(step);
}

void TMainForm::FormCreate()
{
    TApplicationHooks& hooks = ApplicationHooks();
    hooks.OnException = [this](const QString& message) { AppException(message); };
    hooks.OnDeactivate = [this] { AppDeactivate(); };
    hooks.OnActivate = [this] { AppActivate(); };
    InstallOwnedWindowRules(this);
    InputBlocked = false;
    RandSeed = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    setWindowTitle(Startup ? Startup->Title() : QString::fromUtf8(BuildInfo::Title));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyle(new TNoButtonGlyphsStyle);

    Action(QStringLiteral("AppAboutCmd"))->setText(QStringLiteral("About ") + windowTitle());
    ReplaceShortcutHints();

    SolvedStatus->resize(static_cast<int>(std::lrint(SolvedStatus->width() * SolvedStatusWidthFactor)),
                         SolvedStatus->height());
    SolvedStatus->setProperty(RightSpacingProperty, StatusPanelRightSpacingPixels);
    TimerStatus->setProperty(RightSpacingProperty, StatusPanelRightSpacingPixels);

    InstallSpeedOver(this);
    InstallUrlFailureMessage();
    Action(QStringLiteral("WebLink"))
        ->setText(QStringLiteral("Visit %1").arg(QString::fromUtf8(BuildInfo::WebHost)));
    hooks.OnHint = [this] { ShowHintProc(); };
    hooks.OnHelp = [this](int command, int data, bool& callHelp) {
        return ShowHelpProc(command, data, callHelp);
    };
    GameSounds = std::make_unique<TSounds>();
    trace(QStringLiteral("create GameSounds"));
    SoundMessageMustWait = [this] { return SoundWorkRunning(); };
    TuneList.clear();

    if (const auto grab = LoadCursorResource(QStringLiteral("handgrab")))
        SetScreenCursor(crHandGrab, *grab);
    DockMargin = SpeedBar->height();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PlayTickMs);
    ConnectBoardInput();
    Timer1->start();
    trace(QStringLiteral("create Timer1"));
    CreateSkin();
    CreateCtrlPanelObj();

    ConfigIni = std::make_unique<TIniFile>(UserDataFolder() + QStringLiteral("Config.ini"));
    OptionsStore.Read(*ConfigIni);
    PlaceWindow(StoredPlacement());

    PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
    PaintBox1->setAttribute(Qt::WA_NoSystemBackground);
    centralWidget()->setAttribute(Qt::WA_NoSystemBackground);

    CreateOnlineThreads(this);

    SplashForm = new TSplashForm(this);
    trace(QStringLiteral("create SplashForm"));
    SplashForm->show();
    SplashForm->repaint();
    QCoreApplication::processEvents();
}

void TMainForm::ReplaceShortcutHints()
{
    struct TKeyHint {
        const char* button;
        const char* functionKey;
        const char* menuItem;
    };
    static constexpr TKeyHint keyHints[] = {{"SpeedZoom", "F2", "Zoompicture"},
                                            {"SpeedPicture", "F3", "Picture"},
                                            {"SpeedLoupe", "F4", "Loupe"},
                                            {"SpeedGhost", "F5", "Ghostpicture"}};
    for (const TKeyHint& keyHint : keyHints) {
        QWidget* button = Control(QString::fromLatin1(keyHint.button));
        const QKeySequence shortcut = Action(QString::fromLatin1(keyHint.menuItem))->shortcut();
        SetHint(button,
                replaceKeyInHint(ControlHint(button), QString::fromLatin1(keyHint.functionKey), shortcut));
    }
}

TWindowPlacement TMainForm::DefaultPlacement()
{
    const QRect screen = primaryScreenGeometry();
    TWindowPlacement placement;
    placement.Left = -1;
    placement.Top = screen.height() * DefaultWindowMarginPercent / 100;
    placement.Width = screen.width() * DefaultWindowSizePercent / 100;
    placement.Height = screen.height() * DefaultWindowSizePercent / 100;
    placement.State = WindowStateMaximized;
    return placement;
}

void TMainForm::PlaceWindow(const TWindowPlacement& placement)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = primaryScreenGeometry();
    const int defaultLeft = screenRect.width() * DefaultWindowMarginPercent / 100;
    const bool centred = placement.Left == -1;
    NormalBounds =
        Bounds(centred ? defaultLeft : placement.Left, placement.Top, placement.Width, placement.Height);
    // A maximised or full-screen window starts at about its final size, so
    // the board has it when the window is first shown; restoring the window
    // gives it NormalBounds (FormWindowStateChange).
    switch (placement.State) {
    case WindowStateMaximized:
        setGeometry(screen ? screen->availableGeometry() : screenRect);
        setWindowState(Qt::WindowMaximized);
        break;
    case WindowStateFullScreen:
        setGeometry(screenRect);
        setWindowState(Qt::WindowFullScreen);
        break;
    default:
        // Normal; a stored minimised state is never applied.
        setWindowState(Qt::WindowNoState);
        if (centred) {
            // Without a stored position the window goes to the middle of the screen.
            setGeometry(screenRect.left() + (screenRect.width() - placement.Width) / 2,
                        screenRect.top() + (screenRect.height() - placement.Height) / 2, placement.Width,
                        placement.Height);
        } else {
            setGeometry(NormalBounds.toQRect());
        }
        break;
    }
}

void TMainForm::FormShow()
{
    // Its work is done once: changing the window's flags (stay on top, full
    // screen) hides and shows the window again, which must not make a new board.
    if (Busy || shownOnce)
        return;
    shownOnce = true;
    // Every part of the window has connected its commands by now.
    SettleMenuCommands();
    LensPanel->show();
    LensPanel->hide();
    ReadConfig();
    LoadSkinFromSettings();
    JigConfig.Capture();
    trace(QStringLiteral("capture JigConfig"));
    JigsawObj = std::make_unique<TJigsaw>();
    TrayOptionsFromStore(JigsawObj->TrayOptions);
    UpdateBoardBackground();
    // From here the board object paints the whole paint box.
    PaintBox1->Color = QColor();
    PaintBox1->OnPaint = [this](TPaintBox*, QPainter& canvas) { PaintBox1Paint(canvas); };
    BoardReady = true;
    trace(QStringLiteral("create JigsawObj"));
    InitMusic();
    InitSound();
    Templates.Load();
    trace(QStringLiteral("load Templates"));
    FormResize();
    OpenLibrary();
    CaptionDifficultyItems();
    ParkControl(LensPanel);

    const QString message = CommandLineMessage(QCoreApplication::arguments());
    if (!message.isEmpty())
        ShowMessage(message);
    if (!ConfigIni->KeptAsideAs().isEmpty())
        ShowMessage(SettingsResetMessage(ConfigIni->KeptAsideAs()));

    if (InstallPending)
        InstallAtNextTick = true;
    StartOnlineThreads();
}

void TMainForm::CaptionDifficultyItems()
{
    struct TDifficultyItem {
        const char* item;
        const char* level;
        int pieces;
    };
    // The piece counts of the Easy, Medium and Hard play options.
    static constexpr TDifficultyItem items[] = {{"DifficultyEasyItem", "Easy", 35},
                                                {"DifficultyMediumItem", "Medium", 100},
                                                {"DifficultyHardItem", "Hard", 250}};
    for (const TDifficultyItem& d : items)
        Action(QString::fromLatin1(d.item))
            ->setText(QStringLiteral("%1 (%2 %3)")
                          .arg(QString::fromLatin1(d.level))
                          .arg(d.pieces)
                          .arg(QStringLiteral("pieces")));
}

QString TMainForm::CommandLineMessage(const QStringList& arguments)
{
    // The program path and arguments 1 to 3 fill the four fields; with exactly
    // two arguments the third is always empty.
    constexpr qsizetype ProgramAndTwoArguments = 3;
    if (arguments.size() != ProgramAndTwoArguments || arguments[1].isEmpty() ||
        arguments[1] == QLatin1String("-d"))
        return {};
    return QStringLiteral("%1 %2 %3 %4 Opening a jigsaw from a command prompt or a folder is unimplemented. "
                          "Please ask %5 to add this feature to the game.")
        .arg(arguments[0], arguments[1], arguments[2], QString(),
             QString::fromUtf8(BuildInfo::SupportAddress));
}

QString TMainForm::SettingsResetMessage(const QString& keptAs)
{
    return QStringLiteral("The settings file was too large to read, so the settings have been reset. "
                          "The old file was kept as \"%1\".")
        .arg(QFileInfo(keptAs).fileName());
}

void TMainForm::FormCloseQuery(bool& canClose)
{
    if (EndingWithoutQuestions()) {
        // The game ends whatever the save gives: closing does not try again.
        if (!SaveGameWithoutAsking())
            JigsawObj->Modified = false;
        canClose = true;
        return;
    }
    canClose = MayCloseWithoutSaving();
}

bool TMainForm::SaveGameWithoutAsking()
{
    if (!JigFolders || !JigsawObj || !JigsawObj->IsPlaying())
        return true;
    const TJigResult saved = JigFolders->SaveCurrentGame();
    pendingSaveFailure.clear();
    if (!saved)
        qWarning("%s", qUtf8Printable(saved.message()));
    return bool(saved);
}

void TMainForm::SaveForSessionEnd()
{
    SaveGameWithoutAsking();
    StoreOnlineSettings();
    if (!WriteConfig() && ConfigIni)
        qWarning("%s", qUtf8Printable(ConfigIni->LastError()));
}

void TMainForm::FormClose()
{
    StopOnlineThreads();
    Timer1->stop();
    trace(QStringLiteral("stop Timer1"));
    BoardReady = false;
    try {
        CloseLibrary();
        writeClosingSettings();
    } catch (...) {
        // Nothing written at closing may keep the window open.
    }
}

void TMainForm::writeClosingSettings()
{
    StoreOnlineSettings();
    WriteConfig();
    if (isChecked(QStringLiteral("Music"))) {
        StopMusic();
        WriteTextLines(TunesPath, TuneList);
    }
    if (GameSounds && !SoundsPath.isEmpty())
        GameSounds->SaveToFile(SoundsPath);
}

void TMainForm::SaveWithoutDisplay()
{
    // The online threads are left running: waiting for them runs the event loop.
    BoardReady = false;
    try {
        SaveGameWithoutAsking();
        // What freeing the library writes at closing.
        if (JigFolders) {
            StoreCtrlPanelSettings();
            JigFolders->SaveLayout();
        }
        writeClosingSettings();
    } catch (...) {
        // The process ends next whatever was written.
    }
}

void TMainForm::FormDestroy()
{
    if (destroyed)
        return;
    destroyed = true;
    // Freeing may still let events through (the online threads are joined
    // while events are processed): no handler may reach the freed board.
    BoardReady = false;
    FreeLibrary();
    JigsawObj.reset();
    trace(QStringLiteral("free JigsawObj"));
    ConfigIni.reset();
    SoundMessageMustWait = {};
    GameSounds.reset();
    trace(QStringLiteral("free GameSounds"));
    TuneList.clear();
    DisconnectBoardInput();
    delete Timer1;
    Timer1 = nullptr;
    trace(QStringLiteral("free Timer1"));
    FreeOnlineThreads();
    Startup.reset();
    trace(QStringLiteral("free Startup"));
    FreeCtrlPanelObj();
    FreeSkin();
}

void TMainForm::FormResize()
{
    if (Busy)
        return;
    if (BoardReady)
        JigsawObj->SetBoardSize(PaintBox1->width(), PaintBox1->height());
    if (BoardReady && LensPanel->isVisible()) {
        PlaceLens(TRect::fromQRect(LensPanel->geometry()));
        PaintBox3->update();
    }
    if (BoardReady && CtrlPanel->isVisible())
        CtrlPanel->update();
    if (windowState() == Qt::WindowNoState)
        NormalBounds = TRect::fromQRect(geometry());
}

void TMainForm::PaintBox1Paint(QPainter& canvas)
{
    // A switch between light and dark appearance reloads the skin.
    CheckAppearance();
    if (!BoardReady)
        return;
    // Progress shown while pieces are made repaints the whole window; the
    // board keeps what it shows until they are made, then draws again.
    if (JigsawObj->MakingPieces()) {
        PaintBox1->update();
        return;
    }
    // The bars that come and go with the mode change the board's size without resizing the window.
    if (BoardBitmap->Width != PaintBox1->width() || BoardBitmap->Height != PaintBox1->height())
        JigsawObj->SetBoardSize(PaintBox1->width(), PaintBox1->height());
    // In play each rectangle of the region alone: a drag frame's old and new
    // places do not bring the board between them along.
    if (JigsawObj->IsCreating()) {
        JigsawObj->Paint(canvas, TRect::fromQRect(PaintBox1->PaintRect));
    } else {
        for (const QRect& r : PaintBox1->PaintRegion)
            JigsawObj->Paint(canvas, TRect::fromQRect(r));
    }
    deskPainted = true;
}

void TMainForm::FormWindowStateChange()
{
    if (JigsawObj) {
        if (isMinimized())
            HideFloatingForms();
        else
            RestoreFloatingForms();
    }
    if (windowState() == Qt::WindowNoState)
        setGeometry(NormalBounds.toQRect());
}

void TMainForm::KeepFormOnScreen(QWidget* form)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    TRect desk = TRect::fromQRect(QRect(QPoint(0, 0), primaryScreenGeometry().size()));
    for (const QScreen* screen : screens)
        desk = UnionRect(desk, TRect::fromQRect(screen->availableGeometry()));
    const TRect bounds = TRect::fromQRect(form->geometry());
    const TRect inner = Rect(bounds.Left + OnScreenMarginPixels, bounds.Top + OnScreenMarginPixels,
                             bounds.Right - OnScreenMarginPixels, bounds.Bottom - OnScreenMarginPixels);
    if (!IntersectRect(inner, desk).isEmpty())
        return;

    const QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 nearestDistance = -1;
    for (QScreen* screen : screens) {
        const QPoint d = screen->availableGeometry().center() - form->geometry().center();
        const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (nearestDistance < 0 || distance < nearestDistance) {
            nearestDistance = distance;
            nearest = screen;
        }
    }
    if (!nearest)
        return;
    const QRect area = nearest->availableGeometry();
    const int x = std::max(area.left(), std::min(bounds.Left, area.left() + area.width() - bounds.width()));
    const int y = std::max(area.top(), std::min(bounds.Top, area.top() + area.height() - bounds.height()));
    form->move(x, y);
}

void TMainForm::InitMusic()
{
    QAction* music = Action(QStringLiteral("Music"));
    if (!soundDeviceFound()) {
        setChecked(QStringLiteral("Music"), false);
        setEnabled(QStringLiteral("Music"), false);
        setEnabled(QStringLiteral("SpeedMusic"), false);
        setChecked(QStringLiteral("SpeedMusic"), false);
    }
    TunesPath = UserDataFolder() + QStringLiteral("Tunes.ini");
    if (!QFile::exists(TunesPath)) {
        const QDir current = QDir::current();
        for (const QString& name : current.entryList({QStringLiteral("*.mid")}, QDir::Files, QDir::Unsorted))
            TuneList << current.absoluteFilePath(name);
    } else if (isEnabled(QStringLiteral("Music"))) {
        TuneList = ReadTuneList(TunesPath);
    }
    setChecked(QStringLiteral("SpeedMusic"), music->isChecked());
}

QStringList TMainForm::ReadTuneList(const QString& path)
{
    // Read no further than a settings file: a file of one endless line
    // would otherwise be read whole. A line longer than a path is no tune.
    constexpr qsizetype maxTuneLineChars = 4096;
    QFile file(path);
    if (!IsRegularFile(path) || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList tunes;
    for (QString line : QString::fromUtf8(file.read(TIniFile::MaxIniFileBytes)).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (tunes.size() >= MaxTuneListLines)
            break;
        if (line.size() <= maxTuneLineChars)
            tunes << line;
    }
    if (!tunes.isEmpty() && tunes.back().isEmpty())
        tunes.removeLast(); // the end of the last line
    return tunes;
}

void TMainForm::InitSound()
{
    if (!soundDeviceFound()) {
        if (isChecked(QStringLiteral("Sound")))
            ShowMessage(QString::fromLatin1(NoSoundDeviceMessage));
        setChecked(QStringLiteral("Sound"), false);
        setChecked(QStringLiteral("SpeedSound"), false);
        JigsawObj->SetSound(false);
    }
    SoundsPath = UserDataFolder() + QStringLiteral("Sounds.ini");
    GameSounds->LoadFromFile(SoundsPath);
}

bool TMainForm::soundDeviceFound() const
{
    return GameSounds && GameSounds->DeviceOK;
}

bool TMainForm::SoundWorkRunning() const
{
    // A drag, an animation or the play tick (with its dialogs) is under way;
    // a held selection or a pointer resting on an edge is no work.
    if (inPlayTick)
        return true;
    if (!JigsawObj)
        return false;
    const TDragState state = JigsawObj->DragState;
    return JigsawObj->Busy || (state != dsIdle && state != dsHolding && state != dsOverEdge);
}

// The game plays no music, so there is none to stop.
void TMainForm::StopMusic() {}

void TMainForm::SpeedButton4Click()
{
    Busy = true;
    try {
        ApplyFullScreen(!windowFlags().testFlag(Qt::FramelessWindowHint));
    } catch (...) {
        Busy = false;
        throw;
    }
    Busy = false;
}

void TMainForm::UpdateGhostButtons(int level)
{
    constexpr int minGhostLevel = 1;
    constexpr int maxGhostLevel = 10;
    const int clamped = std::clamp(level, minGhostLevel, maxGhostLevel);
    const bool ghostOn = isEnabled(QStringLiteral("SpeedGhost"));
    setEnabled(QStringLiteral("SpeedGhostOff"), ghostOn && clamped > minGhostLevel);
    setEnabled(QStringLiteral("SpeedGhostOn"), ghostOn && clamped < maxGhostLevel);
}

void TMainForm::ApplyFullScreen(bool on)
{
    if (on) {
        stateBeforeFullScreen = windowState();
        setWindowFlag(Qt::FramelessWindowHint, true);
        setWindowState(Qt::WindowFullScreen);
    } else {
        setWindowState(stateBeforeFullScreen);
        setWindowFlag(Qt::FramelessWindowHint, false);
    }
    show();
}

void TMainForm::FileExit()
{
    close();
}

void TMainForm::AppException(const QString& message)
{
    const QString text =
        QStringLiteral("%1\n\nPress OK to ignore this.\nPress Abort to close the game.").arg(message);
    if (MessageDlg(text, QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Abort) == QMessageBox::Abort)
        close();
}

void TMainForm::AppDeactivate()
{
    const QWidgetList forms = QApplication::topLevelWidgets();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        QWidget* form = *it;
        if (isFloatingForm(form) && form->isVisible() &&
            form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && ControlTag(form) == 0) {
            SetControlTag(form, HiddenByDeactivationTag);
            RememberPlace(*form);
            form->hide();
        }
    }
}

void TMainForm::AppActivate()
{
    // Windows that stay on top, shown again now, would cover the question or
    // dialog the player is answering: they come back once it has closed.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowHandle()) {
        connect(
            modal->windowHandle(), &QWindow::visibleChanged, this,
            [this](bool visible) {
                if (!visible && QGuiApplication::applicationState() == Qt::ApplicationActive)
                    AppActivate();
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        return;
    }
    const QWidgetList forms = QApplication::topLevelWidgets();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
        QWidget* form = *it;
        if (isFloatingForm(form) && ControlTag(form) == HiddenByDeactivationTag) {
            SetControlTag(form, 0);
            BackInPlace(*form);
            form->show();
            form->update();
        }
    }
}

void TMainForm::ShowHintProc()
{
    // The timer panel's hint follows the time limit and "Show seconds".
    if (JigsawObj)
        JigsawObj->UpdateTimerHint();
    StatusLine->SetCaption(ApplicationHooks().Hint);
}

bool TMainForm::ShowHelpProc(int, int data, bool& callHelp)
{
    callHelp = false;
    if (!HintRunning)
        ShowHelpTopic(data);
    return false;
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QCoreApplication::quit();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (created)
        FormResize();
}

void TMainForm::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (created && !Busy && windowState() == Qt::WindowNoState)
        NormalBounds = TRect::fromQRect(geometry());
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        shownState = windowState();
    if (event->type() == QEvent::WindowStateChange && created)
        FormWindowStateChange();
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        CheckAppearance();
}
