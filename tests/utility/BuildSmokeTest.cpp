/*
 * Checks that TempDir creates its directory on construction and removes it when the object leaves
 * scope.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixtures/TempDir.h"

TEST(TestSupport, TempDirIsCreatedAndRemoved)
{
    std::filesystem::path kept;
    {
        TestSupport::TempDir dir;
        kept = dir.Path();
        EXPECT_TRUE(std::filesystem::is_directory(kept));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}
