/*
 * Tests the 32-byte header check of binary files at two levels. HeaderCheckTest runs
 * CheckBinaryFileHeader on a stream opened in a sandbox, where a failure must post a shutdown
 * message and throw ShutDownError. The last test calls EvaluateBinaryFileHeader on bytes in memory
 * and compares result codes and detail texts. Both build their input with MakeFile, whose size
 * field matches the length until a test alters one of them. The remaining tests fix the struct
 * layout, the signatures and the version text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/BinaryFileHeader.h"
#include "utility/Exceptions.h"
#include "utility/StreamFile.h"

using namespace KTN::Utility;

namespace {

// Stores the value least significant byte first on any host: 64 becomes 40 00 00 00. The string
// must already reach offset + 4, since it is not grown here.
void PutWord(std::string& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

// A file of `size` bytes starting with a header as the project tool writes it.
std::string MakeFile(const std::string& signature, uint32_t compiler, uint32_t format, size_t size = 64)
{
    // `size` must be at least 24, because the words up to offset 20 are written whatever the
    // length.
    std::string bytes(size, '\x5A');
    std::memset(bytes.data(), 0, std::min<size_t>(size, 32));
    std::memcpy(bytes.data(), signature.data(), std::min<size_t>(signature.size(), 8));
    PutWord(bytes, 8, static_cast<uint32_t>(size));
    PutWord(bytes, 12, compiler);
    // Nonzero in a field the check ignores: headers carrying it are still expected to pass.
    PutWord(bytes, 16, 0xDEADBEEF);
    PutWord(bytes, 20, format);
    return bytes;
}

// Check puts its bytes under one file name in the sandbox and runs the check on them, so a test
// can go through many cases in turn.
class HeaderCheckTest : public ::testing::Test {
protected:
    // The result, or -1 when the check stopped the runtime; the posted text goes to `posted`.
    int Check(const std::string& bytes, uint32_t kind, uint32_t& format, std::string& posted)
    {
        device.Put("\\file.bin", bytes);
        StreamFile stream;
        EXPECT_TRUE(stream.Open("\\file.bin", StreamFile::ModeRead));
        // Created after the file is opened, so messages from the opening are not mistaken for
        // those of the check.
        TestSupport::MessageRecorder recorder;
        uint8_t header[32];
        // Stays -1 if the check throws before returning a code; Valid arrives as 0.
        int result = -1;
        try {
            result = static_cast<int>(CheckBinaryFileHeader(header, stream, kind, format));
        } catch (const ShutDownError& error) {
            EXPECT_FALSE(error.showMessage);
        }
        auto messages = recorder.Messages();
        posted = messages.empty() ? "" : messages[0].text;
        if (!messages.empty()) {
            EXPECT_EQ(messages[0].id, SystemMessage::Id::InvalidFileHeader);
            EXPECT_EQ(messages[0].action, SystemMessage::Action::ShutDown);
        }
        return result;
    }

    TestSupport::DeviceSandbox device;
};

} // namespace

TEST(BinaryFileHeader, LayoutIsPinned)
{
    EXPECT_EQ(sizeof(BinaryFileHeader), 32u);
    EXPECT_EQ(offsetof(BinaryFileHeader, signature), 0u);
    EXPECT_EQ(offsetof(BinaryFileHeader, fileSize), 8u);
    EXPECT_EQ(offsetof(BinaryFileHeader, compilerVersion), 12u);
    EXPECT_EQ(offsetof(BinaryFileHeader, unchecked16), 16u);
    EXPECT_EQ(offsetof(BinaryFileHeader, formatVersion), 20u);
    EXPECT_EQ(offsetof(BinaryFileHeader, unchecked24), 24u);
    EXPECT_EQ(BinaryFileSignature(0), "PRJVP1");
    EXPECT_EQ(BinaryFileSignature(1), "OBJVP1");
    EXPECT_EQ(BinaryFileSignature(2), "RCPREF");
    // Kinds 2 and 3 share a signature, so the caller's kind, not the file, decides which rules
    // apply.
    EXPECT_EQ(BinaryFileSignature(3), "RCPREF");
    EXPECT_EQ(BinaryFileSignature(4), "USRREF");
    EXPECT_EQ(BinaryFileSignature(5), "SPFETCH");
    EXPECT_EQ(BinaryFileSignature(6), "");
}

TEST(BinaryFileHeader, VersionText)
{
    // From eight digits up, the number splits from the right in threes: 10|006|027 reads 10.6
    // [27].
    EXPECT_EQ(FormatCompilerVersion(10006027), "10.6 [27] (10006027)");
    EXPECT_EQ(FormatCompilerVersion(110020300), "110.20 [300] (110020300)");
    EXPECT_EQ(FormatCompilerVersion(10000000), "10.0 [0] (10000000)");
    // With fewer digits the first number is 0 and the others are taken from the left: 9006027
    // gives 900 and 602, leaving out the 7, and 1234 gives 123 and 4.
    EXPECT_EQ(FormatCompilerVersion(9006027), "0.900 [602] (9006027)");
    EXPECT_EQ(FormatCompilerVersion(1234), "0.123 [4] (1234)");
    EXPECT_EQ(FormatCompilerVersion(0), "0.0 [0] (0)");
}

TEST_F(HeaderCheckTest, ValidHeaderOfEveryKind)
{
    struct Case {
        uint32_t kind;
        uint32_t format;
    };
    const Case cases[] = {{0, 0xFFFFFFFF}, {1, 0xFFFFFFFF}, {2, 7}, {3, 5}, {4, 2}, {5, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        uint32_t format = 0;
        std::string posted;
        EXPECT_EQ(Check(MakeFile(BinaryFileSignature(c.kind), RuntimeCompilerVersion, c.kind == 3 ? 5 : c.format),
                        c.kind, format, posted),
                  0)
            << "kind " << c.kind;
        // Kinds 2 to 4 hand back the format version from the header; the others are expected to
        // yield 0xFFFFFFFF.
        EXPECT_EQ(format, c.kind >= 2 && c.kind <= 4 ? (c.kind == 3 ? 5u : c.format) : 0xFFFFFFFFu);
        EXPECT_EQ(posted, "");
    }
    // The old recipe layout is not compiler-checked.
    uint32_t format = 0;
    std::string posted;
    // Format 6 passes like the 5 in the table, while 4 is refused in the tests below.
    EXPECT_EQ(Check(MakeFile("RCPREF", 9000000, 6), 3, format, posted), 0);
}

TEST_F(HeaderCheckTest, EachFailureWithItsDetail)
{
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t kind;
        std::string detail;
    };
    std::string appended = MakeFile("PRJVP1", RuntimeCompilerVersion, 0) + "more";
    std::string garbage = MakeFile("PRJVP1", RuntimeCompilerVersion, 0);
    // Bytes 6 and 7 are zero after a six-letter signature; the check covers all eight bytes of the
    // field.
    garbage[6] = 'x';
    garbage[7] = 'y';
    std::string huge = MakeFile("SPFETCH", RuntimeCompilerVersion, 0);
    PutWord(huge, 8, 0);
    // The explicit length 8 keeps the two NUL characters of the first entry, which a plain string
    // conversion would drop. In the version 4 entry the compiler differs too, yet the format
    // version is what gets reported.
    const Case cases[] = {
        {"short file", std::string("PRJVP1\0\0", 8), 0, "File Size"},
        {"empty file", "", 5, "File Size"},
        {"garbage after the signature", garbage, 0, "Signature"},
        {"another kind's signature", MakeFile("USRREF", RuntimeCompilerVersion, 3), 2, "Signature"},
        {"unknown kind", MakeFile("", RuntimeCompilerVersion, 0), 9, "Signature"},
        {"old recipe version 4", MakeFile("RCPREF", 1, 4), 3, "Recipe file version"},
        {"other tool version", MakeFile("SPFETCH", 10005012, 0), 5,
         "\nProject compiler version: 10.5 [12] (10005012)\nRuntime compiler version: 10.6 [27] (10006027)"},
        {"appended to", appended, 0, "File Size"},
        {"size field zero", huge, 5, "File Size"},
    };
    for (const auto& c : cases) {
        uint32_t format = 0;
        std::string posted;
        EXPECT_EQ(Check(c.bytes, c.kind, format, posted), -1) << c.what;
        EXPECT_EQ(posted, "Header information in file is invalid (" + c.detail + ") !") << c.what;
    }
}

TEST(BinaryFileHeader, ResultCodeOfEachCheckForEveryKind)
{
    for (uint32_t kind = 0; kind <= 5; ++kind) {
        const std::string signature = BinaryFileSignature(kind);
        // The length is passed apart from the bytes, so wrong file sizes can be tried without
        // building such files.
        auto evaluate = [&](const std::string& bytes, uint64_t length, std::string& detail) {
            uint32_t format = 0;
            return EvaluateBinaryFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), length, kind, format,
                                            detail);
        };
        std::string detail;
        const std::string good = MakeFile(signature, RuntimeCompilerVersion, 5);
        EXPECT_EQ(evaluate(good, 64, detail), HeaderCheck::Valid) << kind;
        EXPECT_EQ(detail, "");
        EXPECT_EQ(evaluate(good, 31, detail), HeaderCheck::FileSize) << kind;
        EXPECT_EQ(detail, "File Size");
        EXPECT_EQ(evaluate(good, 65, detail), HeaderCheck::FileSize) << kind;
        // The low 32 bits are 0x40, equal to the size field of 64, so a comparison cut to 32 bits
        // would accept this length.
        EXPECT_EQ(evaluate(good, 0x100000040ULL, detail), HeaderCheck::FileSize) << "4 GiB or more, kind " << kind;
        EXPECT_EQ(evaluate(MakeFile(kind == 5 ? "PRJVP1" : "SPFETCH", RuntimeCompilerVersion, 5), 64, detail),
                  HeaderCheck::Signature)
            << kind;
        EXPECT_EQ(detail, "Signature");
        // One above the runtime's 10006027: a newer compiler is refused like an older one, except
        // for kind 3.
        const uint32_t otherTool = evaluate(MakeFile(signature, 10006028, 5), 64, detail);
        if (kind == 3) {
            EXPECT_EQ(otherTool, HeaderCheck::Valid);
            EXPECT_EQ(evaluate(MakeFile(signature, RuntimeCompilerVersion, 4), 64, detail),
                      HeaderCheck::RecipeFileVersion);
            EXPECT_EQ(detail, "Recipe file version");
        } else {
            EXPECT_EQ(otherTool, HeaderCheck::CompilerVersion) << kind;
            EXPECT_EQ(detail, "\nProject compiler version: 10.6 [28] (10006028)"
                              "\nRuntime compiler version: 10.6 [27] (10006027)");
            EXPECT_EQ(evaluate(MakeFile(signature, RuntimeCompilerVersion, 4), 64, detail), HeaderCheck::Valid)
                << "only the old recipe layout checks the format version";
        }
    }
}
