/*
 * Builds the five Preferences pages from one constant table of control definitions.
 * BuildOptionPages walks the table page by page, makes a group box for each distinct group name in
 * the order it first appears, and hands each entry to makeControl. makeControl creates the widget
 * for the entry's kind, names it after the entry and attaches its hint and help context.
 * TRadioGroup wraps a QButtonGroup, so a set of radio buttons reads and writes as one item index.
 * OptionControls exposes the same table, so controls can be matched to their settings by name.
 */
#include "app/dialogs/OptionsPages.h"

#include "app/widgets/Controls.h"
#include "core/Sounds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>
#include <string_view>

namespace {

using S = TSetting;
using K = TOptionKind;
using B = TOptionBinding;

// The rows of the events list, in this order, split on '|' by itemsOf.
constexpr char SoundEvents[] =
    "Join two pieces|Finish a jigsaw|Countdown timer|Show/Hide a tray|Delete a tray|Solve piece on ghost";

// Pages and groups are laid out in the order entries appear here, so moving an entry moves its
// control, and group strings must match exactly to share a box. An entry with S::Count and B::None
// has no setting. Of each pair of radios (BandInclude/BandOmit, ActionCtrl/ActionAlt,
// MagWindow/MagLens), only one carries the setting.
constexpr TOptionControlDef Controls[] = {
    // Sounds
    {0, "Assign sounds", "SndEventList", K::List, "Events:", S::Count, B::None, 3950, nullptr, SoundEvents},
    {0, "Assign sounds", "SoundList", K::SoundCombo, "Sounds:", S::Count, B::None, 3951},
    {0, "Assign sounds", "SndBrowse", K::Button, "Browse...", S::Count, B::None, 3952,
     "Select an external Wave file"},
    {0, "Assign sounds", "SndDefaults", K::Button, "Reset...", S::Count, B::None, 3953,
     "Restore all default sounds"},
    {0, "Assign sounds", "PreviewSound", K::Button, "Preview", S::Count, B::None, 3951,
     "Preview sound effect"},
    // Fun pieces
    {1, "Choose fun pieces to include in jigsaws", "DrawGrid1", K::Grid, "", S::Count, B::None, 5001},
    {1, "Choose fun pieces to include in jigsaws", "TrackBar1", K::Slider, "Preview size:", S::Count, B::None,
     5002, nullptr, nullptr, 1, 5},
    {1, "Choose fun pieces to include in jigsaws", "SelectAll", K::Button, "Select all", S::Count, B::None,
     5003},
    {1, "Choose fun pieces to include in jigsaws", "SelectNone", K::Button, "Select None", S::Count, B::None,
     5003},
    {1, "Choose fun pieces to include in jigsaws", "NameLab", K::Label, "Name:"},
    {1, "Choose fun pieces to include in jigsaws", "AuthLab", K::Label, "Author:"},
    {1, "Choose fun pieces to include in jigsaws", "NodeLab", K::Label, "Vectors:"},
    // Display
    {2, "Main board", "BKGJigsaw", K::Check, "Changes with jigsaw", S::BKGJigsaw, B::AtOnce, 4050},
    {2, "Main board", "BKGMethod", K::RadioGroup, "How color changes", S::BKGMethod, B::AtOnce, 4051, nullptr,
     "Use saved jigsaw color|Auto (matching color)|Auto (contrasting color)"},
    {2, "Main board", "BKGLoad", K::Button, "Get current", S::Count, B::None, 4052,
     "Get the color saved in the current jigsaw"},
    {2, "Main board", "BKGChoose", K::Button, "Choose...", S::Count, B::None, 4052,
     "Choose a new background color now"},
    {2, "Main board", "PriGradient", K::Check, "Gradient color", S::PriGradient, B::AtOnce, 4053},
    {2, "Trays", "TrayChoose", K::Button, "Set default tray color...", S::Count, B::None, 4054},
    {2, "Trays", "BoxGradient", K::Check, "Gradient color", S::BoxGradient, B::AtOnce, 4053},
    {2, "Trays", "BoxMatchBG", K::Check, "Same as main board", S::BoxMatchBG, B::AtOnce, 4055},
    {2, "Skins", "SkinChk", K::Check, "Skins", S::SkinsEnabled, B::AtOnce, 4056},
    {2, "Skins", "SkinBrowse", K::Button, "Choose skin...", S::Count, B::None, 4056},
    {2, "Skins", "TextureChk", K::Check, "Board texture", S::TexturesEnabled, B::AtOnce, 4056},
    {2, "Skins", "TextureBrowse", K::Button, "Choose texture...", S::Count, B::None, 4056},
    {2, "Menus", "BigMenu", K::Check, "Big main menu icons", S::BigMenuIcons, B::AtOnce, 4258,
     "Use big icons in the main menu"},
    {2, "Menus", "BigPopup", K::Check, "Big popup menu icons", S::BigPopupIcons, B::AtOnce, 4258,
     "Use big icons in the popup menus"},
    {2, "Menus", "ChooseBar", K::Check, "Use toolbar for Choose button", S::ChooseBar, B::AtOnce, 4260,
     "Use a toolbar instead of a menu when choosing\r\njigsaw options via the Choose... button"},
    {2, "Menus", "TrailFixChk", K::Check, "Suppress motion trails", S::SuppressTrails, B::OnSave, 4262},
    {2, "Reset all display settings to default:", "DisplayDefaults", K::Button, "Reset...", S::Count, B::None,
     4050, "Restore all default display settings"},
    // Mouse
    {3, "Right button", "MouseAction", K::RadioGroup, "Right button", S::AltRight, B::OnSave, 4150, nullptr,
     "Default|Alternative"},
    {3, "Rubber band", "BandEnclose", K::Check, "Must enclose", S::BandEnclose, B::AtOnce, 4151},
    {3, "Rubber band", "BandHilite", K::Check, "Highlight selection", S::BandHighlight, B::AtOnce, 4151},
    {3, "Rubber band", "BandInclude", K::Radio, "Includes chunks", S::BandInclude, B::AtOnce, 4151},
    {3, "Rubber band", "BandOmit", K::Radio, "Omits chunks", S::Count, B::None, 4151},
    {3, "Snap distance", "SnapDist", K::RadioGroup, "Snap distance", S::SnapDistance, B::OnSave, 4152,
     nullptr, "Very Coarse|Coarse|Medium|Fine|Very Fine"},
    {3, "Scroll wheel", "WheelHold", K::Check, "Click to hold", S::WheelHold, B::AtOnce, 4153},
    {3, "Scroll wheel", "WheelRot", K::Check, "Scroll to rotate", S::WheelRotate, B::AtOnce, 4153},
    {3, "Scroll wheel", "WheelDir", K::Check, "Clockwise", S::WheelClockwise, B::AtOnce, 4153},
    {3, "Left button", "LeftHold", K::Check, "Click to hold", S::LeftHold, B::AtOnce, 4153},
    {3, "Choose Action key", "ActionCtrl", K::Radio, "Ctrl key", S::ActionKeyIsCtrl, B::AtOnce, 4153},
    {3, "Choose Action key", "ActionAlt", K::Radio, "Alt key", S::Count, B::None, 4153},
    // Misc
    {4, "Timer display", "TimSeconds", K::Check, "Show seconds", S::TimerSeconds, B::AtOnce, 4350},
    {4, "Tray appearance", "BoxExplode", K::Check, "Exploding", S::BoxExplode, B::AtOnce, 4351},
    {4, "Initial trays", "BoxCreate", K::Spin, "Create:", S::BoxCreate, B::AtOnce, 4352, nullptr, nullptr, 0,
     99},
    {4, "Initial trays", "BoxHidden", K::Check, "Hidden", S::BoxHidden, B::AtOnce, 4352},
    {4, "Puzzle done", "ZoomDone", K::Check, "Zoom picture", S::ZoomDone, B::AtOnce, 4353},
    {4, "Puzzle done", "ZoomStretch", K::Check, "Stretch picture", S::ZoomStretch, B::AtOnce, 4353},
    {4, "Tip of the jigsaw", "TipDisplay", K::Check, "Enabled", S::TipDisplay, B::AtOnce, 4362},
    {4, "Scale piece positions", "ScalePrim", K::Check, "To size of board", S::ScaleBoard, B::AtOnce, 4354},
    {4, "Scale piece positions", "ScaleTray", K::Check, "To size of tray", S::ScaleTray, B::AtOnce, 4354},
    {4, "Printing", "PrintClear", K::Check, "Clear background", S::PrintClear, B::AtOnce, 4355},
    {4, "Saving jigsaws", "AutoSave", K::Check, "Auto Save", S::AutoSave, B::AtOnce, 4356},
    {4, "Saving jigsaws", "AutoTime", K::Spin, "Every", S::AutoSaveMinutes, B::AtOnce, 4357, nullptr,
     "minutes", 1, 99},
    {4, "Magnifying glass", "MagWindow", K::Radio, "Window", S::Count, B::None, 4255},
    {4, "Magnifying glass", "MagLens", K::Radio, "Lens", S::MagLens, B::AtOnce, 4255},
    {4, "Magnifying glass", "MagCombo", K::Choice, "Magnification:", S::LoupeRatio, B::None, 4256, nullptr,
     "1.5 x|2 x|3 x|4 x"},
};

// A null pointer gives an empty list, "a|b" gives two items, and a string without '|' gives one.
QStringList itemsOf(const char* items)
{
    return items ? QString::fromLatin1(items).split(QLatin1Char('|')) : QStringList();
}

// Creates the widget for one entry under parent and adds it to layout. Only a RadioGroup tolerates
// a null layout, which the caller then places itself; every other kind needs one.
QWidget* makeControl(const TOptionControlDef& def, QWidget* parent, QBoxLayout* layout)
{
    const QString caption = QString::fromLatin1(def.caption);
    QWidget* control = nullptr;
    // Puts the caption in a label left of the widget on a new row, with the widget taking the
    // stretch. The buddy link makes the label's mnemonic focus the widget, and a non-empty
    // labelName lets code find the label. The row is returned so the caller can append more.
    const auto labelled = [&](QWidget* widget, const QString& labelName) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(caption, parent);
        if (!labelName.isEmpty())
            label->setObjectName(labelName);
        label->setBuddy(widget);
        row->addWidget(label);
        row->addWidget(widget, 1);
        layout->addLayout(row);
        return row;
    };
    switch (def.kind) {
    case K::Check:
        control = new QCheckBox(caption, parent);
        layout->addWidget(control);
        break;
    case K::Radio:
        control = new QRadioButton(caption, parent);
        layout->addWidget(control);
        break;
    case K::Button:
        control = new QPushButton(caption, parent);
        layout->addWidget(control);
        break;
    case K::Label:
        control = new QLabel(caption, parent);
        layout->addWidget(control);
        break;
    case K::RadioGroup:
        // The group box shows the caption itself, so no separate label is made.
        control = new TRadioGroup(caption, itemsOf(def.items), parent);
        if (layout)
            layout->addWidget(control);
        break;
    case K::Choice: {
        auto* combo = new QComboBox(parent);
        combo->addItems(itemsOf(def.items));
        control = combo;
        labelled(combo, QString());
        break;
    }
    case K::Spin: {
        auto* spin = new QSpinBox(parent);
        spin->setRange(def.minimum, def.maximum);
        control = spin;
        // "Every" n "minutes" has two labels of its own, enabled with it.
        QHBoxLayout* row = labelled(spin, def.items ? QStringLiteral("AutoTimeLab1") : QString());
        // Among the Spin entries, only AutoTime has items; here the items hold the text shown
        // after the box, not choices.
        if (def.items) {
            auto* after = new QLabel(QString::fromLatin1(def.items), parent);
            after->setObjectName(QStringLiteral("AutoTimeLab2"));
            row->addWidget(after);
        }
        break;
    }
    case K::List: {
        auto* list = new QListWidget(parent);
        list->addItems(itemsOf(def.items));
        control = list;
        layout->addWidget(new QLabel(caption, parent));
        layout->addWidget(list);
        break;
    }
    case K::SoundCombo: {
        auto* combo = new QComboBox(parent);
        // The text may also be a file path.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItem(QStringLiteral("<none>"));
        for (int n = 1; n <= TSounds::BuiltInCount; ++n)
            combo->addItem(BuiltInSoundName(n));
        control = combo;
        labelled(combo, QString());
        break;
    }
    case K::Grid: {
        auto* grid = new QTableWidget(parent);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the vertical bar always shown, the fixed width below leaves exactly FunGridWidth
        // (384 pixels, six 64-pixel cells) for the cells whether or not the rows overflow.
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The cells area keeps its width; the columns are as many cells as fit in it.
        grid->setFixedWidth(FunGridWidth + 2 * grid->frameWidth() +
                            grid->verticalScrollBar()->sizeHint().width());
        // Four rows of the cells it opens with show at once.
        grid->setMinimumHeight(FunGridWidth * 2 / 3 + 2 * grid->frameWidth());
        control = grid;
        // Stretch 1 lets the grid take the group's spare height.
        layout->addWidget(grid, 1, Qt::AlignHCenter);
        break;
    }
    case K::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(def.minimum, def.maximum);
        // The starting value lies inside the 1..5 range that the table gives this slider.
        slider->setValue(2);
        control = slider;
        labelled(slider, QString());
        break;
    }
    }
    // Every kind is named after its entry, so lookup by name finds the control; labels made by
    // labelled keep their own names.
    control->setObjectName(QString::fromLatin1(def.name));
    if (def.hint)
        SetHint(control, QString::fromLatin1(def.hint));
    // Every control gets a help context, including zero when the entry leaves it out.
    SetHelpContext(control, def.helpContext);
    return control;
}

} // namespace

