#pragma once

#include "core/SettingsTable.h"

#include <QGroupBox>
#include <QStringList>

#include <span>

class QButtonGroup;
class QRadioButton;
class QWidget;

// The Preferences' controls, page by page, and the one table that binds each
// to its setting of the settings store.
enum class TOptionKind {
    Check,
    Radio,
    RadioGroup,
    Choice,
    Spin,
    Button,
    List,
    SoundCombo,
    Grid,
    Slider,
    Label
};

// AtOnce: the store takes every change; OnSave: only Save writes it (the
// dialog reads it where the game keeps it); None: the control has no setting.
enum class TOptionBinding { None, AtOnce, OnSave };

struct TOptionControlDef {
    int page; // 0 Sounds, 1 Fun pieces, 2 Display, 3 Mouse, 4 Misc
    const char* group;
    const char* name;
    TOptionKind kind;
    const char* caption;
    TSetting setting = TSetting::Count;
    TOptionBinding binding = TOptionBinding::None;
    int helpContext = 0;
    const char* hint = nullptr;
    // Choices and lists: the items, separated by "|".
    const char* items = nullptr;
    int minimum = 0;
    int maximum = 0;
};

std::span<const TOptionControlDef> OptionControls();

// The pages' help contexts, in tab order.
inline constexpr int OptionPageHelp[] = {3900, 5000, 4000, 4100, 4300};

// Lays out every control of the table on its page (five sheets in tab order).
void BuildOptionPages(std::span<QWidget* const> sheets);

// A captioned group of radio buttons, one per item, whose value is the index
// of the chosen item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

    int ItemIndex() const;
    // An index outside the items chooses none.
    void SetItemIndex(int index);
    int Count() const;
    QRadioButton* Item(int index) const;

signals:
    // The choice changed, by the player or by code.
    void ItemIndexChanged(int index);
    // The player clicked an item (also the one already chosen).
    void ItemClicked(int index);

private:
    QButtonGroup* buttons = nullptr;
};

// The width of the fun-piece grid's cells area: six cells of the first
// preview size the dialog opens with.
inline constexpr int FunGridWidth = 6 * 64;
