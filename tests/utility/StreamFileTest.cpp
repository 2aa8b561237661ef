/*
 * Exercises StreamFile, which reads and writes text and raw bytes in plain 8-bit, UTF-8 and
 * UTF-16LE files and hands text to the caller as UTF-8 whatever the file holds. Read tests put
 * exact bytes into a sandbox, open them by device path and compare lines, delimited strings,
 * counted units or raw bytes. Write tests go the other way: they write through StreamFile, let it
 * finish the file and fetch the resulting bytes. New content is collected under a temporary name
 * beside the target until Close, so several tests also list the folder before or after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

#include "tests/fixtures/files/DeviceSandbox.h"
#include "tests/fixtures/lyingsize/LyingSize.h"
#include "utility/AtomicFile.h"
#include "utility/DirectoryListing.h"
#include "utility/FolderBeneath.h"
#include "utility/StorageVolumes.h"
#include "utility/StreamFile.h"

using namespace KTN::Utility;

namespace {

// Byte order marks as they lie at the start of a file. Content put behind them has raw offsets 3
// or 2 bytes higher than its text offsets.
const std::string Utf8Mark = "\xEF\xBB\xBF";
const std::string Utf16Mark = "\xFF\xFE";

// UTF-16LE bytes of an ASCII/BMP text given as UTF-16.
std::string Utf16Bytes(std::u16string_view text)
{
    std::string bytes;
    for (char16_t unit : text) {
        // Low byte first: U+20AC becomes AC 20.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

// Reads from the current position until ReadLine gives up. The same string is passed each time, so
// the expected lists hold only if ReadLine replaces its content. ReadUnits, by contrast, adds to
// the string it is given.
std::vector<std::string> AllLines(StreamFile& file)
{
    std::vector<std::string> lines;
    std::string line;
    while (file.ReadLine(line)) {
        lines.push_back(line);
    }
    return lines;
}

class StreamFileTest : public ::testing::Test {
protected:
    // Each call overwrites the same file, so one test can check many inputs. The open is checked
    // with EXPECT because GoogleTest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    std::vector<std::string> LinesOf(const std::string& bytes)
    {
        device.Put("\\lines.txt", bytes);
        StreamFile file;
        EXPECT_TRUE(file.Open("\\lines.txt", StreamFile::ModeRead));
        return AllLines(file);
    }

    // GoogleTest makes a new fixture object for each test, so the sandbox exists before the body
    // runs and outlives the StreamFile objects local to it.
    TestSupport::DeviceSandbox device;
};

} // namespace

TEST_F(StreamFileTest, LinesEndOnlyAtCrLf)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(LinesOf("A\r\nB"), (Lines{"A", "B"}));
    // A final CR LF ends the last line and does not open an empty one behind it, while two CR LF
    // pairs in the next case are two empty lines.
    EXPECT_EQ(LinesOf("A\r\n"), (Lines{"A"}));
    EXPECT_EQ(LinesOf("\r\n\r\n"), (Lines{"", ""}));
    // An LF or CR on its own is content, even a CR that is the very last byte of the file.
    EXPECT_EQ(LinesOf("A\nB\r\n"), (Lines{"A\nB"}));
    EXPECT_EQ(LinesOf("A\rB\r\nC\r"), (Lines{"A\rB", "C\r"}));
    EXPECT_EQ(LinesOf(""), Lines{});
    // The mark is not part of the first line, and UTF-16 units come out as UTF-8: the unit 20AC
    // becomes the three bytes E2 82 AC.
    EXPECT_EQ(LinesOf(Utf8Mark + "K\xC3\xA4se\r\n\xE2\x82\xAC"), (Lines{"K\xC3\xA4se", "\xE2\x82\xAC"}));
    EXPECT_EQ(LinesOf(Utf16Mark + Utf16Bytes(u"K\u00e4se\r\n\u20acuro\nx\r\n")), (Lines{"K\xC3\xA4se", "\xE2\x82\xAC" "uro\nx"}));
    // A zero byte ends the text of its window.
    EXPECT_EQ(LinesOf(std::string("A\r\nB\0C\r\nD", 9)), (Lines{"A", "B"}));
}

TEST_F(StreamFileTest, EncodingMarks)
{
    struct Case {
        std::string bytes;
        uint32_t encoding;
        uint32_t markLength;
    };
    const Case cases[] = {
        {"", StreamFile::Plain, 0},
        {"ab", StreamFile::Plain, 0},
        {Utf8Mark + "x", StreamFile::Utf8, 3},
        {Utf16Mark + "x\0", StreamFile::Utf16LE, 2},
        {Utf16Mark + "\xEF\xBB\xBF", StreamFile::Utf16LE, 2}, // FF FE wins over later bytes
    };
    for (const auto& c : cases) {
        device.Put("\\m.txt", c.bytes);
        StreamFile file;
        // The encoding asked for is UTF-16LE in each case, yet the file's own mark decides.
        // Without a mark the file counts as Plain, even when it is empty.
        ASSERT_TRUE(file.Open("\\m.txt", StreamFile::ModeRead, StreamFile::Utf16LE)) << c.bytes;
        EXPECT_EQ(file.Encoding(), c.encoding);
        EXPECT_EQ(file.MarkLength(), c.markLength);
        uint64_t size = 0;
        EXPECT_TRUE(file.GetSize(size));
        // The size leaves out the mark: the UTF-8 case has 4 bytes on disk, 3 of them the mark, so
        // GetSize gives 1.
        EXPECT_EQ(size, c.bytes.size() - c.markLength);
    }
    device.Put("\\be.txt", "\xFE\xFFx");
    StreamFile file;
    // A big-endian mark is refused instead of being read as plain text, for reading as well as for
    // updating. The object stays closed after the refusal.
    EXPECT_FALSE(file.Open("\\be.txt", StreamFile::ModeRead));
    EXPECT_FALSE(file.Open("\\be.txt", StreamFile::ModeUpdate));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Open("\\missing.txt", StreamFile::ModeRead));
}

TEST_F(StreamFileTest, SeekAddressesTextAfterTheMark)
{
    device.Put("\\u.txt", Utf16Mark + Utf16Bytes(u"ab\r\ncd\r\n"));
    StreamFile file;
    ASSERT_TRUE(file.Open("\\u.txt", StreamFile::ModeRead));
    std::string line;
    ASSERT_TRUE(file.ReadLine(line));
    // Offset 0 is the first byte behind the mark, and the seek has to undo the read-ahead of the
    // line before it. A seek to the raw start would put the mark into the line.
    EXPECT_TRUE(file.Seek(0));
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "ab");
    EXPECT_TRUE(file.Seek(8)); // byte 8 of the text: "cd"
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "cd");
    uint64_t raw = 0;
    EXPECT_TRUE(file.GetRawSize(raw));
    // 2 bytes of mark plus 8 units of 2 bytes each. Unlike GetSize, the raw size includes the
    // mark.
    EXPECT_EQ(raw, 18u);
}

TEST_F(StreamFileTest, CrAtTheEndOfAWindowAndLfAtTheStartOfTheNext)
{
    // With 8191 letters in front, the CR is byte 8191 counted from 0 and the LF byte 8192, so a
    // window of 8192 bytes ends between them. A reader that looks for the pair within one window
    // only would miss this line end.
    std::string bytes(8191, 'a');
    bytes += "\r\nnext\r\n";
    EXPECT_EQ(LinesOf(bytes), (std::vector<std::string>{std::string(8191, 'a'), "next"}));

    // The same layout counted in units: CR is unit 8191 and LF unit 8192, each two bytes wide.
    std::u16string wide(8191, u'w');
    wide += u"\r\nnext\r\n";
    EXPECT_EQ(LinesOf(Utf16Mark + Utf16Bytes(wide)), (std::vector<std::string>{std::string(8191, 'w'), "next"}));
    // A lone CR before the window boundary stays part of the line.
    std::string lone(8191, 'b');
    // Here the byte after the boundary is X, so a CR held back while waiting for an LF has to be
    // given to the line after all.
    lone += "\rX\r\n";
    EXPECT_EQ(LinesOf(lone), (std::vector<std::string>{std::string(8191, 'b') + "\rX"}));
}

TEST_F(StreamFileTest, LargeFilesAcrossManyBuffersInEachEncoding)
{
    for (uint32_t encoding : {StreamFile::Plain, StreamFile::Utf8, StreamFile::Utf16LE}) {
        std::vector<std::string> written;
        {
            StreamFile file;
            ASSERT_TRUE(file.Open("\\big.txt", StreamFile::ModeCreate, encoding));
            for (int i = 0; i < 5000; ++i) {
                // The run of 0 to 36 letters shifts each line against the buffer boundaries, so
                // that they can fall at varied places, also inside the two-byte character or
                // between CR and LF. In 8-bit form the lines add up to 158,810 bytes.
                written.push_back("line " + std::to_string(i) + " \xC3\xBC" + std::string(i % 37, 'x'));
                ASSERT_TRUE(file.WriteText(written.back() + "\r\n"));
            }
            ASSERT_TRUE(file.Close());
        }
        StreamFile file;
        ASSERT_TRUE(file.Open("\\big.txt", StreamFile::ModeRead));
        // No encoding is passed when reading back, so this value comes from the mark that the
        // writer put there, or from its absence for Plain.
        EXPECT_EQ(file.Encoding(), encoding);
        EXPECT_EQ(AllLines(file), written) << "encoding " << encoding;
    }
}

TEST_F(StreamFileTest, OutputGoesOutInWholeBlocks)
{
    device.Put("\\out.bin", "old");
    StreamFile file;
    ASSERT_TRUE(file.Open("\\out.bin", StreamFile::ModeCreate, StreamFile::Plain));
    EXPECT_FALSE(file.WriteText("")) << "an empty write takes nothing";
    // The temporary string lives until the end of the full expression, so its data stays valid
    // during the call. Of the 20000 bytes, 16384 go out as one block and 3616 wait in memory.
    ASSERT_TRUE(file.Write(std::string(20000, 'z').data(), 20000));
    // One block is out already; the file's old content stays visible until Close.
    DirectoryListing listing;
    ASSERT_TRUE(listing.Read("\\", {"*"}, false));
    uint64_t blockOut = 0;
    for (const auto& entry : listing.Entries()) {
        // The temporary name starts with a dot, the target's name and .tmp. What follows differs
        // from write to write, so only the beginning is compared.
        if (entry.name.rfind(".out.bin.tmp", 0) == 0) {
            blockOut = entry.size;
        }
    }
    EXPECT_EQ(blockOut, 16384u);
    EXPECT_EQ(device.Get("\\out.bin"), "old");
    EXPECT_TRUE(file.Close());
    // Close writes the waiting 3616 bytes and puts the new file in the old one's place, so a
    // reader sees either the old content or all of the new.
    EXPECT_EQ(device.Get("\\out.bin"), std::string(20000, 'z'));
    ASSERT_TRUE(listing.Read("\\", {"*"}, false));
    EXPECT_EQ(listing.Entries().size(), 1u) << "nothing is left beside it";
}

TEST_F(StreamFileTest, MarksAreWrittenAndUtf16TextIsCountedInUnits)
{
    {
        // Neither file in this test is closed by hand. Leaving the scope has to finish it, because
        // the bytes are fetched right after the block.
        StreamFile file;
        ASSERT_TRUE(file.Open("\\w16.txt", StreamFile::ModeCreate, StreamFile::Utf16LE));
        // The count is in units of the file's encoding. Two UTF-16 units are the euro sign and
        // "a"; in the UTF-8 file below the same text takes 4, three bytes for the sign and one for
        // "a". The literal is split because "abc" would otherwise be read as more hex digits of
        // the escape.
        EXPECT_TRUE(file.WriteTextChars("\xE2\x82\xAC" "abc", 2));
        EXPECT_TRUE(file.WriteText("\r\n"));
    }
    EXPECT_EQ(device.Get("\\w16.txt"), Utf16Mark + Utf16Bytes(u"\u20aca\r\n"));
    {
        StreamFile file;
        ASSERT_TRUE(file.Open("\\w8.txt", StreamFile::ModeCreate, StreamFile::Utf8));
        EXPECT_TRUE(file.WriteTextChars("\xE2\x82\xAC" "abc", 4));
    }
    EXPECT_EQ(device.Get("\\w8.txt"), Utf8Mark + "\xE2\x82\xAC" "a");
}

TEST_F(StreamFileTest, AppendContinuesAnExistingFile)
{
    device.Put("\\log.csv", Utf8Mark + "a;b\r\n");
    {
        StreamFile file;
        // The file's existing mark sets the encoding, writing starts at its end, and no second
        // mark is written between the old and the new text.
        ASSERT_TRUE(file.Open("\\log.csv", StreamFile::ModeUpdate | StreamFile::ModeAppend));
        EXPECT_EQ(file.Encoding(), StreamFile::Utf8);
        EXPECT_TRUE(file.WriteText("c;d\r\n"));
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(device.Get("\\log.csv"), Utf8Mark + "a;b\r\nc;d\r\n");
}

TEST_F(StreamFileTest, DelimitersAndZeroTerminatedStrings)
{
    device.Put("\\d.txt", "a;b;;c");
    StreamFile file;
    ASSERT_TRUE(file.Open("\\d.txt", StreamFile::ModeRead));
    std::string text;
    std::vector<std::string> parts;
    for (int i = 0; i < 3; ++i) {
        // Emptied before each read, so that the parts do not depend on what an earlier call left
        // in the string.
        text.clear();
        ASSERT_TRUE(file.ReadUntil(text, ';'));
        parts.push_back(text);
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", ""}));
    text.clear();
    // False does not mean that nothing was read: the text up to the end of the file is still
    // handed over, and a caller that ignores it loses the last field.
    EXPECT_FALSE(file.ReadUntil(text, ';')) << "the end comes before the delimiter";
    EXPECT_EQ(text, "c");

    // The length is given because a literal with zero bytes would otherwise end at the first one.
    // Six letters and two zeros make up 8 bytes, so "name" starts at offset 8.
    std::string strings("PRJVP1\0\0name\0second\0", 20);
    strings += std::string(8200 - strings.size(), 'p');
    strings += std::string("across the boundary", 19) + std::string(1, '\0');
    device.Put("\\bin.dat", strings);
    StreamFile binary;
    ASSERT_TRUE(binary.Open("\\bin.dat", StreamFile::ModeRead));
    text.clear();
    ASSERT_TRUE(binary.Seek(8));
    ASSERT_TRUE(binary.ReadUntil(text, '\0'));
    EXPECT_EQ(text, "name");
    text.clear();
    ASSERT_TRUE(binary.ReadUntil(text, '\0'));
    EXPECT_EQ(text, "second");
    // A string that starts in one window and ends in the next is read whole.
    text.clear();
    // The filler ends at 8200, so ten p's remain from 8190 on. Two lie before the boundary at
    // 8192, the other eight and the text behind it.
    ASSERT_TRUE(binary.Seek(8190));
    ASSERT_TRUE(binary.ReadUntil(text, '\0'));
    EXPECT_EQ(text, "ppppppppppacross the boundary");

    device.Put("\\d16.txt", Utf16Mark + Utf16Bytes(u"x\u00e4;y"));
    StreamFile wide;
    ASSERT_TRUE(wide.Open("\\d16.txt", StreamFile::ModeRead));
    text.clear();
    // The delimiter is looked for among 16-bit units, while the text in front of it is returned as
    // UTF-8: the unit 00E4 becomes C3 A4.
    ASSERT_TRUE(wide.ReadUntil(text, ';'));
    EXPECT_EQ(text, "x\xC3\xA4");
    EXPECT_FALSE(wide.ReadUntil(text, '\xE4')) << "a delimiter that is no UTF-8 character";
}

TEST_F(StreamFileTest, CountedUnitsAfterASeek)
{
    device.Put("\\r.tab", "Name      Value     Last      ");
    StreamFile file;
    ASSERT_TRUE(file.Open("\\r.tab", StreamFile::ModeRead));
    std::string text;
    // The columns are 10 characters wide, so the second starts at byte 10 and the third at byte
    // 20.
    ASSERT_TRUE(file.Seek(10));
    ASSERT_TRUE(file.ReadUnits(text, 10));
    EXPECT_EQ(text, "Value     ");
    ASSERT_TRUE(file.Seek(20));
    // The string is not cleared here on purpose of the check below: ReadUnits adds its 4 units to
    // the 10 already there.
    ASSERT_TRUE(file.ReadUnits(text, 4));
    EXPECT_EQ(text, "Value     Last");

    device.Put("\\r16.tab", Utf16Mark + Utf16Bytes(u"\u00c4pfel Birnen"));
    StreamFile wide;
    ASSERT_TRUE(wide.Open("\\r16.tab", StreamFile::ModeRead));
    text.clear();
    // Seek counts bytes but ReadUnits counts units. The first word and its space are 6 units,
    // hence byte 12.
    ASSERT_TRUE(wide.Seek(12)); // unit 6
    ASSERT_TRUE(wide.ReadUnits(text, 6));
    EXPECT_EQ(text, "Birnen");
    text.clear();
    ASSERT_TRUE(wide.Seek(0));
    // Five units give six bytes of UTF-8, because the capital umlaut takes two.
    ASSERT_TRUE(wide.ReadUnits(text, 5));
    EXPECT_EQ(text, "\xC3\x84pfel");
}

TEST_F(StreamFileTest, RawReadAcrossTheEndReportsTheBytesActuallyRead)
{
    device.Put("\\raw.bin", "0123456789");
    StreamFile file;
    ASSERT_TRUE(file.Open("\\raw.bin", StreamFile::ModeRead));
    char buffer[10];
    uint32_t got = 0;
    ASSERT_TRUE(file.Seek(6));
    // Filled with a visible letter first, so that the zeros expected behind the 4 bytes read must
    // have come from Read.
    std::memset(buffer, 'x', sizeof(buffer));
    // Only 4 of the 10 bytes wanted are left after offset 6. That still counts as success, the
    // rest of the buffer is zeroed, and the count alone tells how much is real.
    EXPECT_TRUE(file.Read(buffer, 10, &got));
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer, 10), std::string("6789\0\0\0\0\0\0", 10));
    EXPECT_TRUE(file.IsAtEnd());
    // At the end the call succeeds again with a count of 0, so a loop that waits for false would
    // not stop.
    EXPECT_TRUE(file.Read(buffer, 10, &got));
    EXPECT_EQ(got, 0u);

    ASSERT_TRUE(file.Seek(2));
    EXPECT_TRUE(file.Read(buffer, 3, &got));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // Offset 2 plus the 3 bytes handed out, not the amount read ahead. The next read continues
    // exactly there with "56".
    EXPECT_EQ(file.Position(), 5u);
    EXPECT_TRUE(file.Read(buffer, 2, &got));
    EXPECT_EQ(std::string(buffer, 2), "56");
}

TEST_F(StreamFileTest, ReadsAcrossManyWindows)
{
    std::string bytes;
    for (int i = 0; i < 30000; ++i) {
        // 26 does not divide 8192 (the remainder is 2), so a window that is skipped or delivered
        // twice shifts the letters and shows up in the comparison.
        bytes.push_back(static_cast<char>('A' + i % 26));
    }
    device.Put("\\big.bin", bytes);
    StreamFile file;
    ASSERT_TRUE(file.Open("\\big.bin", StreamFile::ModeRead));
    std::string back(30000, '\0');
    uint32_t got = 0;
    ASSERT_TRUE(file.Read(back.data(), 5000, &got));
    // Starts in the middle of a window and runs over several more. The count is that of this call
    // alone, not the sum of both.
    ASSERT_TRUE(file.Read(back.data() + 5000, 25000, &got));
    EXPECT_EQ(got, 25000u);
    EXPECT_EQ(back, bytes);
}

TEST_F(StreamFileTest, AbsentMediumIsNotOpened)
{
    // The text is loaded before the folder map, which would otherwise be rebuilt from the old
    // settings.
    Os::DeviceConfig::Instance().LoadFromText("[Storage]\n\\StorageCard=folder\n");
    StorageFolderMap::ReloadForTests();
    StreamFile file;
    // ModeCreate makes the file but not the medium's folder. As soon as the folder exists, the
    // same call succeeds on the same object.
    EXPECT_FALSE(file.Open("\\StorageCard\\x.txt", StreamFile::ModeCreate));
    device.MakeFolder("\\StorageCard");
    EXPECT_TRUE(file.Open("\\StorageCard\\x.txt", StreamFile::ModeCreate));
    EXPECT_TRUE(file.Close());
    // The configuration is shared by the whole process, so it is emptied for the tests that
    // follow. The checks above are EXPECTs, which let a failing test still get here.
    Os::DeviceConfig::Instance().LoadFromText("");
    StorageFolderMap::ReloadForTests();
}

// A file that cannot be written completely (here: the process may not make files this large)
// never replaces the old one.
TEST_F(StreamFileTest, FailedWriteKeepsTheOldFile)
{
    device.Put("\\keep.dat", "precious");
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write goes over the limit. Ignored, it lets
    // the write fail with an error that StreamFile can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 20000 lies between one block of 16384 and two of 32768, so the first block fits and the
    // second does not. Only the soft limit is lowered, since a process may raise that again up to
    // the hard one.
    small.rlim_cur = 20000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool allWritten = true;
    bool closed = true;
    {
        StreamFile file;
        if (file.Open("\\keep.dat", StreamFile::ModeCreate, StreamFile::Plain)) {
            for (int i = 0; i < 4; ++i) {
                // Write stands to the left of && so that it is called in all four rounds, also
                // after one has failed.
                allWritten = file.Write(std::string(16384, 'n').data(), 16384) && allWritten;
            }
            closed = file.Close();
        }
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal handler hold for the whole process and are back in place before the
    // first check, because a failing ASSERT leaves the function.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(allWritten);
    EXPECT_FALSE(closed);
    EXPECT_EQ(device.Get("\\keep.dat"), "precious");
    DirectoryListing listing;
    ASSERT_TRUE(listing.Read("\\", {"*"}, false));
    // Only the old file is left; the incomplete temporary has been removed.
    EXPECT_EQ(listing.Entries().size(), 1u);
}

TEST_F(StreamFileTest, CreateEmptyFileCutsToZero)
{
    device.Put("\\e.txt", "something");
    CreateEmptyFile("\\e.txt");
    EXPECT_EQ(device.Get("\\e.txt"), "");
    CreateEmptyFile("\\new.txt");
    EXPECT_TRUE(std::filesystem::exists(device.Linux("\\new.txt")));
}

// A medium whose size says 4 bytes more than it gives (a stick's driver after a write it answered
// but never made): a read that returns nothing is the end. Every reader of lines, delimited text
// and counted units ends there with what it read, in each encoding; the lines read before it
// are all there.
TEST_F(StreamFileTest, AReadThatReturnsNothingIsTheEndWhateverTheSizeSays)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::string text = "first\r\nsecond;\r\nthird";
    std::u16string wide;
    for (char c : text) {
        wide.push_back(static_cast<char16_t>(c));
    }
    const Case cases[] = {
        {"8-bit", text},
        {"UTF-8", Utf8Mark + text},
        {"UTF-16", Utf16Mark + Utf16Bytes(wide)},
    };
    // Lives through the whole loop, so the size is overstated for each of the three files put
    // under this name.
    const TestSupport::LyingSize lie("lying.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.Put("\\lying.txt", c.bytes);
        // The job holds its own share of the results through the captured pointer, so the list
        // does not depend on this loop's variables staying alive.
        auto results = std::make_shared<std::vector<std::string>>();
        TestSupport::EndsOrQuit(
            [results] {
                StreamFile file;
                if (!file.Open("\\lying.txt", StreamFile::ModeRead)) {
                    return;
                }
                uint64_t size = 0;
                file.GetRawSize(size);
                results->push_back("size " + std::to_string(size));
                for (const std::string& line : AllLines(file)) {
                    results->push_back(line);
                }
                // The lines have used up the content, so this has to be true although the size
                // promises 4 more bytes. Both reads that follow must then fail instead of waiting
                // for them.
                results->push_back(file.IsAtEnd() ? "at the end" : "not at the end");
                std::string rest;
                results->push_back(file.ReadUntil(rest, ';') ? "delimiter" : "no delimiter");
                results->push_back(file.ReadUnits(rest, 1) ? "a unit" : "no unit");
                // Having met the end must not stick: after the seek the text can be read again. X
                // does not occur in it, so the search runs to the end, and what it collected
                // starts with "first".
                file.Seek(0);
                rest.clear();
                results->push_back(file.ReadUntil(rest, 'X') ? "X" : "no X: " + rest.substr(0, 5));
            },
            std::chrono::seconds(30), "reading the file whose size says more than it holds");
        // The size entry shows that the overstated figure was in force: 21 bytes of plain text are
        // reported as 25.
        EXPECT_EQ(*results, (std::vector<std::string>{"size " + std::to_string(c.bytes.size() + 4), "first",
                                                      "second;", "third", "at the end", "no delimiter", "no unit",
                                                      "no X: first"}));
    }
}

// A new file is written under a temporary name that a clean-up of left-overs knows: the clean-up
// takes a killed write's temporary of that file and nothing else, and never the temporary of the
// new file being written, which still takes its name at Close.
TEST_F(StreamFileTest, ACleanUpTakesAKilledWritesTemporaryButNeverTheOneBeingWritten)
{
    device.Put("\\log.csv", "old");
    device.Put("\\.log.csv.tmp-Killed", "left by a kill");
    device.Put("\\.other.csv.tmp-Killed", "another file's");
    StreamFile file;
    ASSERT_TRUE(file.Open("\\log.csv", StreamFile::ModeCreate, StreamFile::Plain));
    ASSERT_TRUE(file.WriteText("new"));
    // Pushes the 3 bytes out before Close, so that the temporary is on disk when the clean-up
    // runs.
    ASSERT_EQ(file.Flush(), 3u);

    const std::optional<FolderBeneath> folder = FolderBeneath::Open(device.Linux("\\").string());
    ASSERT_TRUE(folder);
    // The condition is asked with the target's name, not the temporary's, which is why the
    // left-over of other.csv stays.
    RemoveAtomicWriteLeftovers(*folder, [](const std::string& target) { return target == "log.csv"; });

    std::vector<std::string> temporaries;
    for (const auto& entry : std::filesystem::directory_iterator(device.Linux("\\"))) {
        if (AtomicWriteTarget(entry.path().filename().string())) {
            temporaries.push_back(entry.path().filename().string());
        }
    }
    // The order of a directory iteration is unspecified. Sorted, ".log" comes before ".other", and
    // the indexes below are fixed.
    std::sort(temporaries.begin(), temporaries.end());
    ASSERT_EQ(temporaries.size(), 2u) << ::testing::PrintToString(temporaries);
    EXPECT_EQ(temporaries[0].rfind(".log.csv.tmp-", 0), 0u) << "the one being written";
    EXPECT_EQ(temporaries[1], ".other.csv.tmp-Killed");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(device.Get("\\log.csv"), "new");
}
