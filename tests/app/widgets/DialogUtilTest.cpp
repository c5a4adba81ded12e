/*
 * Checks the dialog helpers. ArrangeDialogButtons exchanges Ok's place with Help, or with Cancel
 * when there is no Help, whether the buttons are loose, in a layout or in a QDialogButtonBox, and
 * it caps these buttons' heights. LimitButtonHeight lowers a tall button about its centre. Further
 * tests cover copying the main window's font and palette into a dialog, raising flat tool buttons
 * while hovered, parking a bar above its form and back, and finding the nearest existing folder
 * for a file dialog.
 */
#include "app/widgets/DialogUtil.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One button to create: its object name, and the ButtonKindProperty value when kind is set.
struct TButtonEntry {
    const char* name;
    const char* kind; // dynamic property, nullptr for none
};

// A dialog with buttons 80 x 40 in a row at y = 100, x = 10, 110, 210, ...
class ButtonDialog {
public:
    // Buttons are placed 100 pixels apart in the order given, so each expected x names the slot a
    // button ended in: 10 first, 110 second, 210 third.
    explicit ButtonDialog(const std::vector<TButtonEntry>& entries)
    {
        int x = 10;
        for (const TButtonEntry& entry : entries) {
            auto* button = new QPushButton(&dialog);
            button->setObjectName(QLatin1String(entry.name));
            if (entry.kind)
                button->setProperty(ButtonKindProperty, QLatin1String(entry.kind));
            button->setGeometry(x, 100, 80, 40);
            buttons.push_back(button);
            x += 100;
        }
    }
    // The x of each button, in creation order.
    std::vector<int> lefts() const
    {
        std::vector<int> result;
        for (const QPushButton* b : buttons)
            result.push_back(b->x());
        return result;
    }
    QDialog dialog;
    std::vector<QPushButton*> buttons;
};

} // namespace

TEST(ArrangeDialogButtons, ExchangesOkWithHelpOrElseCancel)
{
    // Each case lists the expected x of every button in creation order. In the first, Ok at 10 and
    // Help at 210 change places while Cancel keeps 110. With no Help, Ok swaps with Cancel, and
    // with no Ok nothing moves. Names match in any letter case, and ButtonKindProperty counts like
    // a name. With two Ok buttons, the later one at 110 is exchanged and ends at 210.
    const struct {
        const char* title;
        std::vector<TButtonEntry> entries;
        std::vector<int> lefts;
    } cases[] = {
        {"ok cancel help",
         {{"OkBtn", nullptr}, {"CancelBtn", nullptr}, {"HelpBtn", nullptr}},
         {210, 110, 10}},
        {"letter case", {{"okbtn", nullptr}, {"HELPBTN", nullptr}}, {110, 10}},
        {"ok cancel", {{"OkBtn", nullptr}, {"CancelBtn", nullptr}}, {110, 10}},
        {"no ok", {{"CancelBtn", nullptr}, {"HelpBtn", nullptr}}, {10, 110}},
        {"by kind", {{"b1", "OK"}, {"b2", "help"}, {"b3", "Cancel"}}, {110, 10, 210}},
        {"help before cancel",
         {{"HelpBtn", nullptr}, {"OkBtn", nullptr}, {"CancelBtn", nullptr}},
         {110, 10, 210}},
        {"later ok wins", {{"OkBtn", nullptr}, {"OKBTN", nullptr}, {"CancelBtn", nullptr}}, {10, 210, 110}},
        {"other buttons", {{"OkBtn", nullptr}, {"MoreBtn", nullptr}}, {10, 110}},
    };
    for (const auto& c : cases) {
        ButtonDialog form(c.entries);
        ArrangeDialogButtons(&form.dialog);
        EXPECT_EQ(form.lefts(), c.lefts) << c.title;
    }
}

