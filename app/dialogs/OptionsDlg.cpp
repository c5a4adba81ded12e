/*
 * Runs the five-page options dialog. Every control listed in OptionControls() is found by object
 * name. Those bound AtOnce write OptionsStore as soon as they change, and then run their page
 * handlers, which repaint or re-skin the game. FormShow keeps a snapshot that reject puts back
 * through the same controls and handlers. The trail fix, mouse action, snap distance, sound
 * assignments and fun-piece choice are worked on in dialog fields and only reach the game in
 * OKBtnClick. FormShow must therefore run before either OK or Cancel.
 */
#include "app/dialogs/OptionsDlg.h"

#include "app/dialogs/ColorDlg.h"
#include "app/dialogs/Loupe.h"
#include "app/dialogs/OptionsPages.h"
#include "app/mainwindow/Main.h"
#include "app/widgets/Controls.h"
#include "app/widgets/DialogUtil.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/MsgBox.h"
#include "app/widgets/MyPanel.h"
#include "app/widgets/ShowSetUp.h"

#include "core/Config.h"
#include "core/OptionsStore.h"
#include "core/PictureDecoder.h"
#include "core/SaveFiles.h"
#include "core/Skin.h"
#include "core/Sounds.h"
#include "core/Util.h"
#include "engine/CustPiece.h"
#include "engine/JigHeader.h"
#include "engine/Jigsaw.h"
#include "ui_OptionsDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QShowEvent>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

// Cleared by the destructor, but only when it points at the dialog being destroyed.
TOptionsDlg* OptionsDlg = nullptr;

namespace {

// The fun-piece grid's cell sizes, by preview size 1..5.
constexpr int PreviewSizes[] = {32, 64, 96, 128, 256};
// The largest slider position. Position 5 picks PreviewSizes[4] = 256, and only at that size are
// the pieces drawn with the last Draw flag set.
constexpr int LargestPreview = 5;
// The preview size last applied to the grid.
int LastPreviewSize = 0;

// Paints the fun-piece grid's cells through the dialog.
class TFunGridDelegate : public QStyledItemDelegate {
public:
    explicit TFunGridDelegate(const TOptionsDlg* dialog) : QStyledItemDelegate(nullptr), dialog(dialog) {}
    // The base paint is not called, so no default text or selection is drawn. Each cell is painted
    // by DrawGrid1DrawCell, which takes the column before the row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        dialog->DrawGrid1DrawCell(*painter, index.column(), index.row(), option.rect);
    }

private:
    const TOptionsDlg* dialog;
};

using S = TSetting;
using K = TOptionKind;
using B = TOptionBinding;

// The tab the dialog opens on the first time.
constexpr int DisplayPage = 2;
// The appearance's highlight colours of the fun-piece grid, toolkit order.
constexpr uint32_t LightHighlight = 0xFF0000;
constexpr uint32_t DarkHighlight = 0x00FFFF;

// The check boxes, numbers and choices Cancel puts back.
constexpr TSetting SnapshotSettings[] = {
    S::BKGJigsaw,     S::TimerSeconds, S::PriGradient,    S::BoxExplode,      S::BoxGradient,
    S::BoxMatchBG,    S::BoxHidden,    S::ZoomDone,       S::ZoomStretch,     S::ScaleBoard,
    S::ScaleTray,     S::BandEnclose,  S::BandHighlight,  S::BandInclude,     S::LeftHold,
    S::WheelHold,     S::WheelRotate,  S::WheelClockwise, S::ActionKeyIsCtrl, S::TipDisplay,
    S::PrintClear,    S::AutoSave,     S::SkinsEnabled,   S::TexturesEnabled, S::BigMenuIcons,
    S::BigPopupIcons, S::ChooseBar,    S::BoxCreate,      S::AutoSaveMinutes, S::SnapDistance,
    S::BKGMethod,
};

// Finds a control's entry by name with a linear search; the first match wins, and it returns null
// when no entry has the name.
const TOptionControlDef* defOf(const QString& name)
{
    for (const TOptionControlDef& def : OptionControls())
        if (name == QLatin1String(def.name))
            return &def;
    return nullptr;
}

// Skips entries whose binding is None. A setting held only by an unbound control gives null, and
// CancelBtnClick then leaves it as it is.
const TOptionControlDef* defOf(TSetting setting)
{
    for (const TOptionControlDef& def : OptionControls())
        if (def.binding != B::None && def.setting == setting)
            return &def;
    return nullptr;
}

// The radio buttons bound to a setting, and the other button of their pair.
constexpr std::pair<const char*, const char*> RadioPairs[] = {
    {"BandInclude", "BandOmit"}, {"ActionCtrl", "ActionAlt"}, {"MagLens", "MagWindow"}};

// Returns the ratio's position in LoupeRatios, or -1 when it is not one of them.
int magIndex(int ratio)
{
    const auto* found = std::find(std::begin(LoupeRatios), std::end(LoupeRatios), ratio);
    return found == std::end(LoupeRatios) ? -1 : int(found - std::begin(LoupeRatios));
}

