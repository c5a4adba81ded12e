// The Help menu items and the help key open pages that exist.
#include "MainFormFixture.h"

#include "app/Application.h"
#include "core/UtilFiles.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QUrl>

namespace {

// Registers itself as the handler for file URLs, so any file URL that QDesktopServices opens is
// recorded in opened instead of reaching a viewer. The destructor removes the handler, so each
// catcher only sees what opens in its own scope.
class TPageCatcher : public QObject {
    Q_OBJECT
public:
    TPageCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~TPageCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toLocalFile(); }
};

// The page's path under the program folder's Help/MkDocs, with .html added.
QString helpPage(const char* name)
{
    return ProgramFolder() + QStringLiteral("Help/MkDocs/") + QLatin1String(name) + QStringLiteral(".html");
}

} // namespace

TEST_F(MainFormTest, HelpItemsOpenTheirPages)
{
    showForm();
    const struct {
        const char* item;
        const char* page;
    } cases[] = {{"HelpSearchItem", "index"}, {"WhatsNewItem", "index"}, {"HelpFAQ", "FAQ"}};
    for (const auto& c : cases) {
        // A new catcher for each item, so opened holds only that item's page.
        TPageCatcher catcher;
        form->Action(QLatin1String(c.item))->trigger();
        ASSERT_EQ(catcher.opened, QStringList{helpPage(c.page)}) << c.item;
        EXPECT_TRUE(QFile::exists(catcher.opened.front())) << c.item;
    }
}

TEST_F(MainFormTest, HelpKeyOpensThePageOfTheWindow)
{
    showForm();
    TPageCatcher catcher;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // What the application object does with every key before the toolkit does.
    EXPECT_TRUE(HandleApplicationEvent(form->PaintBox1, &press));
    ASSERT_EQ(catcher.opened, QStringList{helpPage("index")});
    EXPECT_TRUE(QFile::exists(catcher.opened.front()));
}

#include "HelpMenuTest.moc"