// Button ids equal the item positions, so the group's checked id is the item index.
TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons(new QButtonGroup(this))
{
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        buttons->addButton(item, i);
        layout->addWidget(item);
    }
    // idToggled fires for the button turned off as well as the one turned on. Passing only the
    // "on" call emits one change per switch, whether it came from a click or from setChecked.
    connect(buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit ItemIndexChanged(id);
    });
    // idClicked fires even when the clicked button was already chosen, which toggling does not.
    connect(buttons, &QButtonGroup::idClicked, this, &TRadioGroup::ItemClicked);
}

int TRadioGroup::ItemIndex() const
{
    // Returns -1 when no item is chosen.
    return buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // An index within the items simply checks that button; the exclusive group unchecks the old
    // one.
    if (QAbstractButton* item = buttons->button(index)) {
        item->setChecked(true);
        return;
    }
    // An exclusive group keeps one button on; none is chosen only with the rule lifted.
    if (QAbstractButton* checked = buttons->checkedButton()) {
        buttons->setExclusive(false);
        checked->setChecked(false);
        buttons->setExclusive(true);
        // Unchecking emits idToggled with false, which the filter above drops, so -1 is announced
        // by hand. If nothing was chosen, nothing changes and nothing is emitted.
        emit ItemIndexChanged(-1);
    }
}