TEST(ArrangeDialogButtons, LimitsOnlyTheThreeButtons)
{
    ButtonDialog form({{"CancelBtn", nullptr}, {"HelpBtn", nullptr}, {"MoreBtn", nullptr}});
    form.dialog.move(300, 200);
    ArrangeDialogButtons(&form.dialog);
    // Cancel and Help, 40 high, are cut to 32 about the same centre (100 + 20 = 104 + 16 = 120);
    // MoreBtn keeps its 40, and the dialog does not move.
    EXPECT_EQ(form.buttons[0]->geometry(), QRect(10, 104, 80, 32));
    EXPECT_EQ(form.buttons[1]->geometry(), QRect(110, 104, 80, 32));
    EXPECT_EQ(form.buttons[2]->geometry(), QRect(210, 100, 80, 40));
    EXPECT_EQ(form.dialog.pos(), QPoint(300, 200));
}

TEST(LimitButtonHeight, KeepsTheCentre)
{
    const struct {
        int height;
        QRect result;
    } cases[] = {{32, {0, 50, 60, 32}}, {20, {0, 50, 60, 20}}, {41, {0, 54, 60, 32}}, {60, {0, 64, 60, 32}}};
    for (const auto& c : cases) {
        QPushButton button;
        button.setGeometry(0, 50, 60, c.height);
        LimitButtonHeight(&button);
        EXPECT_EQ(button.geometry(), c.result) << c.height;
    }
}

namespace {

// A dialog laid out as Qt Designer lays one out: a text above a row of buttons.
struct TLaidOutDialog {
    QDialog dialog;
    QHBoxLayout* row = nullptr;

    // The blank widget stands for the text, and buttons go into the row under it in the order
    // added.
    TLaidOutDialog()
    {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(new QWidget(&dialog));
        row = new QHBoxLayout;
        column->addLayout(row);
    }
    QPushButton* addButton(const char* name, int minimumHeight = 0)
    {
        auto* button = new QPushButton(QString::fromLatin1(name), &dialog);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(minimumHeight);
        row->addWidget(button);
        return button;
    }
    // Lays the dialog out again as a resize would.
    void relayout()
    {
        dialog.resize(dialog.width() + 1, dialog.height());
        // activate applies the new layout at once instead of waiting for a later event.
        dialog.layout()->activate();
    }
};

} // namespace

TEST(ArrangeDialogButtons, ButtonsInALayoutExchangeTheirPlaces)
{
    struct TCase {
        std::vector<const char*> names;
        std::vector<const char*> order; // left to right afterwards
    };
    // A layout keeps its own item order, so the exchange shows only in the x values read after
    // relayout. With MoreBtn and Ok, and no Help or Cancel, the order stays.
    const TCase cases[] = {
        {{"OkBtn", "CancelBtn", "HelpBtn"}, {"HelpBtn", "CancelBtn", "OkBtn"}},
        {{"OkBtn", "CancelBtn"}, {"CancelBtn", "OkBtn"}},
        {{"MoreBtn", "OkBtn"}, {"MoreBtn", "OkBtn"}},
    };
    for (const TCase& c : cases) {
        TLaidOutDialog form;
        for (const char* name : c.names)
            form.addButton(name);
        form.dialog.show();
        ArrangeDialogButtons(&form.dialog);
        form.relayout();
        QList<QPushButton*> buttons = form.dialog.findChildren<QPushButton*>();
        // Sorting by x gives the left-to-right order on screen that each case lists.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        std::vector<std::string> order;
        for (const QPushButton* button : buttons)
            order.push_back(button->objectName().toStdString());
        EXPECT_EQ(order, std::vector<std::string>(c.order.begin(), c.order.end())) << c.names.size();
    }
}

