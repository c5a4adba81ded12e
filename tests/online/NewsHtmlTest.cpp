/*
 * Tests CleanNewsHtml, which cuts news markup down to a small set of tags and attributes. The
 * first table pins the exact output for tags, attributes, entities and broken markup. The second
 * feeds oversized and deeply nested input and checks only bounds: nesting depth, picture count,
 * length, and that neither table nor size survives anywhere. deepestNesting also checks that the
 * output is well formed while it measures.
 */
#include "online/NewsHtml.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The deepest nesting of the elements in well-formed markup.
int deepestNesting(const QString& html)
{
    // Sees only lowercase tags: group 1 is the slash and group 2 the name, so uppercase output
    // would go uncounted.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z]+)[^>]*>"));
    int depth = 0;
    int deepest = 0;
    for (const QRegularExpressionMatch& m : tag.globalMatch(html)) {
        // br and img have no closing tag, so they do not change the depth.
        if (m.captured(2) == QLatin1String("br") || m.captured(2) == QLatin1String("img"))
            continue;
        depth += m.captured(1).isEmpty() ? 1 : -1;
        // A depth below zero means a close tag with no opener.
        EXPECT_GE(depth, 0) << html.left(200).toStdString();
        deepest = std::max(deepest, depth);
    }
    EXPECT_EQ(depth, 0) << "every element is closed";
    return deepest;
}

} // namespace

