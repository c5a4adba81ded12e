// The notice buttons of the opening screen's control panel (the mailbox's
// envelope and the news) lie beside the heading's lines: the heading's text
// keeps clear of every notice shown, whatever the panel shows and however
// high it is, and a notice that comes after the heading was drawn moves the
// text aside.
#include "MainFormFixture.h"
#include "SmallJigsaw.h"

#include "app/mainwindow/CtrlPanelInfo.h"
#include "app/mainwindow/MainOnline.h"
#include "core/CtrlPanel.h"
#include "core/MyBitmaps.h"
#include "engine/Jigsaw.h"
#include "library/Library.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QTest>

#include <array>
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
        if (!node)
            ASSERT_NO_FATAL_FAILURE(node = madeJigsaw(QStringLiteral("lighthouse.jsm"), longCreator));
        JigFolders->SelectNode(JigFolders->Root(), selected ? node : nullptr, true);
        JigFolders->PanelChanged = true;
        repaintPanel();
    }

    // A jigsaw by the creator in the library, read again with it.
    TJigNode* madeJigsaw(const QString& file, const QString& creator)
    {
        EXPECT_TRUE(MakeSmallJigsaw(*JigsawObj, library + file, QStringLiteral("Lighthouse"), creator));
        JigsawObj->Clear();
        JigsawObj->SetMode(jmChoose);
        ReloadLibrary(true);
        TJigNode* made = JigFolders->Root()->FindNodeByFileName(file);
        EXPECT_NE(made, nullptr);
        return made;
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

    // Both notices hidden, then shown as the case says, the panel repainted.
    void showNotices(TMainOnlineNotices& notices, bool mailbox, bool news)
    {
        notices.setNotice(QStringLiteral("JigMsgBtn"), mailbox, QStringLiteral("mail"));
        notices.setNotice(QStringLiteral("MsgBtn"), news, QStringLiteral("news"));
        repaintPanel();
    }

    QWidget* button(const char* name) const { return form->Control(QString::fromLatin1(name)); }

    static inline const QString longCreator = QStringLiteral("Wilhelmina Bartholomew-Featherstonehaugh");
    QString library;
    TJigNode* node = nullptr;
};

// What of a widget its paint events have drawn since it was last emptied.
class PaintedRegion : public QObject {
public:
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

QByteArray pixelsOf(const TMyBitmap& bitmap)
{
    return QByteArray(reinterpret_cast<const char*>(bitmap.Data()), qsizetype(bitmap.DataSize()));
}

// The heading's raster as it was drawn.
QByteArray headingPixels()
{
    return pixelsOf(CtrlPanelObj->HeadingBitmap);
}

// Where heading line i is drawn, less the room kept at its ends, on the panel.
QRect lineArea(int32_t i)
{
    const int32_t margin = ShownInfoHeading().Margins[size_t(i)];
    return TJigsaw::InfoLineRect(i, CtrlPanelObj->HeadingBitmap.Width)
        .toQRect()
        .adjusted(margin, 0, -margin, 0)
        .translated(headingOnPanel);
}

// The bounding box of line 1's text drawn alone at the font size on a
// heading wide enough for any of it.
QSize lineOneDrawnAt(const QString& text, int32_t fontPx)
{
    TJigsaw::TInfoHeading heading;
    heading.Lines[1] = text;
    heading.Sizes[1] = fontPx;
    TMyBitmap raster;
    raster.SetPixelFormat(pf32bit);
    raster.SetSize(2000, 90);
    TJigsaw::PaintInfoHeading(raster, heading);
    const TRect line = TJigsaw::InfoLineRect(1, raster.Width);
    QRect box;
    for (int32_t y = line.Top; y < line.Bottom; ++y)
        for (int32_t x = line.Left; x < line.Right; ++x)
            if (raster.GetPixel(x, y) >> 24 != 0)
                box |= QRect(x, y, 1, 1);
    return box.size();
}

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

// A notice that comes or goes while the heading shows has the panel drawn
// again by itself: the heading makes room for it, and takes the room back.
TEST_F(NoticeButtons, ANoticeThatComesOrGoesRedrawsTheHeading)
{
    TMainOnlineNotices notices(form.get());
    for (const char* name : {"JigMsgBtn", "MsgBtn"}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(select(true));
        showNotices(notices, false, false);
        const QByteArray whole = headingPixels();
        const QRegion heading(QRect(
            headingOnPanel, QSize(CtrlPanelObj->HeadingBitmap.Width, CtrlPanelObj->HeadingBitmap.Height)));
        PaintedRegion painted(form->CtrlPanel);
        notices.setNotice(QString::fromLatin1(name), true, QStringLiteral("notice"));
        QTest::qWait(50); // no repaint asked for here: the notice asks for it
        EXPECT_TRUE((heading - painted.region).isEmpty()) << "the whole heading drawn again";
        EXPECT_NE(headingPixels(), whole) << "the heading made room for the notice";
        for (const QRect& line : headingText())
            EXPECT_FALSE(line.intersects(button(name)->geometry()));
        painted.region = QRegion();
        notices.setNotice(QString::fromLatin1(name), false, QString());
        QTest::qWait(50);
        EXPECT_TRUE((heading - painted.region).isEmpty()) << "the whole heading drawn again";
        EXPECT_EQ(headingPixels(), whole) << "the heading took the room back";
    }
}

// A hidden notice takes no room: with neither shown, every line has the
// heading's whole width, as the heading is drawn without notices at all.
TEST_F(NoticeButtons, AHiddenNoticeTakesNoRoom)
{
    TMainOnlineNotices notices(form.get());
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a jigsaw" : "nothing selected");
        ASSERT_NO_FATAL_FAILURE(select(selected));
        showNotices(notices, true, true);
        showNotices(notices, false, false);
        EXPECT_EQ(ShownInfoHeading().Margins, (std::array<int32_t, 4>{}));
        TMyBitmap whole;
        whole.SetPixelFormat(pf32bit);
        whole.SetSize(CtrlPanelObj->HeadingBitmap.Width, CtrlPanelObj->HeadingBitmap.Height);
        TJigsaw::TInfoHeading withoutNotices = ShownInfoHeading();
        withoutNotices.Margins = {};
        TJigsaw::PaintInfoHeading(whole, withoutNotices);
        EXPECT_EQ(headingPixels(), pixelsOf(whole));
    }
}

