#pragma once

#include "app/widgets/Controls.h"
#include "core/Geometry.h"
#include "core/MainWindowLink.h"
#include "engine/JigResult.h"
#include "engine/Move.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTimer;
class TIniFile;
class TMyPanel;
class TNewFolderDlg;
struct TJigHeader;

// Where the main window goes at start: Left -1 (absent) centres it; State 0
// normal, 1 minimised (never applied: the window stays normal), 2 maximised,
// 3 full screen.
struct TWindowPlacement {
    int Left = -1;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int State = 0;
};

// The main window: the board with its bars, status line, control panel and
// menus around it. It creates the long-lived objects of the game when it is
// created and shown, and saves and frees them when it closes. Every control
// carries its name as objectName, and the core and the engine reach the
// controls by those names through MainWindowLink.
//
// Check items and radio items of the menus check themselves when chosen
// (their handler sees the new state); radio items of one group uncheck the
// others.
class TMainForm;
// The dialogs made at start-up after the main window, in their order; the
// main window owns them.
void CreateStartupForms(TMainForm* mainForm);

class TMainForm : public QMainWindow, public MainWindowLink {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- Components, in the order of creation (which is the order of alignment).
    TPaintBox* PaintBox1 = nullptr;
    QLabel* AlarmImg = nullptr;
    QLabel* AlarmRingImg = nullptr;
    QLabel* BoxEmptyImg = nullptr;
    QLabel* BoxFullImg = nullptr;
    QLabel* CheckImg = nullptr;
    QLabel* CrossImg = nullptr;
    TMyPanel* LensPanel = nullptr;
    TPaintBox* PaintBox3 = nullptr;
    TPanel* StatusLine = nullptr;
    QProgressBar* ProgBar = nullptr;
    TPanel* SolvedStatus = nullptr;
    TPanel* TimerStatus = nullptr;
    TPanel* AlarmPanel = nullptr;
    TPaintBox* TimPaintBox = nullptr;
    TPanel* BoxBar = nullptr;
    TMyPanel* CtrlPanel = nullptr;
    TPaintBox* PaintBox2 = nullptr;
    TPanel* SpeedBar = nullptr;
    QMenuBar* MainMenu = nullptr;
    QTimer* CaptureTimer = nullptr;

    // --- State of the window that other parts of the game read and write.
    QTimer* Timer1 = nullptr; // the play tick
    int DockMargin = 0;       // the tool bar's height when the window was created
    TRect NormalBounds;       // the window's bounds in the normal state
    bool BoardReady = false;  // the board object exists and may be used
    bool Busy = false;        // a full-screen switch or a capture is changing the window
    bool AltRight = false;
    bool DeveloperMode = false;
    bool DemoRunning = false;
    bool InstallPending = false;
    bool InstallAtNextTick = false;
    bool InputBlocked = false;
    bool ChooseWanted = false;
    QString OpenJigsawPath;
    bool Resumed = false;
    Qt::WindowStates CaptureWindowState = Qt::WindowNoState;
    int CaptureStep = 0;
    QString SoundsPath;
    QString TunesPath;
    QStringList TuneList;
    bool HintRunning = false;
    Qt::KeyboardModifiers LastShift;
    int GhostLevel = 0;
    int LoupeRatio = 0;
    QString CreatorName;
    bool UseRecycleBin = false;
    bool SuppressTrails = false;
    bool NewUpgrade = false;

    // --- Settings file "Config.ini" (MainSettings.cpp), open from creation to destruction.
    std::unique_ptr<TIniFile> ConfigIni;
    // Settings into menus, bars, fields and the settings snapshot; once, at first show.
    void ReadConfig();
    // Everything back into the file (at closing and on returning to the
    // opening screen); false when the file could not be written.
    bool WriteConfig();
    // The window placement stored in the settings.
    static TWindowPlacement StoredPlacement();
    // The recent-files list: a jigsaw opened goes to the top, a deleted one is taken out.
    void AddToMru(const QString& path, const QString& title);
    void RemoveFromMru(const QString& path);
    // A non-empty folder shows "Look in " + folder; an empty one hides the item.
    void SetPicFolderItem(QAction* item, const QString& folder);

