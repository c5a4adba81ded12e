// The notice buttons of the opening screen's control panel (the mailbox's
// envelope and the news) lie beside the heading's lines: the heading's text
// keeps clear of every notice shown, whatever the panel shows and however
// high it is, and a notice that comes after the heading was drawn moves the
// text aside.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/mainwindow/MainOnline.h"
#include "core/CtrlPanel.h"
#include "core/MyBitmaps.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QCoreApplication>
#include <QRect>

#include <vector>

namespace {

// Where the heading raster lies on the panel.
const QPoint headingOnPanel(16, 65);

class NoticeButtons : public MainFormTest {
protected:
    NoticeButtons() { library = showWithEmptyLibrary(); }

    // A saved jigsaw whose creator's name fills a heading line, selected
    // or not.
    void select(bool selected)
    {
        if (!node) {
            ASSERT_TRUE(MakeSmallJigsaw(*JigsawObj, library + QStringLiteral("lighthouse.jsm"),
                                        QStringLiteral("Lighthouse"),
                                        QStringLiteral("Wilhelmina Bartholomew-Featherstonehaugh")));
            JigsawObj->Clear();
            JigsawObj->SetMode(jmChoose);
            ReloadLibrary(true);
            node = JigFolders->Root()->FindNodeByFileName(QStringLiteral("lighthouse.jsm"));
            ASSERT_NE(node, nullptr);
        }
        JigFolders->SelectNode(JigFolders->Root(), selected ? node : nullptr, true);
        JigFolders->PanelChanged = true;
        repaintPanel();
    }

    void repaintPanel()
    {
        form->CtrlPanel->repaint();
        QCoreApplication::processEvents();
    }

    // The panel's text as drawn: the bounding box of the heading's pixels in
    // each line, in the panel's coordinates.
    static std::vector<QRect> headingText()
    {
        const TMyBitmap& heading = CtrlPanelObj->HeadingBitmap;
        std::vector<QRect> lines;
        for (int32_t i = 0; i < 4; ++i) {
            const TRect line = TJigsaw::InfoLineRect(i, heading.Width);
            QRect box;
            for (int32_t y = line.Top; y < std::min(line.Bottom, heading.Height); ++y)
                for (int32_t x = line.Left; x < line.Right; ++x)
                    if (heading.GetPixel(x, y) >> 24 != 0)
                        box |= QRect(x, y, 1, 1);
            if (!box.isNull())
                lines.push_back(box.translated(headingOnPanel));
        }
        return lines;
    }

    QString library;
    TJigNode* node = nullptr;
};

} // namespace

TEST_F(NoticeButtons, HeadingTextKeepsClearOfEveryNoticeShown)
{
    struct Case {
        const char* what;
        bool selected;
        bool panelOpen;
        bool mailbox;
        bool news;
    };
    const Case cases[] = {
        {"nothing selected, the envelope", false, true, true, false},
        {"nothing selected, the news", false, true, false, true},
        {"nothing selected, both, panel closed", false, false, true, true},
        {"a jigsaw, both", true, true, true, true},
        {"a jigsaw, the envelope, panel closed", true, false, true, false},
    };
    TMainOnlineNotices notices(form.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CtrlPanelObj->SetOpenNow(c.panelOpen);
        notices.setNotice(QStringLiteral("JigMsgBtn"), false, QString());
        notices.setNotice(QStringLiteral("MsgBtn"), false, QString());
        ASSERT_NO_FATAL_FAILURE(select(c.selected));
        const std::vector<QRect> unhindered = headingText();
        ASSERT_FALSE(unhindered.empty());
        // The notices come while the heading shows, as the threads bring them.
        notices.setNotice(QStringLiteral("JigMsgBtn"), c.mailbox, QStringLiteral("mail"));
        notices.setNotice(QStringLiteral("MsgBtn"), c.news, QStringLiteral("news"));
        repaintPanel();
        const std::vector<QRect> text = headingText();
        ASSERT_EQ(text.size(), unhindered.size()) << "every line still shows";
        for (const char* name : {"JigMsgBtn", "MsgBtn"}) {
            const QWidget* button = form->Control(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            if (!button->isVisibleTo(form->CtrlPanel))
                continue;
            for (const QRect& line : text)
                EXPECT_FALSE(line.intersects(button->geometry()))
                    << name << " at " << button->geometry().x() << "," << button->geometry().y()
                    << " covers text at " << line.x() << "," << line.y() << " " << line.width() << "x"
                    << line.height();
        }
        // The title, beside no notice, keeps its place.
        if (c.selected) {
            EXPECT_EQ(text.front(), unhindered.front());
        }
    }
}