// Each line beside a notice shown (one, the other or both at once) is drawn
// inside a part of its line that keeps the gap from every notice shown.
TEST_F(NoticeButtons, LinesKeepTheirGapFromEachNoticeShown)
{
    constexpr int gapPixels = 4;
    struct Case {
        const char* what;
        bool mailbox;
        bool news;
    };
    const Case cases[] = {
        {"the envelope", true, false},
        {"the news", false, true},
        {"both at once", true, true},
    };
    TMainOnlineNotices notices(form.get());
    ASSERT_NO_FATAL_FAILURE(select(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showNotices(notices, c.mailbox, c.news);
        const std::vector<QRect> text = headingText();
        ASSERT_EQ(text.size(), 4U);
        int besideNotices = 0;
        for (int32_t i = 0; i < 4; ++i) {
            const QRect area = lineArea(i);
            EXPECT_TRUE(area.contains(text[size_t(i)])) << "line " << i << " is drawn inside its part";
            for (const char* name : {"JigMsgBtn", "MsgBtn"}) {
                const QRect notice = button(name)->geometry();
                if (!button(name)->isVisibleTo(form->CtrlPanel) || notice.bottom() < area.top() ||
                    notice.top() > area.bottom())
                    continue;
                ++besideNotices;
                const int gap = notice.center().x() < area.center().x() ? area.left() - notice.right() - 1
                                                                        : notice.left() - area.right() - 1;
                EXPECT_GE(gap, gapPixels) << "line " << i << " beside " << name;
            }
        }
        EXPECT_GT(besideNotices, 0);
    }
}

// A line too wide for its part beside a notice is drawn smaller first, down
// to 11 pixels, and cut with an ellipsis only when it is still too wide there.
TEST_F(NoticeButtons, ALineBesideANoticeShrinksBeforeItIsCutAndNeverBelowElevenPixels)
{
    constexpr int32_t smallestPx = 11;
    struct Case {
        const char* what;
        QString file;
        QString creator;
        bool fitsSmaller; // the whole line fits at a size from 11 pixels up
    };
    const Case cases[] = {
        {"a name that fits smaller", QStringLiteral("short.jsm"), QStringLiteral("Bartholomew Whitestone"),
         true},
        {"a name too long at any size", QStringLiteral("long.jsm"), longCreator, false},
    };
    TMainOnlineNotices notices(form.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJigNode* made = nullptr;
        ASSERT_NO_FATAL_FAILURE(made = madeJigsaw(c.file, c.creator));
        JigFolders->SelectNode(JigFolders->Root(), made, true);
        JigFolders->PanelChanged = true;
        showNotices(notices, true, true);
        const QString line = ShownInfoHeading().Lines[1];
        const int32_t fullPx = ShownInfoHeading().Sizes[1];
        const int room = lineArea(1).width();
        ASSERT_GT(ShownInfoHeading().Margins[1], 0) << "line 1 lies beside the notices";
        ASSERT_GT(lineOneDrawnAt(line, fullPx).width(), room) << "too wide at its own size";
        ASSERT_EQ(lineOneDrawnAt(line, smallestPx).width() <= room, c.fitsSmaller);
        const QSize drawn = headingText()[1].size();
        if (c.fitsSmaller) {
            // Whole, at a size below its own and not below 11 pixels.
            bool whole = false;
            for (int32_t px = smallestPx; px < fullPx; ++px)
                whole = whole || lineOneDrawnAt(line, px) == drawn;
            EXPECT_TRUE(whole) << "drawn " << drawn.width() << "x" << drawn.height();
        } else {
            // Cut at 11 pixels: its letters as tall as they are at that size.
            EXPECT_EQ(drawn.height(), lineOneDrawnAt(line, smallestPx).height());
            EXPECT_LE(drawn.width(), room);
        }
    }
}