    // --- Components by name.
    QObject* Component(const QString& name) const;
    QAction* Action(const QString& name) const; // a menu item (a submenu gives its own item)
    QMenu* Menu(const QString& name) const;     // a menu, submenu or pop-up menu
    QWidget* Control(const QString& name) const;

    // --- Life cycle.
    void FormCreate();
    void FormShow();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    // The session is ending: the game in play and the settings are saved,
    // asking nothing (a failure goes to the log); play goes on.
    void SaveForSessionEnd();
    // The display has gone and the process ends next: the game in play and
    // the settings are saved as closing saves them, touching no window and
    // waiting for no other thread that needs the event loop. Runs on a
    // thread without an event loop, the main thread waiting (TSystemEnd).
    void SaveWithoutDisplay();
    // The game in play saved where nobody can be asked; false, logged, when
    // it could not be written.
    bool SaveGameWithoutAsking();
    // The library made at the first showing and freed at closing (MainLibrary.cpp).
    void OpenLibrary();
    void CloseLibrary();
    void FormDestroy();
    void FormResize();
    // The board control's paint handler.
    void PaintBox1Paint(QPainter& canvas);
    void FormWindowStateChange();
    // Minimising saves the game in play and puts away the floating windows
    // that show; restoring shows those again where they were (MainFloating.cpp).
    void HideFloatingForms();
    void RestoreFloatingForms();
    // The skin (MainSkin.cpp): made at creation, freed with the window; the
    // bars take its colours; an appearance change reloads it.
    void CreateSkin();
    void FreeSkin();
    void ApplySkin();
    // After reading the settings: the skin files and switches they name.
    void LoadSkinFromSettings();
    // The board background's texture, watermark and switches from the skin
    // and the settings; at the board's making and at every skin reload.
    void UpdateBoardBackground();
    void CheckAppearance();
    void KeepFormOnScreen(QWidget* form);
    // The placement of a first start: 90 % of the screen, 5 % from its left
    // and top, centred, maximised.
    static TWindowPlacement DefaultPlacement();
    void PlaceWindow(const TWindowPlacement& placement);
    // The Easy, Medium and Hard items of the Choose menu name their piece counts.
    void CaptionDifficultyItems();
    void InitMusic();
    // Without a sound device, Sound is switched off (saying so when it was on).
    void InitSound();
    bool soundDeviceFound() const;
    // A sound's message waits while this holds: a drag, an animation or the play tick.
    bool SoundWorkRunning() const;
    void StopMusic();
    void SpeedButton4Click();
    // Enables the ghost-strength buttons for a level: each only while the
    // ghost button is enabled and the level can still move its way.
    void UpdateGhostButtons(int level);
    void FileExit();

    // --- Menu commands (MainMenus.cpp). At the first showing (every part of
    // the window has connected its commands by then), an item or button whose
    // command nobody has connected stays disabled, with its reason as the
    // status tip, until one is.
    void SettleMenuCommands();
    // Why a menu item stays disabled in the menu table (empty: it has a command).
    static QString MenuItemReason(const QString& name);
    // Every item, separator and submenu of the menu table, in order.
    static QStringList MenuItemNames();
    // Menu icons: the big (24 x 24) or small (16 x 16) image list for the
    // main menu, and for the board's four pop-up menus.
    void SetBigMenuIcons(bool big);
    void SetBigPopupIcons(bool big);

    // --- Docking the tool bar and tray bar onto a side of the board (MainDocking.cpp).
    // The side (TAlign 1 top, 2 bottom, 3 left, 4 right; 0 none) under a
    // point of the board control.
    int DockSideAt(int x, int y) const;
    // A bar dragged over the board may drop where a side is under the point.
    bool PaintBox1DragOver(const QWidget* source, int x, int y) const;
    void PaintBox1DragDrop(QWidget* source, int x, int y);
    // Stands a bar's buttons in a column (left, right) or a row (top, bottom).
    void ArrangeBarButtons(QWidget* bar, TAlign side);
    // Starts a bar's drag by the mouse (MainDocking.cpp); at creation.
    void InstallBarDocking();

