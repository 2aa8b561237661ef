/*
 * Checks loading a shared library by path and looking up functions by name, including what a
 * library that did not load answers.
 */
#include "utility/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using KTN::Utility::SharedLibrary;

TEST(SharedLibrary, EmptyPathLoadsNothing) {
    const SharedLibrary library("");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetFunction("cos"), nullptr);
    EXPECT_FALSE(SharedLibrary::LoadFromCString(nullptr).IsLoaded());
}

TEST(SharedLibrary, FindsExportedFunctionsByExactName) {
    const SharedLibrary library("libm.so.6");
    ASSERT_TRUE(library.IsLoaded());
    // The library hands out an untyped address, so the cast has to state the real signature of
    // cos; the null check must come before the call through it.
    const auto cosine = reinterpret_cast<double (*)(double)>(library.GetFunction("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library.GetFunction("COS"), nullptr);
    EXPECT_EQ(library.GetFunction(""), nullptr);
    EXPECT_EQ(library.GetFunction(nullptr), nullptr);
    EXPECT_NE(library.GetFunctionByString("sin"), nullptr);
}

TEST(SharedLibrary, AFailedLoadKeepsThePathAndTheReason) {
    const SharedLibrary library("/nonexistent/library.so");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(library.GetPath(), "/nonexistent/library.so");
    EXPECT_FALSE(library.GetLoadError().empty());
}

} // namespace