// Every picture format the game reads, all together first, then one by one.
QString pictureFilter()
{
    // For example, with png and jpg readable this gives "All (*.png *.jpg);;PNG (*.png);;JPG
    // (*.jpg)".
    QStringList all;
    QStringList each;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(format);
        all.append(pattern);
        each.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(format).toUpper(), pattern));
    }
    return QStringLiteral("All (%1);;").arg(all.join(QLatin1Char(' '))) + each.join(QStringLiteral(";;"));
}

bool pictureReadable(const QString& path)
{
    // The skin's own loader is preferred when there is one, so a picture counts as readable only
    // if that loader can open it.
    if (Skin && Skin->PictureLoader)
        return !Skin->PictureLoader(path).isNull();
    return DecodePictureFile(path).ok();
}

} // namespace

TOptionsDlg::TOptionsDlg(TMainForm* mainForm, QWidget* parent)
    : QDialog(parent ? parent : mainForm), ui(std::make_unique<Ui::TOptionsDlg>()), mainForm(mainForm)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("OptionsDlg"));
    buildPages();
    // The magnifier list starts at the default ratio's item; a stored ratio
    // that is none of its items leaves the list where it was.
    Combo(QStringLiteral("MagCombo"))->setCurrentIndex(magIndex(DefaultNumber(SettingDef(S::LoupeRatio))));
    PrepareGameDialog(this);
    ui->PageControl1->setCurrentIndex(DisplayPage);
    // Runs after buildPages, because the handlers find the page controls by object name and those
    // controls only exist once the pages are built.
    connectHandlers();
    if (auto* events = qobject_cast<QListWidget*>(Control(QStringLiteral("SndEventList"))))
        events->setCurrentRow(0);
}

TOptionsDlg::~TOptionsDlg()
{
    if (OptionsDlg == this)
        OptionsDlg = nullptr;
}

void TOptionsDlg::buildPages()
{
    QWidget* sheets[] = {ui->SoundsSheet, ui->FunSheet, ui->DisplaySheet, ui->MouseSheet, ui->MiscSheet};
    BuildOptionPages(sheets);
}

QWidget* TOptionsDlg::Control(const QString& name) const
{
    // Searches all descendants by object name and gives null when none matches. The typed lookups
    // below give null too when the widget is of another type.
    return findChild<QWidget*>(name);
}

QAbstractButton* TOptionsDlg::Button(const QString& name) const
{
    return qobject_cast<QAbstractButton*>(Control(name));
}

QComboBox* TOptionsDlg::Combo(const QString& name) const
{
    return qobject_cast<QComboBox*>(Control(name));
}

QSpinBox* TOptionsDlg::Spin(const QString& name) const
{
    return qobject_cast<QSpinBox*>(Control(name));
}

TRadioGroup* TOptionsDlg::RadioGroup(const QString& name) const
{
    return qobject_cast<TRadioGroup*>(Control(name));
}

int TOptionsDlg::itemIndex(const QString& name) const
{
    // Radio groups are tried before combo boxes, so one name serves both kinds of choice control.
    if (const TRadioGroup* group = RadioGroup(name))
        return group->ItemIndex();
    return Combo(name)->currentIndex();
}

void TOptionsDlg::setItemIndex(const QString& name, int index)
{
    if (TRadioGroup* group = RadioGroup(name))
        group->SetItemIndex(index);
    else
        Combo(name)->setCurrentIndex(index);
}

