#include "app/Startup.h"

#include <gtest/gtest.h>

TEST(Startup, TitleAndVersionNumber)
{
    const TStartup startup;
    EXPECT_EQ(startup.Title(), "Tessellora");
    EXPECT_EQ(startup.VersionTitle(), "7.41");
}