    // --- Making a jigsaw from a picture (MainCreate.cpp).
    // Create mode with the picture file (none: the picture in hand) and a
    // proposed title; the Make-a-Jigsaw window beside the board.
    void CreateJigsaw(const QString& file, const QString& title);
    void NewBtnClick();
    void CreateImportItemClick();
    void CreateWallpaperClick();
    void CreateCaptureItemClick();
    void CaptureTimerTimer();
    // From create mode back to the opening screen.
    void BackBtnClick();
    // The library takes in a jigsaw just written: its saved game goes, the
    // file joins the recent files and the player may open it at once.
    void UpdateLibraryAfterSave(const QString& path, bool replaced);

    // --- The opening screen's commands (MainOpening.cpp, MainFolders.cpp,
    // MainCtrlPanel.cpp). Each acts on the library's current jigsaw or folder.
    void ConnectOpeningScreenCommands();
    // The control panel object, made at creation and freed with the window.
    void CreateCtrlPanelObj();
    void FreeCtrlPanelObj();
    // The panel's open state and the two zoom controls from and into the settings store.
    void ReadCtrlPanelSettings();
    void StoreCtrlPanelSettings();
    void MoreBtnClick();
    void PlayBtnClick();
    // Plays the library's current jigsaw, or resumes its saved game; keep
    // plays it with its own settings, not the Choose menu's.
    void OpenSelected(bool keep);
    // Opens a jigsaw (".jsm", a new game) or a saved game (".jss") to play;
    // false, with the opening screen back, when it could not be opened.
    bool OpenJigsaw(const QString& path, int32_t count, int32_t scale, int32_t style, int32_t fun);
    // Why a jigsaw cannot be opened at a custom size of its original image
    // (larger than the game holds); empty when it can.
    QString OriginalScaleRefusal(const TJigHeader& header, int32_t pieces, int32_t scale) const;
    // "title - product title".
    QString FormatTitle(const QString& title) const;
    void DeleteJigsawClick();
    void StartoverClick();
    void OpenItemClick();
    void BackToOpening();
    // The recent-files item with this number (1..8).
    void MRU1Click(int number);
    // The opening screen's side of going back: play or create mode are left.
    // False, with the player still in play, when the game could not be saved.
    bool ReturnToOpeningScreen();
    // Saves the game in play before a command leaves it; false (reported)
    // when it could not be written, and the command then stops.
    bool SaveGameBeforeLeaving();
    // At closing, a game that could not be saved asks whether to quit anyway.
    bool MayCloseWithoutSaving();
    // The end of a save written while play goes on: a failure is shown once
    // the game is between commands (no save waited for, nothing held, no
    // other box of the tick open); a save of the game made meanwhile reports
    // for both.
    void ReportBackgroundSave(const TJigResult& result);
    void ShowPendingSaveFailure();
    // The demonstration: the jigsaws of the current folder are played and
    // solve themselves under the solve gauge, round after round, until the
    // player stops the auto-solve; then the opening screen comes back.
    void DemoClick();
    // "Import jigsaws...": the import dialog, on the opening screen only (MainImport.cpp).
    void ImportClick();
    // "Reinstall jigsaws...": the supplied jigsaws installed again, on the
    // opening screen only; and the installer itself (MainInstall.cpp).
    void ReinstallClick();
    void RunInstaller();
    // Off in the window tests that do not install the supplied jigsaws at the first tick.
    static inline bool InstallOnFirstTick = true;
    void OpenFolderClick();
    void RenameFolderClick();
    void DeleteFolderClick();
    void NewFolderClick();
    void TidyScreenClick(const QObject* sender);
    void NodeSizerChange();
    void FolderSizerChange();
    // The Choose pop-up menu: its button, the check marks from the submenus'
    // Tags before it opens, and a choice stored in its submenu's Tag.
    void PrefBtnClick();
    void PopupPrefPopup();
    void PrefItemClick(QAction* item);
    void ConnectChooseMenu();
    // The chooser window's and the custom size's place and values from and
    // into the settings store (MainChoose.cpp).
    void ReadChooseSettings();
    void StoreChooseSettings();
    // The "Custom..." picture size in percent, of the playing area or of the
    // original image; the board takes the reference with it.
    int32_t CustomScale();
    // The piece-size dialog on the jigsaw in play (MainPieceSize.cpp).
    void PieceSizeClick();
    void ConnectPieceSizeItems();
    // Where the folder pop-up menu was opened, in board coordinates; the
    // folder commands act on the folder there.
    QPoint FolderPopupPoint;
    // Runs the folder-name dialog modally; tests answer in place of the player.
    static inline std::function<int(TNewFolderDlg& dialog)> RunFolderDialog;
    // --- Play commands (MainPlayCommands.cpp).
    // Connects the board's arranging, turning and switch items; at creation.
    void ConnectPlayCommandItems();
    // The board takes play commands: in play, nothing animating, no board dialog open.
    bool PlayCommandAllowed() const;
    // Asks the rotation question a resumed game left pending, once the board is whole.
    void SettleRotationQuestion();