void TOptionsDlg::connectHandlers()
{
    // Every bound control writes its setting at once; code changes (Cancel,
    // Reset) run the same handlers, so they re-apply what they restore.
    for (const TOptionControlDef& def : OptionControls()) {
        const QString name = QLatin1String(def.name);
        QWidget* control = Control(name);
        if (!control)
            continue;
        // Push buttons (kind Button) get no store handler, since their clicks are wired by name
        // further down. A combo box only gets one when its kind is Choice.
        if (auto* check = qobject_cast<QAbstractButton*>(control); check && def.kind != K::Button) {
            connect(check, &QAbstractButton::toggled, this, [this, name] { storeControl(name); });
        } else if (auto* group = qobject_cast<TRadioGroup*>(control)) {
            connect(group, &TRadioGroup::ItemIndexChanged, this, [this, name] { storeControl(name); });
        } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && def.kind == K::Choice) {
            connect(combo, &QComboBox::currentIndexChanged, this, [this, name] { storeControl(name); });
        } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
            connect(spin, &QSpinBox::valueChanged, this, [this, name] { storeControl(name); });
        }
    }
    // A button the pages did not build is skipped without a connection.
    const auto clicked = [this](const char* name, void (TOptionsDlg::*handler)()) {
        if (QAbstractButton* button = Button(QLatin1String(name)))
            connect(button, &QAbstractButton::clicked, this, handler);
    };
    clicked("SndBrowse", &TOptionsDlg::SndBrowseClick);
    clicked("SndDefaults", &TOptionsDlg::SndDefaultsClick);
    clicked("PreviewSound", &TOptionsDlg::PreviewSoundClick);
    clicked("BKGChoose", &TOptionsDlg::BKGChooseClick);
    clicked("BKGLoad", &TOptionsDlg::BKGLoadClick);
    clicked("TrayChoose", &TOptionsDlg::TrayChooseClick);
    clicked("SkinBrowse", &TOptionsDlg::SkinBrowseClick);
    clicked("TextureBrowse", &TOptionsDlg::TextureBrowseClick);
    clicked("DisplayDefaults", &TOptionsDlg::DisplayDefaultsClick);
    if (auto* events = qobject_cast<QListWidget*>(Control(QStringLiteral("SndEventList"))))
        connect(events, &QListWidget::currentRowChanged, this, &TOptionsDlg::SndEventListClick);
    if (QComboBox* sounds = Combo(QStringLiteral("SoundList"))) {
        // Both the chosen item and typed text are stored, so a file name typed into the list is
        // kept as well.
        connect(sounds, &QComboBox::currentIndexChanged, this, &TOptionsDlg::SoundListChange);
        connect(sounds, &QComboBox::editTextChanged, this, &TOptionsDlg::SoundListChange);
    }
    // The reminder is for the player's own choice only, once per choice.
    if (TRadioGroup* action = RadioGroup(QStringLiteral("MouseAction")))
        connect(action, &TRadioGroup::ItemClicked, this, &TOptionsDlg::MouseActionClick);
    if (QTableWidget* cells = grid()) {
        cells->setItemDelegate(new TFunGridDelegate(this));
        // Without mouse tracking, cellEntered would only fire while a button is held, and the
        // labels would not follow the pointer.
        cells->setMouseTracking(true);
        cells->horizontalHeader()->hide();
        cells->verticalHeader()->hide();
        cells->setSelectionMode(QAbstractItemView::NoSelection);
        cells->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The table's signals give the row first.
        connect(cells, &QTableWidget::cellPressed, this,
                [this](int row, int column) { DrawGrid1MouseDown(column, row); });
        connect(cells, &QTableWidget::cellEntered, this,
                [this](int row, int column) { DrawGrid1MouseMove(column, row); });
    }
    if (auto* size = findChild<QSlider*>(QStringLiteral("TrackBar1")))
        connect(size, &QSlider::valueChanged, this, &TOptionsDlg::TrackBar1Change);
    clicked("SelectAll", &TOptionsDlg::SelectAllClick);
    clicked("SelectNone", &TOptionsDlg::SelectNoneClick);
    connect(ui->OKBtn, &QPushButton::clicked, this, &TOptionsDlg::OKBtnClick);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &TOptionsDlg::reject);
    connect(ui->HelpBtn, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(HelpContextOf(ui->PageControl1->currentWidget())); });
}

// --- The binding: control to store.

void TOptionsDlg::storeControl(const QString& name)
{
    // While loadControls fills the controls, nothing is written back and no action handler runs.
    // Cancel does not set this flag, so restoring the snapshot runs every handler.
    if (loading)
        return;
    const TOptionControlDef* def = defOf(name);
    if (!def)
        return;
    // Only AtOnce bindings write the store. Other bound controls still run the action handler
    // below.
    if (def->binding == B::AtOnce) {
        if (const QAbstractButton* check = Button(name))
            OptionsStore.SetBool(def->setting, check->isChecked());
        else if (const TRadioGroup* group = RadioGroup(name))
            OptionsStore.SetInt(def->setting, group->ItemIndex());
        else if (const QComboBox* combo = Combo(name))
            OptionsStore.SetInt(def->setting, combo->currentIndex());
        else if (const QSpinBox* spin = Spin(name))
            OptionsStore.SetInt(def->setting, spin->value());
    }
    // The handlers of the Part that act on a change.
    if (name == QLatin1String("ActionCtrl"))
        ActionKey = Button(name)->isChecked() ? ActionKeyCtrl : ActionKeyAlt;
    else if (name == QLatin1String("BKGJigsaw"))
        BKGJigsawClick();
    else if (name == QLatin1String("BKGMethod"))
        BKGMethodClick();
    else if (name == QLatin1String("PriGradient") || name == QLatin1String("BoxGradient") ||
             name == QLatin1String("BoxMatchBG"))
        BoxOptionClick();
    else if (name == QLatin1String("SkinChk") || name == QLatin1String("TextureChk"))
        SkinChkClick();
    else if (name == QLatin1String("BigMenu"))
        mainForm->SetBigMenuIcons(Button(name)->isChecked());
    else if (name == QLatin1String("BigPopup") || name == QLatin1String("ChooseBar"))
        mainForm->SetBigPopupIcons(Button(QStringLiteral("BigPopup"))->isChecked());
    else if (name == QLatin1String("MagCombo"))
        MagComboChange();
    else if (name == QLatin1String("MagLens") || name == QLatin1String("MagWindow"))
        MagChange();
    // Runs after every change, so a control switched on or off here matches its parent box; the
    // tray settings are then copied into the jigsaw in play.
    enableDependents();
    refreshGame();
}

