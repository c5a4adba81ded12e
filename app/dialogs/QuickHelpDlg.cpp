/*
 * Shows the quick-help window listing the controls of play. The constructor stores the first text
 * of each label that names the action key, then fills each keyboard label from the parent's menu
 * action of the same object name. On a showing chosen by ShowSetsUp, FormShow rebuilds those
 * labels from the stored texts, filling in Ctrl or Alt and, for the chunks label, Include or Omit.
 * The More button closes the window before opening its help page.
 */
#include "app/dialogs/QuickHelpDlg.h"

#include "app/widgets/Controls.h"
#include "app/widgets/GameDialog.h"
#include "app/widgets/ShowSetUp.h"
#include "core/OptionsStore.h"
#include "core/Util.h"
#include "ui_QuickHelpDlg.h"

#include <QAction>
#include <QKeySequence>
#include <QShowEvent>

namespace {

using S = TSetting;

// Each keyboard label and the menu item whose key it names; the help key
// is the application's own.
struct TKeyLabel {
    const char* label;
    const char* item;
};

// Label object names paired with the object names of the QActions looked up under the parent.
constexpr TKeyLabel KeyLabels[] = {
    {"HintLab", "Hint1"},      {"AdvancedLab", "AdvOptions"}, {"ZoomLab", "Zoompicture"},
    {"PictureLab", "Picture"}, {"LoupeLab", "Loupe"},         {"GhostLab", "Ghostpicture"},
    {"UndoLab", "UndoItem"},   {"RedoLab", "RedoItem"},
};

// Labels whose text holds a "%s" placeholder; ChunksLab holds two.
constexpr const char* FormatLabels[] = {"RotLabL",   "RotLabR",   "SolveLabL", "SolveLabR",
                                        "FetchLabL", "FetchLabR", "ChunksLab"};

} // namespace

TQuickHelpDlg::TQuickHelpDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TQuickHelpDlg>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("QuickHelpDlg"));
    PrepareGameDialog(this);
    ui->OKBtn->setDefault(true);
    connect(ui->OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->HelpBtn, &QPushButton::clicked, this, &TQuickHelpDlg::HelpBtnClick);
    // Labels not found are skipped; the text kept is the form's, so each showing starts again from
    // the placeholders.
    for (const char* name : FormatLabels)
        if (QLabel* label = Label(QString::fromLatin1(name)))
            formats.insert(label, label->text());
    setKeyboardLabels();
}

TQuickHelpDlg::~TQuickHelpDlg() = default;

QLabel* TQuickHelpDlg::Label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

void TQuickHelpDlg::setKeyboardLabels()
{
    // The F1 key in the platform's native wording.
    Label(QStringLiteral("HelpLab"))->setText(QKeySequence(Qt::Key_F1).toString(QKeySequence::NativeText));
    const QWidget* owner = parentWidget();
    for (const TKeyLabel& key : KeyLabels) {
        // Without a parent no action is found and every keyboard label is emptied.
        const QAction* item = owner ? owner->findChild<QAction*>(QString::fromLatin1(key.item)) : nullptr;
        // An item without a key, or one whose command is still to come,
        // lists none: never a key that does nothing.
        const bool works = item && CommandLockReason(item).isEmpty();
        Label(QString::fromLatin1(key.label))
            ->setText(works ? item->shortcut().toString(QKeySequence::NativeText) : QString());
    }
}

void TQuickHelpDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ShowSetsUp(*this, *event))
        FormShow();
}

void TQuickHelpDlg::FormShow()
{
    const QString key =
        OptionsStore.Bool(S::ActionKeyIsCtrl) ? QStringLiteral("Ctrl") : QStringLiteral("Alt");
    const QString chunks =
        OptionsStore.Bool(S::BandInclude) ? QStringLiteral("Include") : QStringLiteral("Omit");
    for (auto it = formats.cbegin(); it != formats.cend(); ++it) {
        QString text = it.value();
        // The first "%s" takes the action key, for example "%s+click" becomes "Ctrl+click"; in
        // ChunksLab the next "%s" then takes the chunk word.
        text.replace(text.indexOf(QLatin1String("%s")), 2, key);
        if (it.key()->objectName() == QLatin1String("ChunksLab"))
            text.replace(text.indexOf(QLatin1String("%s")), 2, chunks);
        it.key()->setText(text);
    }
}

void TQuickHelpDlg::HelpBtnClick()
{
    // The window closes before the help page opens.
    close();
    ShowHelpTopic(MoreHelpContext);
}