    // --- The dialogs of play and help (MainDialogs.cpp).
    // Connects their menu items; at creation.
    void ConnectGameDialogs();
    void TimelimitClick();
    // "Preferences": the preferences dialog, modally (MainPreferences.cpp).
    void AdvOptionsClick();
    void MoreTipsClick();
    void HelpQuickItemClick();
    void HelpAbout();
    void HelpAboutJigItemClick();
    void PicItemAddClick();
    void EditJigsawClick();
    // The title, creator and description of the library's current jigsaw
    // and its saved game; the jigsaw in play takes them too.
    void EditDetails();
    // A jigsaw just opened: the tips window when the player wants tips.
    void ShowTipsForOpenedJigsaw();
    // The modal dialogs of the play tick, by class name.
    void RunPlayDialog(const QString& name);

    // --- Application hooks.
    void AppException(const QString& message);
    void AppDeactivate();
    void AppActivate();
    void ShowHintProc();
    bool ShowHelpProc(int command, int data, bool& callHelp);

    // The text of the command-line message for these arguments (the program
    // path first); empty when there is nothing to say.
    static QString CommandLineMessage(const QStringList& arguments);
    // The tune list "Tunes.ini": one file name a line, read up to the
    // settings files' cap.
    static QStringList ReadTuneList(const QString& path);
    // Told once, at the start after a settings file too large to read was kept aside.
    static QString SettingsResetMessage(const QString& keptAs);

    // Sees each step of the start-up and shutdown ("create JigsawObj", ...);
    // tests record the order with it.
    static inline std::function<void(const QString& step)> LifeCycleTrace;

    // --- MainWindowLink (its calls by name stand beside the window's own).
    using QMainWindow::isEnabled;
    using QMainWindow::isVisible;
    using QMainWindow::setEnabled;
    using QMainWindow::setVisible;
    void setEnabled(const QString& name, bool on) override;
    void setVisible(const QString& name, bool on) override;
    void setChecked(const QString& name, bool on) override;
    bool isEnabled(const QString& name) const override;
    bool isVisible(const QString& name) const override;
    bool isChecked(const QString& name) const override;
    int tag(const QString& name) const override;
    void setTag(const QString& name, int tag) override;
    QSize controlSize(const QString& name) const override;
    void setControlSize(const QString& name, const QSize& size) override;
    void parkControl(const QString& name) override;
    void unparkControl(const QString& name) override;
    void setStatusText(const QString& text) override;
    void repaintStatus() override;
    void setProgressVisible(bool on) override;
    void setProgressPosition(int percent) override;
    void invalidateRect(const QString& name, const QRect& rect) override;
    void updateBoardNow() override;
    void invalidateLensView(const QRect& r) override;
    void processMessages() override;
    void updateGhostButtons() override { UpdateGhostButtons(GhostLevel); }
    int ghostLevel() const override { return GhostLevel; }
    void showMessage(const QString& text) override;
    bool developerMode() const override { return DeveloperMode; }
    // Tray bar and control geometry (MainBars.cpp).
    QRect controlBounds(const QString& name) const override;
    void setControlBounds(const QString& name, const QRect& bounds) override;
    QRect controlRectOnBoard(const QString& name) const override;
    void setHint(const QString& name, const QString& hint) override;
    void setGlyph(const QString& name, const QString& imageName) override;
    void createTrayButton(int trayNo) override;
    void freeTrayButton(int trayNo) override;
    // The library's folder buttons (MainLibrary.cpp).
    void createFolderButton(const QString& name, const QString& caption, int groupIndex) override;
    void freeFolderButton(const QString& name) override;
    void setCaption(const QString& name, const QString& caption) override;
    void setPosition(const QString& name, int position) override;
    void popupMenu(const QString& name, const QPoint& boardPoint) override;