void TOptionsDlg::loadControls()
{
    // Stored numbers are clamped to the control's items. A value of 7 in a three-item group
    // selects item 2.
    loading = true;
    for (const TOptionControlDef& def : OptionControls()) {
        if (def.binding != B::AtOnce)
            continue;
        const QString name = QLatin1String(def.name);
        if (Button(name))
            setButton(name, OptionsStore.Bool(def.setting));
        else if (TRadioGroup* group = RadioGroup(name))
            group->SetItemIndex(std::clamp(OptionsStore.Int(def.setting), 0, group->Count() - 1));
        else if (QComboBox* combo = Combo(name))
            combo->setCurrentIndex(std::clamp(OptionsStore.Int(def.setting), 0, combo->count() - 1));
        else if (QSpinBox* spin = Spin(name))
            spin->setValue(OptionsStore.Int(def.setting));
    }
    // What waits for Save comes from where the game keeps it.
    Button(QStringLiteral("TrailFixChk"))->setChecked(mainForm->SuppressTrails);
    // Item 1 of MouseAction means AltRight; OKBtnClick reads it back the same way.
    RadioGroup(QStringLiteral("MouseAction"))->SetItemIndex(mainForm->AltRight ? 1 : 0);
    RadioGroup(QStringLiteral("SnapDist"))->SetItemIndex(std::clamp(OptionsStore.Int(S::SnapDistance), 0, 4));
    // Another ratio leaves the choice as it was.
    if (const int index = magIndex(mainForm->LoupeRatio); index >= 0)
        Combo(QStringLiteral("MagCombo"))->setCurrentIndex(index);
    loading = false;
}

// A radio button of a pair is switched off by checking the other one.
void TOptionsDlg::setButton(const QString& name, bool on)
{
    // Turning off the first button of a pair checks its partner. For example,
    // setButton("BandInclude", false) checks "BandOmit". A second-of-pair name falls through to a
    // plain setChecked.
    for (const auto& [first, second] : RadioPairs)
        if (name == QLatin1String(first)) {
            Button(QLatin1String(on ? first : second))->setChecked(true);
            return;
        }
    Button(name)->setChecked(on);
}

void TOptionsDlg::enableDependents()
{
    Control(QStringLiteral("BKGMethod"))->setEnabled(Button(QStringLiteral("BKGJigsaw"))->isChecked());
    Control(QStringLiteral("WheelDir"))->setEnabled(Button(QStringLiteral("WheelRot"))->isChecked());
    Control(QStringLiteral("ZoomStretch"))->setEnabled(Button(QStringLiteral("ZoomDone"))->isChecked());
    const bool autoSave = Button(QStringLiteral("AutoSave"))->isChecked();
    // These three are looked up with a null check, while the other controls here are assumed to
    // exist.
    for (const char* name : {"AutoTime", "AutoTimeLab1", "AutoTimeLab2"})
        if (QWidget* control = Control(QLatin1String(name)))
            control->setEnabled(autoSave);
}

void TrayOptionsFromStore(TTrayOptions& trays)
{
    // Copies ten tray and band settings from the store into the given options; refreshGame uses it
    // for the jigsaw in play.
    const TOptionsStore& options = OptionsStore;
    trays.Gradient = options.Bool(S::BoxGradient);
    trays.MatchBoard = options.Bool(S::BoxMatchBG);
    trays.TrayColour = options.Colour(S::TrayColor);
    trays.Exploding = options.Bool(S::BoxExplode);
    trays.InitialTrays = options.Int(S::BoxCreate);
    trays.InitialHidden = options.Bool(S::BoxHidden);
    trays.ScaleBoard = options.Bool(S::ScaleBoard);
    trays.ScaleTray = options.Bool(S::ScaleTray);
    trays.BandEnclose = options.Bool(S::BandEnclose);
    trays.BandIncludeChunks = options.Bool(S::BandInclude);
}

void TOptionsDlg::refreshGame()
{
    if (JigsawObj)
        TrayOptionsFromStore(JigsawObj->TrayOptions);
}

uint32_t TOptionsDlg::BackgroundColor() const
{
    const uint32_t colour = JigConfig.BackColor;
    // The configured colour is used unless the board is ready and a jigsaw exists. In that case
    // the jigsaw picks its preferred colour, given the configured one.
    return mainForm->BoardReady && JigsawObj ? JigsawObj->PreferredBoardColor(colour) : colour;
}

// --- Showing, Save and Cancel.

void TOptionsDlg::showEvent(QShowEvent* event)
{
    // Shown again by the window system (restored, back from another
    // desktop), the dialog keeps the snapshot Cancel goes back to.
    if (ShowSetsUp(*this, *event))
        FormShow();
    QDialog::showEvent(event);
}