TEST(ArrangeDialogButtons, ButtonBoxOfADesignedDialogPutsOkWhereHelpWas)
{
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                     &dialog);
    column->addWidget(box);
    dialog.resize(400, 100);
    dialog.show();
    QWidget* ok = box->button(QDialogButtonBox::Ok);
    QWidget* help = box->button(QDialogButtonBox::Help);
    QWidget* cancel = box->button(QDialogButtonBox::Cancel);
    // The buttons sit inside the box, so their x is mapped into dialog coordinates to compare
    // before and after.
    const int okBefore = ok->mapTo(&dialog, QPoint()).x();
    const int helpBefore = help->mapTo(&dialog, QPoint()).x();
    ArrangeDialogButtons(&dialog);
    // A change of font lays a button box out in its own order again.
    QFont font = dialog.font();
    // The larger font, the resize, the activate and the processEvents make the box lay its buttons
    // out again, so the test sees whether the exchange survives that.
    font.setPointSize(font.pointSize() + 1);
    dialog.setFont(font);
    dialog.resize(401, 100);
    column->activate();
    QCoreApplication::processEvents();
    const int okAfter = ok->mapTo(&dialog, QPoint()).x();
    const int helpAfter = help->mapTo(&dialog, QPoint()).x();
    // Ok and Help must have changed sides, whichever side the box's own order put them on at
    // first.
    EXPECT_NE(okBefore < helpBefore, okAfter < helpAfter);
    const int cancelAfter = cancel->mapTo(&dialog, QPoint()).x();
    EXPECT_TRUE((okAfter < cancelAfter) == (cancelAfter < helpAfter)) << "Cancel stays between";
    for (const QWidget* button : {ok, help, cancel})
        EXPECT_LE(button->maximumHeight(), MaxDialogButtonHeightPixels);
}

TEST(LimitButtonHeight, ButtonInALayoutStaysLimitedAndCentred)
{
    TLaidOutDialog form;
    // MoreBtn's minimum of 48 keeps the row 48 high, so its centre is the row centre that the
    // limited button must keep.
    QPushButton* tall = form.addButton("OkBtn", 48);
    QPushButton* other = form.addButton("MoreBtn", 48);
    tall->setMinimumHeight(0);
    tall->setFixedHeight(48);
    form.dialog.show();
    form.relayout();
    const int centre = other->geometry().center().y();
    // setFixedHeight also set the minimum to 48; clearing it leaves nothing holding the button
    // above the cap that LimitButtonHeight sets.
    tall->setMinimumHeight(0);
    LimitButtonHeight(tall);
    form.relayout();
    EXPECT_EQ(tall->height(), MaxDialogButtonHeightPixels);
    EXPECT_LE(std::abs(tall->geometry().center().y() - centre), 1);
}