    // --- Board input, the play tick and the magnifier lens (MainBoardInput.cpp).
    // Connects the play tick and the board's, lens's and bars' input; at creation.
    void ConnectBoardInput();
    void DisconnectBoardInput();
    // The board's mouse as plain values: the shift state holds the keys and
    // buttons held after the event (ss... bits), time is the event's time in
    // milliseconds. Each hands the event to the board object and then shows
    // the pointer the board asks for.
    void PaintBox1MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time);
    void PaintBox1MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time);
    // Acts at the current mouse position, not the event's (x, y).
    void PaintBox1MouseMove(TShiftState shift, int x, int y);
    void PaintBox1MouseWheel(TShiftState shift, int wheelDelta, QPoint mousePos, uint32_t time,
                             bool& handled);
    // The screen cursor goes back to the arrow unless pieces are grabbed.
    void FormMouseMove();
    // key 0 afterwards: the key is swallowed.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void FormKeyUp(int& key, Qt::KeyboardModifiers shift);
    void Timer1Timer();
    // The lens: hit tests in board (fromBoard) or lens coordinates, the
    // mapping of a point seen through the glass, and its placement.
    bool LensHitTest(int x, int y, bool fromBoard) const;
    bool LensFrameHitTest(int x, int y, bool fromBoard) const;
    void LensToBoard(int& x, int& y, bool fromBoard) const;
    void PlaceLens(const TRect& r);
    void LensPanelMouseDown(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time);
    void LensPanelMouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time);
    void LensPanelMouseMove(TShiftState shift, int x, int y);
    // The control panel's mouse (MainCtrlPanel.cpp): a press on its frame
    // drags it over the board; its list scrolls the description.
    void CtrlPanelMouseDown(Qt::MouseButton button, int x, int y);
    void CtrlPanelMouseMove(TShiftState shift, int x, int y);
    void CtrlPanelMouseUp(Qt::MouseButton button, TShiftState shift, int x, int y, uint32_t time);
    void PaintBox2MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y);
    void PaintBox2MouseUp(Qt::MouseButton button, int x, int y);
    void PaintBox2MouseWheel(TShiftState shift, int wheelDelta, bool& handled);
    // The information panel (frame, buttons, heading, description) drawn
    // into a raster of the panel's size, hot as the frame's state.
    void PaintInfoPanel(TMyBitmap& target, int hot);
    // Help and web pages the desktop cannot open are named in a message.
    static void InstallUrlFailureMessage();
    void PaintBox3MouseWheel(TShiftState shift, int wheelDelta, QPoint mousePos, uint32_t time,
                             bool& handled);
    void LensPanelPaint(QPainter& canvas, const QRect& clip);
    // The alarm clock beside the timer text while a time limit is on.
    void TimPaintBoxPaint(QPainter& canvas);
    // Sees every call the window makes on the board object for input, and
    // the sounds and dialogs of play; tests record them with it.
    static inline std::function<void(const QString& call)> BoardInputTrace;

    // --- Hints, cheats and the auto-solve (MainCheats.cpp).
    // Flashes a hint unless one is flashing already.
    void Hint1Click();
    // Shows the solve gauge, lets the board solve itself at its speed and
    // closes the gauge when it stops.
    void SolveClick();
    // Runs a command that frees pieces, trays or cheat requests at once when
    // no animation of the board runs, else as soon as the running one ends.
    void WhenBoardFree(std::function<void()> command);
    // For commands that leave or replace the game in play: false when the
    // board is free; otherwise stops an auto-solve, runs the command once the
    // animation has ended and returns true.
    bool LeaveAfterAnimation(std::function<void()> command);
    // The solve gauge's place and speed from and into the settings store.
    void ReadSolveSettings();
    void StoreSolveSettings();

    // --- The picture, loupe and zoom windows (MainPictureWindows.cpp).
    // The preferences choose the loupe window over the lens.
    bool MagWindowChosen() const;
    // The picture window or the loupe window is the active window.
    bool PictureWindowActive() const;
    // Their places and sizes from and into the settings store, and the loupe's caption.
    void ReadPictureWindowSettings();
    void StorePictureWindowSettings();
    // A jigsaw opened for play shows the picture window and the loupe (window
    // or lens) its View items ask for, then the main window takes the focus.
    void ShowPictureWindowsForPlay();
    // Hidden with the main window minimised or the opening screen, and back
    // as the game's state asks.
    void HidePictureWindows();
    void RestorePictureWindows();
    // The zoom window shown modally and freed; refused while one is open. A
    // picture that could not be shown is reported once the window has gone.
    void ShowZoomForm();

    void showTimerCaption(const QString& text, bool alarmOn) override;
    void playSoundEvent(int event, bool interrupt) override;
    void showPlayDialog(const QString& name) override;
    bool playClockRunning() const override;
    bool demoRunning() const override { return DemoRunning; }
    QString openJigsawPath() const override { return OpenJigsawPath; }
    bool altRight() const override { return AltRight; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What closing writes besides the game: the settings, the tune list and the sounds.
    void writeClosingSettings();
    // Layout of the window, in MainBars.cpp and MainMenus.cpp.
    void CreateBoardControls(QWidget* client);
    void CreateStatusLine(QWidget* client);
    void CreateBoxBar(QWidget* client);
    void CreateCtrlPanel(QWidget* client);
    // The control panel paints the board under it, its frame, buttons and heading.
    void InstallCtrlPanelPainter();
    void CtrlPanelPaint(QPainter& canvas);
    QPoint ctrlPanelToBoard(QPoint p) const;
    void CreateSpeedBar(QWidget* client);
    void CreateMenus();
    // The pop-up menus' opening handlers (MainPlayMenu.cpp).
    void ConnectPopupMenus();
    // The tool-bar buttons' commands (MainBars.cpp).
    void ConnectBarButtons();
    void SettleBarCommands();
    // The Edit menu's Undo and Redo items (MainUndo.cpp).
    void ConnectUndoItems();
    // The hint, cheat and auto-solve commands and the solve gauge (MainCheats.cpp).
    void ConnectCheatItems();
    void ReplaceShortcutHints();

    void ApplyFullScreen(bool on);
    // The recent-files list of the settings store onto the MRU menu items.
    void ShowMru();
    // Settings of the window's controls and fields into the settings store.
    void StoreWindowSettings();
    static void trace(const QString& step);

    // Commands waiting for the board's animation to end (WhenBoardFree).
    std::vector<std::function<void()>> boardFreeWaiters;
    void RunBoardFreeWaiters();
    mutable QHash<QString, QPointer<QObject>> components;
    Qt::WindowStates stateBeforeFullScreen = Qt::WindowNoState;
    // The state while the window was last on the screen: a window closed
    // while minimised starts again so (a stored minimised state is never applied).
    Qt::WindowStates shownState = Qt::WindowNoState;
    bool created = false;
    bool destroyed = false;
    bool shownOnce = false;        // FormShow has done its work
    bool deskPainted = false;      // the board has been painted once: the window has its size
    bool tickMessageShown = false; // a play tick's message box is open
    QString pendingSaveFailure;    // a background save's failure not shown yet
    bool inPlayTick = false;       // the play tick (and any dialog it shows) runs
    // The board takes mouse input: it exists, is ready and input is not blocked.
    bool boardTakesInput() const;
    // The board control's pointer as the board object asks for it.
    void showBoardCursor();
};

extern TMainForm* MainForm;

// Said when sound is, or is switched, on without a sound device.
inline constexpr char NoSoundDeviceMessage[] =
    "No sound device was detected on your computer. The sound option has been disabled.";
