/*
 * Checks how a section cursor takes the texts that name what it reads. One label is passed both as
 * a callable and as a finished string, and a counter in it tells whether it was built. Successful
 * reads come first and must leave the counter at zero; then each kind of read is driven past the
 * end, and both forms must give one message.
 */
#include "tags/SectionSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string ErrorOf(const std::function<void()>& read)
{
    try {
        read();
    } catch (const SectionFormatError& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace

// A label made on demand reads as the label given as a text: it is made only when a read fails,
// and the failure says the same.
TEST(SectionCursorTest, ALabelMadeOnDemandIsMadeOnlyForAFailureAndReadsTheSame)
{
    MemorySectionSource source({1, 2, 3, 4, 5, 6});
    int made = 0;
    const auto label = [&made] {
        ++made;
        return std::string("the limits of definition 7");
    };

    SectionCursor cursor(source, 0, "Tag definitions");
    EXPECT_EQ(cursor.ReadU32(label), 0x04030201u);
    cursor.Skip(1, label);
    std::uint8_t byte = 0;
    cursor.Read(&byte, 1, label);
    EXPECT_EQ(byte, 6);
    // This has to be checked before the cases below, because their eager lambdas call the label
    // themselves and raise the counter.
    EXPECT_EQ(made, 0);
    EXPECT_EQ(cursor.GetPosition(), 6u);

    struct Case {
        const char* what;
        std::function<void(SectionCursor&)> lazy;
        std::function<void(SectionCursor&)> eager;
    };
    std::uint8_t bytes[4];
    const Case cases[] = {
        {"read", [&](SectionCursor& c) { c.Read(bytes, 4, label); },
         [&](SectionCursor& c) { c.Read(bytes, 4, label()); }},
        {"word", [&](SectionCursor& c) { c.ReadU32(label); }, [&](SectionCursor& c) { c.ReadU32(label()); }},
        {"skip", [&](SectionCursor& c) { c.Skip(4, label); }, [&](SectionCursor& c) { c.Skip(4, label()); }},
    };
    for (const Case& each : cases) {
        // Three of the six bytes remain at position 3, so a request for four fails. Each form gets
        // its own cursor.
        SectionCursor lazy(source, 3, "Tag definitions");
        SectionCursor eager(source, 3, "Tag definitions");
        const std::string expected = ErrorOf([&] { each.eager(eager); });
        EXPECT_EQ(expected, "Tag definitions: the file ends before the limits of definition 7 (4 bytes needed at "
                            "position 3; the file has 6 bytes)")
            << each.what;
        EXPECT_EQ(ErrorOf([&] { each.lazy(lazy); }), expected) << each.what;
        // A failed read or skip leaves the cursor where it was.
        EXPECT_EQ(lazy.GetPosition(), 3u) << each.what;
    }
}