TEST(ApplyDialogFont, TakesTheMainWindowFontAndColour)
{
    QDialog dialog;
    auto* label = new QWidget(&dialog);
    {
        // The scope ends mainForm's life, so the second call below finds no main window.
        QWidget mainForm;
        // This object name is what makes the widget count as the main window for ApplyDialogFont.
        mainForm.setObjectName("MainForm");
        QFont font("DejaVu Sans");
        font.setPointSize(17);
        mainForm.setFont(font);
        QPalette palette = mainForm.palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        mainForm.setPalette(palette);

        ApplyDialogFont(&dialog);
        EXPECT_EQ(dialog.font().family(), "DejaVu Sans");
        EXPECT_EQ(dialog.font().pointSize(), 17);
        EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(label->font().pointSize(), 17); // children inherit it
    }
    // Without a main window: the application's font.
    ApplyDialogFont(&dialog);
    EXPECT_EQ(dialog.font().family(), QApplication::font().family());
    EXPECT_EQ(dialog.font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(dialog.palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
}

namespace {
// Sends a hover enter or leave straight to the widget without a real mouse; the enter event's
// local, scene and global positions are all (1, 1).
void sendHover(QWidget* widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}
} // namespace

TEST(SpeedOver, FlatButtonsAreRaisedWhileHovered)
{
    QWidget form;
    auto* flat = new QToolButton(&form);
    flat->setAutoRaise(true);
    auto* raised = new QToolButton(&form);
    raised->setAutoRaise(false);
    // Installed on the form, it covers the tool buttons already inside it.
    InstallSpeedOver(&form);
    InstallSpeedOver(&form); // a second install adds nothing

    sendHover(flat, true);
    EXPECT_FALSE(flat->autoRaise());
    sendHover(flat, false);
    EXPECT_TRUE(flat->autoRaise());
    // After two installs, the flat button has exactly one direct child object.
    EXPECT_EQ(flat->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);

    // Not flat at installation: no handlers.
    sendHover(raised, false);
    // With no handler, a leave does not make it flat.
    EXPECT_FALSE(raised->autoRaise());
}

TEST(SpeedOver, HandlersSwitchFlatness)
{
    QToolButton button;
    button.setAutoRaise(true);
    // The handlers work when called directly: enter clears autoRaise and leave sets it.
    TSpeedOver::ButtonMouseEnter(&button);
    EXPECT_FALSE(button.autoRaise());
    TSpeedOver::ButtonMouseLeave(&button);
    EXPECT_TRUE(button.autoRaise());
}

TEST(ParkControl, MovesAboveTheFormAndBack)
{
    QWidget form;
    auto* bar = new QWidget(&form);
    bar->setGeometry(5, 10, 200, 30);

    ParkControl(bar);
    // Parking sets y to minus the height, -30, keeps x, and stores the old top of 10 in the
    // control's tag.
    EXPECT_EQ(bar->pos(), QPoint(5, -30));
    EXPECT_EQ(ControlTag(bar), 10);
    ParkControl(bar); // already parked: the kept top stays
    EXPECT_EQ(ControlTag(bar), 10);
    UnparkControl(bar);
    EXPECT_EQ(bar->pos(), QPoint(5, 10));

    SetControlTag(bar, -1);
    bar->move(5, 40);
    UnparkControl(bar); // a negative tag keeps the control where it is
    EXPECT_EQ(bar->pos(), QPoint(5, 40));
}

TEST(ParkControl, BarVisibilityParksHiddenBars)
{
    QWidget form;
    auto* bar = new QWidget(&form);
    bar->setGeometry(0, 20, 100, 25);

    bar->setVisible(false);
    // Hidden, the bar is parked at minus its height, -25.
    ApplyBarVisibility(bar);
    EXPECT_EQ(bar->y(), -25);
    bar->setVisible(true); // the form itself is not shown yet
    // It returns to 20 although the form is not shown, so the bar's own shown setting decides, not
    // whether it is on screen.
    ApplyBarVisibility(bar);
    EXPECT_EQ(bar->y(), 20);
}

TEST(ParkControl, UnsetTagMeansTop)
{
    QWidget form;
    auto* bar = new QWidget(&form);
    bar->setGeometry(0, -25, 100, 25);
    // A tag that was never set reads as 0, so unparking puts the bar at y 0.
    EXPECT_EQ(ControlTag(bar), 0);
    ApplyBarVisibility(bar); // a new child counts as visible
    EXPECT_EQ(bar->y(), 0);
}

// A file dialog opens in a folder that exists, so it never takes a missing
// folder's name ("Pictures") for a file name.
TEST(NearestExistingFolder, ClimbsToAnExistingFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Made absolute so the expected value compares equal to NearestExistingFolder's result.
    const QString base = QDir(temp.path()).absolutePath();
    EXPECT_EQ(NearestExistingFolder(base), base);
    EXPECT_EQ(NearestExistingFolder(base + QStringLiteral("/Pictures")), base);
    // Several missing levels are climbed until a folder exists, and an empty path gives the home
    // folder.
    EXPECT_EQ(NearestExistingFolder(base + QStringLiteral("/Pictures/2024/May")), base);
    EXPECT_EQ(NearestExistingFolder(QString()), QDir::homePath());
}
