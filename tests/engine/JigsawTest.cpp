#include "engine/Jigsaw.h"

#include <gtest/gtest.h>

TEST(Jigsaw, StartsOnTheOpeningScreen)
{
    TJigsaw jigsaw;
    EXPECT_EQ(jigsaw.Mode, jmChoose);
}
