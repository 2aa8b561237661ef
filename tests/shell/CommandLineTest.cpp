/*
 * Follows start arguments through their forms: a UTF-16 line is cut into tokens, becomes a UTF-8
 * list headed by the program path, and is joined into a line again. The second half checks how a
 * packed compiler number is split into major, minor and build for the version texts.
 */
#include "shell/CommandLine.h"
#include "shell/CompilerVersion.h"

#include <gtest/gtest.h>

using namespace KTN::Core;

TEST(CommandLineTest, TokeniserHandsOutExactlyTheArgumentsFound)
{
    struct Case {
        std::u16string line;
        std::vector<std::u16string> tokens;
    };
    const Case cases[] = {
        {u"", {}},
        {u"   ", {}},
        {u"-project \"/my projects/line 1\" -debug", {u"-project", u"/my projects/line 1", u"-debug"}},
        {u"  a   b  ", {u"a", u"b"}},
        {u"\"\"", {}},                        // an empty pair of quotes gives nothing
        {u"a\"b c\"d", {u"a", u"b c", u"d"}},  // a quote inside a word splits it
        {u"\"unterminated quote", {u"unterminated quote"}},
        {u"x \"\" y", {u"x", u"y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TokenizeCommandLine(c.line), c.tokens);
    }
}

TEST(CommandLineTest, ArgumentListStartsWithTheProgramUnlessTheLineIsEmpty)
{
    EXPECT_TRUE(BuildArgumentList("/opt/vrn", u"").empty());
    // U+00E4 arrives as the two UTF-8 bytes C3 A4, and the quotes are gone.
    EXPECT_EQ(BuildArgumentList("/opt/vrn", u"-help \"\xe4x\""), (ArgumentList{"/opt/vrn", "-help", "\xc3\xa4x"}));

    const char* argv[] = {"vrn", "-project", "/a b"};
    // With the program name alone the list stays empty instead of holding just the path.
    EXPECT_TRUE(ArgumentListFromMain(1, argv, "/opt/vrn").empty());
    const ArgumentList list = ArgumentListFromMain(3, argv, "/opt/vrn");
    EXPECT_EQ(list, (ArgumentList{"/opt/vrn", "-project", "/a b"}));
    // Joining leaves out the program and puts quotes back around the argument with a blank, so
    // tokenising gives the same arguments.
    EXPECT_EQ(JoinCommandLine(list), "-project \"/a b\"");
}

TEST(CompilerVersionTest, FormatsEightAndNineDigitNumbers)
{
    EXPECT_EQ(UIntToString(0), "0");
    EXPECT_EQ(UIntToString(7), "7");
    EXPECT_EQ(UIntToString(4294967295u), "4294967295");
    EXPECT_EQ(UIntToString(100), "100");

    EXPECT_EQ(CompilerVersion(10006027).GetText(),
              "\nRuntime version \t:10.6.8 (46693) \nRuntime compiler version: 10.6 [27] (10006027)");
    EXPECT_EQ(CompilerVersion(10005001, 10006027).GetText(),
              "\nProject compiler version: 10.5 [1] (10005001)\nRuntime compiler version: 10.6 [27] (10006027)");

    CompilerVersion nine(0, 0);
    // Read from the right in groups of three: 056 is the build, 004 the minor and 123 the major,
    // each without leading zeros.
    nine.SetFromNumber(123004056);
    EXPECT_EQ(nine.Major(), "123");
    EXPECT_EQ(nine.Minor(), "4");
    EXPECT_EQ(nine.Build(), "56");

    CompilerVersion shortNumber(0, 0);
    // Division by thousands would give 12 and 345 here, but the expected split is 123 and 45.
    shortNumber.SetFromNumber(12345);
    EXPECT_EQ(shortNumber.Major(), "0");
    EXPECT_EQ(shortNumber.Minor(), "123");
    EXPECT_EQ(shortNumber.Build(), "45");
}
