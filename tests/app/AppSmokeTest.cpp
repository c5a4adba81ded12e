/*
 * Checks that the tests run on Qt's offscreen platform.
 */
#include <QApplication>
#include <gtest/gtest.h>

// The other window tests rely on this; on any other platform they would open real windows.
TEST(App, RunsOnTheOffscreenPlatform)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