void TOptionsDlg::FormShow()
{
    if (Skin) {
        QPalette colours = palette();
        colours.setColor(QPalette::Window, ColorDialog1::ToQColor(Skin->GetColor()));
        setPalette(colours);
    }
    ApplyDialogFont(this);
    // Each listed setting is kept as a whole number, and boxes are restored from it as non-zero =
    // checked. The tray colour has no control, so it is kept on its own.
    Snapshot.Values.clear();
    for (const TSetting setting : SnapshotSettings)
        Snapshot.Values.emplace_back(setting, OptionsStore.Int(setting));
    Snapshot.TrayColor = OptionsStore.Colour(S::TrayColor);

    WorkSounds = GameSounds ? GameSounds->Events : QStringList();
    // Padded with empty entries up to EventCount, so every event row has an entry to show and
    // edit.
    while (WorkSounds.size() < TSounds::EventCount)
        WorkSounds.append(QString());
    auto* events = qobject_cast<QListWidget*>(Control(QStringLiteral("SndEventList")));
    if (events->currentRow() < 0)
        events->setCurrentRow(0);

    FunChanged = false;
    RecutFailure.clear();
    FunSaveFailure.clear();
    // The templates are scanned again, and FunSelection is rebuilt in the same order as a parallel
    // list.
    Templates.ScanFolder();
    FunSelection.clear();
    for (const auto& piece : Templates.List)
        FunSelection.push_back(piece->Enabled);
    for (const char* name : {"NameLab", "AuthLab", "NodeLab"})
        qobject_cast<QLabel*>(Control(QLatin1String(name)))->clear();
    // Zero matches no slider position, so TrackBar1Change always rebuilds the grid for the new
    // number of pieces.
    LastPreviewSize = 0;
    TrackBar1Change();

    HighlightColour = Skin && Skin->DarkMode ? DarkHighlight : LightHighlight;
    const bool playing = JigsawObj && JigsawObj->IsPlaying();
    Control(QStringLiteral("BKGLoad"))->setEnabled(playing);
    // The controls are loaded before the sound combo is synced and the dependents are enabled, so
    // both see the loaded values.
    loadControls();
    SndEventListClick();
    enableDependents();
    refreshGame();
}

void TOptionsDlg::OKBtnClick()
{
    if (GameSounds)
        GameSounds->Events = WorkSounds;
    // The copy stops at the shorter of the two lists.
    for (size_t i = 0; i < FunSelection.size() && i < Templates.List.size(); ++i)
        Templates.List[i]->Enabled = FunSelection[i];
    Templates.RemoveDisabled();
    FunSaveFailure.clear();
    // With no IniPath nothing is written and no failure is recorded.
    if (!Templates.IniPath.isEmpty() && !WriteTextLines(Templates.IniPath, Templates.Disabled))
        FunSaveFailure = QStringLiteral("The choice of fun pieces could not be written to \"%1\".")
                             .arg(QDir::toNativeSeparators(Templates.IniPath));
    // The jigsaw in play is cut again with the new choice of fun pieces; a
    // cut that fails leaves the game as it was and is told after closing.
    RecutFailure.clear();
    // Only a changed choice re-cuts, and only while a jigsaw is being played.
    if (FunChanged && JigsawObj && JigsawObj->IsPlaying()) {
        const TJigResult result = JigsawObj->Rescale(JigHeader.Scale, mainForm->OpenJigsawPath);
        if (!result)
            RecutFailure = result.message();
        mainForm->PaintBox1->update();
    }
    // The held settings reach the main form first, then the store, then the jigsaw's snap
    // distance.
    mainForm->SuppressTrails = Button(QStringLiteral("TrailFixChk"))->isChecked();
    mainForm->AltRight = RadioGroup(QStringLiteral("MouseAction"))->ItemIndex() == 1;
    const int snap = RadioGroup(QStringLiteral("SnapDist"))->ItemIndex();
    OptionsStore.SetBool(S::SuppressTrails, mainForm->SuppressTrails);
    OptionsStore.SetBool(S::AltRight, mainForm->AltRight);
    OptionsStore.SetInt(S::SnapDistance, snap);
    if (JigsawObj)
        JigsawObj->SetSnapDistance(snap);
    // Closing through accept does not run reject, so the live changes stay.
    accept();
}

// Every reject path, including the Cancel button and Escape, puts the snapshot back before
// closing.
void TOptionsDlg::reject()
{
    CancelBtnClick();
    QDialog::reject();
}

void TOptionsDlg::CancelBtnClick()
{
    // The controls take the snapshot back; their handlers write the store
    // and re-apply (the skin, the menu icons, the board).
    for (const auto& [setting, value] : Snapshot.Values) {
        const TOptionControlDef* def = defOf(setting);
        if (!def)
            continue;
        const QString name = QLatin1String(def->name);
        if (Button(name))
            setButton(name, value != 0);
        else if (RadioGroup(name) || Combo(name))
            setItemIndex(name, value);
        else if (QSpinBox* spin = Spin(name))
            spin->setValue(value);
    }
    // Written straight to the store, because no control holds the tray colour.
    OptionsStore.SetInt(S::TrayColor, int(Snapshot.TrayColor));
    // Only the working copies are dropped; GameSounds itself is untouched, since OK alone copies
    // into it.
    WorkSounds.clear();
    Templates.RemoveDisabled();
    FunSelection.clear();
    refreshGame();
}

// --- Fun pieces page.

QTableWidget* TOptionsDlg::grid() const
{
    return findChild<QTableWidget*>(QStringLiteral("DrawGrid1"));
}