int TRadioGroup::Count() const
{
    return int(buttons->buttons().size());
}

QRadioButton* TRadioGroup::Item(int index) const
{
    // An index without a button gives null.
    return qobject_cast<QRadioButton*>(buttons->button(index));
}

std::span<const TOptionControlDef> OptionControls()
{
    return Controls;
}

// Expects at most five sheets, one for each entry of OptionPageHelp.
void BuildOptionPages(std::span<QWidget* const> sheets)
{
    // The groups of a page stand in two columns, so the dialog fits a small screen.
    std::map<std::pair<int, std::string>, QVBoxLayout*> groups;
    for (int page = 0; page < int(sheets.size()); ++page) {
        auto* layout = new QGridLayout(sheets[page]);
        SetHelpContext(sheets[page], OptionPageHelp[page]);
        int count = 0;
        for (const TOptionControlDef& def : Controls) {
            if (def.page != page)
                continue;
            // The first lookup of a page and group inserts a null layout, which marks that no box
            // exists yet.
            auto& group = groups[{page, def.group}];
            // A radio group captioned as its group is that group's box itself.
            if (!group && def.kind == K::RadioGroup && std::string_view(def.group) == def.caption) {
                // The radio group stands in the page grid on its own, and its map entry stays
                // null. Boxes fill the grid two to a row: count 0 goes to (0,0), 1 to (0,1), 2 to
                // (1,0).
                layout->addWidget(makeControl(def, sheets[page], nullptr), count / 2, count % 2);
                ++count;
                continue;
            }
            if (!group) {
                auto* box = new QGroupBox(QString::fromLatin1(def.group), sheets[page]);
                group = new QVBoxLayout(box);
                layout->addWidget(box, count / 2, count % 2);
                ++count;
            }
            // The box owns its layout, so controls become children of the group box.
            makeControl(def, group->parentWidget(), group);
        }
        // The row after the last filled one absorbs spare height and keeps the boxes at the top.
        // With five boxes, rows 0–2 are used and (5+1)/2 puts the stretch on row 3; with four, it
        // goes on row 2.
        layout->setRowStretch((count + 1) / 2, 1);
    }
}