TEST(NewsHtml, KeepsOnlyWhatAMessageNeeds)
{
    struct Case {
        const char* html;
        const char* kept;
    };
    // Each row pairs an input with its exact output. For example, <b><i>x</b>y</i> gives
    // <b><i>x</i></b>y: the </b> first closes the i opened inside it, and the later stray </i> is
    // dropped. &#233; and &#x1F600; stay, while &#0;, &#99999999; and &#xD800; are escaped as
    // text. A five-digit colour such as #12345 loses its attribute.
    const Case cases[] = {
        {"<table cellpadding=2147483647><tr><td>x</td></tr></table>", "x"},
        {"<b>bold</b> <i>it</i> <u>u</u><br><p>para</p>", "<b>bold</b> <i>it</i> <u>u</u><br><p>para</p>"},
        {"<B>X</B><STRONG>s</STRONG><em>e</em>", "<b>X</b><strong>s</strong><em>e</em>"},
        {"<a href=\"example.com\" onclick=\"evil()\" style=\"font-size:900px\">x</a>",
         "<a href=\"example.com\">x</a>"},
        {"<a href='q\"x'>l</a><a href=\"x>y\">m</a>", "<a href=\"q&quot;x\">l</a><a href=\"x&gt;y\">m</a>"},
        // The links the body's "http://" addresses become.
        {"<a href=\"x.example/&quot;onclick=&quot;y\">t</a>",
         "<a href=\"x.example/&quot;onclick=&quot;y\">t</a>"},
        {"<font color=\"#ff0000\" size=\"7\" face=\"x\">red</font><font color=Navy>n</font>",
         "<font color=\"#ff0000\">red</font><font color=\"Navy\">n</font>"},
        {"<font color=\"red;font-size:999px\">x</font><font color=\"#12345\">y</font>",
         "<font>x</font><font>y</font>"},
        {"<p style=\"padding:99999px\" align=center>p</p>", "<p>p</p>"},
        {"<img src=\"Skins/misty.jpg\" width=2147483647 height=2147483647/>",
         "<img src=\"Skins/misty.jpg\">"},
        {"<img width=5>no picture", "no picture"},
        {"<div><h1>Big</h1><ul><li>one</li></ul></div>", "Bigone"},
        {"<style>p { padding: 9999px }</style><SCRIPT>alert(1)</script >ok", "ok"},
        {"<title>t</title><!-- <b>hidden</b> -->shown<!DOCTYPE html><?xml?>", "shown"},
        {"a < b && c > d <3", "a &lt; b &amp;&amp; c &gt; d &lt;3"},
        {"&amp; &eacute; &#233; &#x1F600; &#0; &#99999999; &#xD800; &;",
         "&amp; &eacute; &#233; &#x1F600; &amp;#0; &amp;#99999999; &amp;#xD800; &amp;;"},
        // Whatever the order of the tags, the result is well formed.
        {"<b>unclosed", "<b>unclosed</b>"},
        {"</b>stray</i>", "stray"},
        {"<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        {"<p>one<p>two", "<p>one</p><p>two</p>"},
        {"<a href=a>one<a href=b>two", "<a href=\"a\">one</a><a href=\"b\">two</a>"},
        {"text<b unterminated", "text"},
        {"<a href=\"never closed>x", ""},
        {"<script>never closed", ""},
    };
    // The input is printed with any failure, so a failing row can be found.
    for (const Case& c : cases)
        EXPECT_EQ(CleanNewsHtml(QString::fromUtf8(c.html)), QString::fromUtf8(c.kept)) << c.html;
}

TEST(NewsHtml, BoundsWhatAHostileMessageCanAsk)
{
    struct Case {
        const char* what;
        QString html;
        // The nesting must be reached exactly, not just stayed under.
        int deepest;        // the nesting the result keeps
        int pictures;       // <img> kept
        qsizetype maxChars; // the result's length at most
    };
    // The huge cellpadding shows that table attributes never reach the output along with the
    // tables.
    const QString table = QStringLiteral("<table cellpadding=99999><tr><td>");
    const QString tableEnd = QStringLiteral("</td></tr></table>");
    // For example, 1,000 nested tables keep only the x, so depth 0 and length 1. 1,000 unclosed
    // <b> are cut to NewsHtml::MaxDepth and all closed. The row after the picture flood keeps both
    // pictures, so the limit applies to each call.
    const Case cases[] = {
        {"1,000 nested tables", table.repeated(1000) + u'x' + tableEnd.repeated(1000), 0, 0, 1},
        {"1,000 nested bold", QStringLiteral("<b>").repeated(1000) + u'x', NewsHtml::MaxDepth, 0, 300},
        {"nested fonts", QStringLiteral("<font color=red size=7><u><i>").repeated(400) + u'x',
         NewsHtml::MaxDepth, 0, 1000},
        {"1,000 pictures of one file", QStringLiteral("<img src=\"Skins/misty.jpg?N\">").repeated(1000), 0,
         NewsHtml::MaxPictures, 1000},
        // Each message has its own pictures: the one before spent them.
        {"a message after one that spent the pictures",
         QStringLiteral("<img src=\"a.png\"><img src=\"b.png\">"), 0, 2, 100},
        {"1 MB of paragraphs", QStringLiteral("<p>x</p>").repeated(128 * 1024), 1, 0,
         NewsHtml::MaxTags * 8 + NewsHtml::MaxTextChars},
        {"1 MB of line breaks", QStringLiteral("<br>").repeated(256 * 1024), 0, 0, NewsHtml::MaxTags * 4},
        {"1 MB of text", QStringLiteral("words ").repeated(180 * 1024), 0, 0, NewsHtml::MaxTextChars},
        {"1 MB of ampersands", QStringLiteral("&").repeated(1024 * 1024), 0, 0, NewsHtml::MaxTextChars * 5},
        {"an address of 1 MB",
         QStringLiteral("<a href=\"") + QStringLiteral("a").repeated(1024 * 1024) + "\">x</a>", 1, 0, 20},
    };
    for (const Case& c : cases) {
        const QString kept = CleanNewsHtml(c.html);
        EXPECT_EQ(deepestNesting(kept), c.deepest) << c.what;
        EXPECT_EQ(kept.count(QStringLiteral("<img ")), c.pictures) << c.what;
        EXPECT_LE(kept.size(), c.maxChars) << c.what;
        // The words table and size must not appear in tags, attributes or text.
        EXPECT_FALSE(kept.contains(QStringLiteral("table"))) << c.what;
        EXPECT_FALSE(kept.contains(QStringLiteral("size"))) << c.what;
    }
}