int TOptionsDlg::templateAt(int column, int row) const
{
    const int columns = grid()->columnCount();
    // Counts across rows. With 4 columns, column 1 of row 2 is template 9. Cells past the last
    // template give -1.
    const int i = column + columns * row;
    return column >= 0 && row >= 0 && i < int(FunSelection.size()) ? i : -1;
}

void TOptionsDlg::TrackBar1Change()
{
    // The slider is clamped to 1..5, and an unchanged size keeps the grid as it is.
    const int position =
        std::clamp(findChild<QSlider*>(QStringLiteral("TrackBar1"))->value(), 1, LargestPreview);
    if (position == LastPreviewSize)
        return;
    QTableWidget* cells = grid();
    const int size = PreviewSizes[position - 1];
    cells->horizontalHeader()->setDefaultSectionSize(size);
    cells->verticalHeader()->setDefaultSectionSize(size);
    // Whole cells that fit the width, at least one. A width of 400 with 96-pixel cells gives 4
    // columns, and 10 pieces then need (10 + 3) / 4 = 3 rows.
    const int columns = std::max(1, FunGridWidth / size);
    const int count = int(FunSelection.size());
    cells->setColumnCount(columns);
    cells->setRowCount((count + columns - 1) / columns);
    LastPreviewSize = position;
}

void TOptionsDlg::DrawGrid1DrawCell(QPainter& canvas, int column, int row, const QRect& rect) const
{
    const int i = templateAt(column, row);
    if (i < 0 || i >= int(Templates.List.size()))
        return;
    canvas.fillRect(rect, Qt::white);
    const QRect inner = rect.adjusted(2, 2, -2, -2);
    // Saving and restoring the painter keeps the highlight pen from reaching the next cell.
    canvas.save();
    canvas.setPen(ColorDialog1::ToQColor(HighlightColour));
    // QRect's right and bottom are inclusive, so one is added to turn them into edge coordinates.
    Templates.List[i]->Draw(canvas, TRect{inner.left(), inner.top(), inner.right() + 1, inner.bottom() + 1},
                            LastPreviewSize == LargestPreview);
    canvas.restore();
    const QLabel* mark = FunSelection[i] ? mainForm->CheckImg : mainForm->CrossImg;
    if (mark) {
        const QPixmap picture = mark->pixmap();
        // The tick or cross is drawn in the bottom-left corner of the inset area.
        canvas.drawPixmap(inner.left(), inner.bottom() + 1 - picture.height(), picture);
    }
}

void TOptionsDlg::DrawGrid1MouseDown(int column, int row)
{
    const int i = templateAt(column, row);
    if (i < 0)
        return;
    // A click flips the piece between chosen and not chosen; the grid is repainted to show the new
    // mark.
    FunSelection[i] = FunSelection[i] ? 0 : 1;
    FunChanged = true;
    grid()->viewport()->update();
}

void TOptionsDlg::DrawGrid1MouseMove(int column, int row)
{
    const int i = templateAt(column, row);
    if (i < 0 || i >= int(Templates.List.size()))
        return;
    const TTemplate& piece = *Templates.List[i];
    qobject_cast<QLabel*>(Control(QStringLiteral("NameLab")))
        ->setText(QStringLiteral("'%1'").arg(piece.GetTitle()));
    qobject_cast<QLabel*>(Control(QStringLiteral("AuthLab")))
        ->setText(QStringLiteral("By: %1").arg(piece.GetAuthor()));
    qobject_cast<QLabel*>(Control(QStringLiteral("NodeLab")))
        ->setText(QStringLiteral("Vectors: %1").arg(piece.NodeCount()));
}

void TOptionsDlg::SelectAllClick()
{
    // Sets FunChanged even when every piece was already chosen, so OK re-cuts the jigsaw in play
    // anyway.
    std::fill(FunSelection.begin(), FunSelection.end(), uint8_t{1});
    FunChanged = true;
    grid()->viewport()->update();
}

void TOptionsDlg::SelectNoneClick()
{
    std::fill(FunSelection.begin(), FunSelection.end(), uint8_t{0});
    FunChanged = true;
    grid()->viewport()->update();
}

// --- Sounds page.

void TOptionsDlg::SndEventListClick()
{
    const auto* events = qobject_cast<QListWidget*>(Control(QStringLiteral("SndEventList")));
    QComboBox* sounds = Combo(QStringLiteral("SoundList"));
    // An entry made of digits selects that item; for example, "3" selects item 3. Any other text,
    // such as a file path, is shown as edit text with no item selected.
    const int event = events->currentRow();
    if (event < 0 || event >= WorkSounds.size())
        return;
    const QString line = WorkSounds[event];
    bool isNumber = false;
    const int n = line.toInt(&isNumber);
    // Blocked, so showing the entry does not run SoundListChange and write it back.
    const QSignalBlocker quiet(sounds);
    if (isNumber && n >= 0 && n < sounds->count())
        sounds->setCurrentIndex(n);
    else {
        sounds->setCurrentIndex(-1);
        sounds->setEditText(line);
    }
}

