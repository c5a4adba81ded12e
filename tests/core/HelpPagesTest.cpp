// The help pages that the help table names are all there, and their links
// lead to pages that are there too.
#include "core/Util.h"
#include "core/UtilFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace {

QString helpFolder()
{
    // Each topic's page is this folder plus the topic name plus ".html".
    return ProgramFolder() + QStringLiteral("Help/MkDocs/");
}

// Every page name of the help table: the contexts run below 10000.
QSet<QString> helpTopics()
{
    constexpr int32_t LastContext = 9999;
    QSet<QString> names;
    // Contexts that share a page name collapse in the set, so each page is checked once.
    for (int32_t context = 0; context <= LastContext; ++context)
        names.insert(HelpTopicName(context));
    return names;
}

} // namespace

TEST(HelpPages, EveryTopicOfTheHelpTableHasItsPage)
{
    const QSet<QString> topics = helpTopics();
    // Confirms the table was actually read before any file is checked.
    ASSERT_TRUE(topics.contains("index") && topics.contains("FAQ") && topics.contains("WebSite"));
    QStringList missing;
    for (const QString& topic : topics) {
        QFile page(helpFolder() + topic + QStringLiteral(".html"));
        // A page counts as present only if it opens and contains an "<h1>".
        if (!page.open(QIODevice::ReadOnly) || !page.readAll().contains("<h1>"))
            missing << topic;
    }
    missing.sort();
    EXPECT_EQ(missing, QStringList());
}

TEST(HelpPages, LinksBetweenPagesLeadToPages)
{
    // Matches only relative .html targets followed directly by the closing quote; links with a
    // fragment or a colon, such as web addresses, are not matched.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+\\.html)\""));
    const QStringList pages = QDir(helpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    QStringList broken;
    for (const QString& name : pages) {
        QFile page(helpFolder() + name);
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(page.readAll());
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Targets are resolved against the help folder itself, not against the linking page's
            // folder.
            if (!QFile::exists(helpFolder() + target))
                broken << name + " -> " + target;
        }
    }
    EXPECT_EQ(broken, QStringList());
}
