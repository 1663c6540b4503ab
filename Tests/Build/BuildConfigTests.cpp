#include <gtest/gtest.h>
#include "QuarnConfig.h"

// The sanitizers replace the allocator; a build that also replaces operator new would
// hide every heap fault from them.
TEST(BuildConfig, SanitizerBuildsDoNotReplaceGlobalNew)
{
    if (QUARN_SANITIZE_ADDRESS || QUARN_SANITIZE_THREAD)
    {
        EXPECT_EQ(0, QUARN_REPLACE_GLOBAL_NEW);
    }
    EXPECT_FALSE(QUARN_SANITIZE_ADDRESS && QUARN_SANITIZE_THREAD);
}