void TOptionsDlg::SoundListChange()
{
    const auto* events = qobject_cast<QListWidget*>(Control(QStringLiteral("SndEventList")));
    const QComboBox* sounds = Combo(QStringLiteral("SoundList"));
    const int event = events->currentRow();
    if (event < 0 || event >= WorkSounds.size())
        return;
    // The reverse of SndEventListClick. Text matching an item is stored as that item's number;
    // other text is stored as it is.
    const int item = sounds->findText(sounds->currentText());
    WorkSounds[event] = item >= 0 ? QString::number(item) : sounds->currentText();
}

QString TOptionsDlg::askFile(const QString& title, const QString& start, const QString& filter) const
{
    // A ChooseFile hook, when set, replaces the file dialog.
    if (ChooseFile)
        return ChooseFile(title, start, filter);
    return QFileDialog::getOpenFileName(const_cast<TOptionsDlg*>(this), title, start, filter);
}

void TOptionsDlg::SndBrowseClick()
{
    const QString file = askFile(QString(), QString(), QStringLiteral("Wave files (*.wav)"));
    if (file.isEmpty())
        return;
    Combo(QStringLiteral("SoundList"))->setEditText(file);
    SoundListChange();
}

void TOptionsDlg::SndDefaultsClick()
{
    if (MessageDlg(
            QStringLiteral("Are you sure you wish to restore all sounds to their default assignments?"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    WorkSounds.clear();
    // Event i-1 gets item i, so the first event gets "1".
    for (int i = 1; i <= TSounds::EventCount; ++i)
        WorkSounds.append(QString::number(i));
    SndEventListClick();
}

void TOptionsDlg::PreviewSoundClick()
{
    if (!OpenALPlayer)
        return;
    const QComboBox* sounds = Combo(QStringLiteral("SoundList"));
    const QString text = sounds->currentText();
    const int item = sounds->findText(text);
    // Items 1 through BuiltInCount play the built-in wave named by their number. Other listed
    // items play nothing. Unlisted text is played as a file when one exists and is reported
    // otherwise, and empty text stays silent.
    if (item >= 1 && item <= TSounds::BuiltInCount)
        OpenALPlayer->PlayWave(QStringLiteral("Wave%1").arg(item), true);
    else if (item < 0 && QFileInfo(text).isFile())
        OpenALPlayer->PlayWave(text, false);
    else if (item < 0 && !text.isEmpty())
        ShowMessage(QStringLiteral("The sound file \"%1\" cannot be found.").arg(text));
}

// --- Display page.

void TOptionsDlg::applyBoardColour(uint32_t colour)
{
    // TrayColorChanged is given the old colour before the config takes the new one. The board is
    // then sized again so it repaints in the new colour.
    const uint32_t old = JigConfig.BackColor;
    if (JigsawObj)
        JigsawObj->TrayColorChanged(old, colour);
    JigConfig.BackColor = colour;
    OptionsStore.SetInt(S::BackgroundColor, int(colour));
    if (JigsawObj && mainForm->BoardReady)
        JigsawObj->SetBoardSize(mainForm->PaintBox1->width(), mainForm->PaintBox1->height());
    mainForm->PaintBox1->update();
}

void TOptionsDlg::BKGChooseClick()
{
    uint32_t colour = JigConfig.BackColor;
    if (ColorDialog1::Execute(this, colour))
        applyBoardColour(colour);
}

void TOptionsDlg::BKGLoadClick()
{
    // Takes its colour from the jigsaw in play; FormShow enables the button only while a game is
    // in play.
    if (JigsawObj && JigsawObj->IsPlaying())
        applyBoardColour(JigsawObj->BoardColor());
}

void TOptionsDlg::BKGJigsawClick()
{
    const bool on = Button(QStringLiteral("BKGJigsaw"))->isChecked();
    Control(QStringLiteral("BKGMethod"))->setEnabled(on);
    // Switching on re-applies the jigsaw's preferred colour at once.
    if (on)
        BKGMethodClick();
}

void TOptionsDlg::BKGMethodClick()
{
    if (mainForm->BoardReady && JigsawObj && JigsawObj->IsPlaying())
        applyBoardColour(BackgroundColor());
}

// A new default tray colour that differs from the old one switches "Same as
// main board" off, so that new trays take it.
void TOptionsDlg::TrayChooseClick()
{
    const uint32_t old = OptionsStore.Colour(S::TrayColor);
    uint32_t colour = old;
    if (!ColorDialog1::Execute(this, colour))
        return;
    // Written straight to the store; Cancel puts it back from the snapshot's tray colour.
    OptionsStore.SetInt(S::TrayColor, int(colour));
    if (colour != old)
        Button(QStringLiteral("BoxMatchBG"))->setChecked(false);
    refreshGame();
}

void TOptionsDlg::BoxOptionClick()
{
    // The tray settings reach the jigsaw before the board background is rebuilt and resized.
    refreshGame();
    mainForm->UpdateBoardBackground();
    if (JigsawObj && mainForm->BoardReady)
        JigsawObj->SetBoardSize(mainForm->PaintBox1->width(), mainForm->PaintBox1->height());
    mainForm->PaintBox1->update();
}

void TOptionsDlg::SkinChkClick()
{
    if (Skin) {
        // The skin, the dark skin and the texture are all reloaded from the stored paths. The
        // board is only touched when it is ready.
        Skin->SkinChecked = OptionsStore.Bool(S::SkinsEnabled);
        Skin->Load(OptionsStore.Text(S::SkinFile), OptionsStore.Text(S::DarkSkinFile),
                   OptionsStore.Text(S::TextureFile));
    }
    update();
    // Passing through another page makes the tab control draw itself afresh.
    ui->PageControl1->setCurrentWidget(ui->SoundsSheet);
    ui->PageControl1->setCurrentWidget(ui->DisplaySheet);
    if (mainForm->BoardReady) {
        refreshGame();
        mainForm->ApplySkin();
        mainForm->PaintBox1->update();
    }
}

// The picture starts the dialog in its folder; a chosen picture that cannot
// be read keeps the old one.
void TOptionsDlg::browsePicture(TSetting setting, const QString& checkName, const QString& what)
{
    const QString current = OptionsStore.Text(setting);
    // The dialog starts at the current file, or at the nearest folder of its path that still
    // exists.
    const QString start =
        QFileInfo(current).isFile() ? current : NearestExistingFolder(QFileInfo(current).absolutePath());
    const QString file = askFile(QString(), start, pictureFilter());
    if (file.isEmpty())
        return;
    if (!pictureReadable(file)) {
        ShowMessage(
            QStringLiteral("The picture \"%1\" cannot be read; the %2 stays as it is.").arg(file, what));
        return;
    }
    OptionsStore.SetText(setting, file);
    // Checking the box runs the skin's reload through its handler.
    if (QAbstractButton* check = Button(checkName); !check->isChecked())
        check->setChecked(true);
    else
        SkinChkClick();
}

void TOptionsDlg::SkinBrowseClick()
{
    // In dark mode the dark skin's picture is the one replaced.
    browsePicture(Skin && Skin->DarkMode ? S::DarkSkinFile : S::SkinFile, QStringLiteral("SkinChk"),
                  QStringLiteral("skin"));
}

void TOptionsDlg::TextureBrowseClick()
{
    browsePicture(S::TextureFile, QStringLiteral("TextureChk"), QStringLiteral("texture"));
}

void TOptionsDlg::DisplayDefaultsClick()
{
    if (MessageDlg(
            QStringLiteral("This will return all the display settings on this page to their default values. "
                           "Press Yes if you wish to do this."),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const QString resources = ProgramFolder();
    // The paths are stored before the boxes change, so any handler a toggle runs loads the default
    // pictures. The last SkinChkClick reloads even when no box changed.
    OptionsStore.SetText(S::SkinFile, resources + TSkin::DefaultSkinFile);
    OptionsStore.SetText(S::DarkSkinFile, resources + TSkin::DefaultDarkSkinFile);
    OptionsStore.SetText(S::TextureFile, resources + TSkin::DefaultTextureFile);
    for (const char* name :
         {"PriGradient", "BKGJigsaw", "BoxGradient", "BoxMatchBG", "SkinChk", "TextureChk", "BigMenu"})
        Button(QLatin1String(name))->setChecked(true);
    for (const char* name : {"BigPopup", "ChooseBar"})
        Button(QLatin1String(name))->setChecked(false);
    RadioGroup(QStringLiteral("BKGMethod"))->SetItemIndex(0);
    SkinChkClick();
}

// --- Mouse and Misc pages.

void TOptionsDlg::MouseActionClick(int index)
{
    // Connected to ItemClicked, so loading or Cancel never shows the reminder.
    if (index == 1 && !mainForm->isChecked(QStringLiteral("Rotation")))
        MessageDlg(
            QStringLiteral("Alternative mouse action is enabled. Don't forget to enable \"Options/Rotating "
                           "Pieces\" for piece rotation!"),
            QMessageBox::Information, QMessageBox::Ok);
}

void TOptionsDlg::MagComboChange()
{
    const int index = Combo(QStringLiteral("MagCombo"))->currentIndex();
    // An index outside LoupeRatios, such as -1 with no item chosen, changes nothing.
    if (index < 0 || index >= int(std::size(LoupeRatios)))
        return;
    mainForm->LoupeRatio = LoupeRatios[index];
    OptionsStore.SetInt(S::LoupeRatio, mainForm->LoupeRatio);
    if (LoupeForm)
        LoupeForm->setWindowTitle(TLoupeForm::CaptionFor(mainForm->LoupeRatio));
    if (mainForm->LensPanel && mainForm->LensPanel->isVisible())
        mainForm->LensPanel->update();
}

void TOptionsDlg::MagChange()
{
    const bool lensShown = mainForm->LensPanel && mainForm->LensPanel->isVisible();
    const bool windowShown = LoupeForm && LoupeForm->isVisible();
    // Only acts while a magnifier is showing, and then swaps which of the two is visible.
    if (!lensShown && !windowShown)
        return;
    const bool lens = Button(QStringLiteral("MagLens"))->isChecked();
    if (mainForm->LensPanel)
        mainForm->LensPanel->setVisible(lens);
    if (LoupeForm)
        LoupeForm->setVisible(!lens);
}
