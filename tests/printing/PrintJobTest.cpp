// Page images printed in bands, and print jobs on their own thread from request to PDF file.

#include "printing/PrintJob.h"
#include "printing/PrinterCE.h"
#include "printing/PrinterPage.h"
#include "printing/ScreenCapture.h"
#include "tags/StandAloneValues.h"
#include "tests/fixtures/CommandOutput.h"
#include "tests/services/RecordingObserver.h"
#include "utility/BitmapJobs.h"

#include <cairo.h>

#include "platform/os/DeviceConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace KTN::Print;

namespace {

TEST(PageBands, BandsRunFromTheTopOfThePageDownwards)
{
    struct Case {
        int32_t width, height;
        std::vector<std::pair<int32_t, int32_t>> bands; // first file row, rows
    };
    // Bitmap files store the bottom row first, so the band with the highest file row is the top of
    // the page and comes first. The expected rows fit a limit of 262144 pixels a band: 262144 /
    // 1024 = 256 rows, and 262144 / 800 = 327 rounded down, which leaves 480 - 327 = 153 for the
    // last one. A row of 300000 pixels exceeds the limit, yet a band still gets one row. A width
    // of 0 gives no bands.
    const Case cases[] = {
        {1024, 768, {{512, 256}, {256, 256}, {0, 256}}},
        {800, 480, {{153, 327}, {0, 153}}},
        {100, 40, {{0, 40}}},
        {300000, 2, {{1, 1}, {0, 1}}},
        {0, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<std::pair<int32_t, int32_t>> got;
        for (const Band& band : PlanBands(c.width, c.height)) {
            got.emplace_back(band.firstRow, band.rows);
        }
        EXPECT_EQ(got, c.bands);
    }
}

TEST(PageBands, RedStaysRedOnEveryTargetDepth)
{
    // One 16-bit pixel each: red, green, blue (5-6-5 with its masks).
    const uint8_t source[8] = {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0};
    // The masks pick red, green and blue from a 16-bit pixel whose low byte comes first: bytes 00
    // F8 are 0xF800, which is full red.
    const uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    struct Case {
        uint16_t bits;
        std::vector<uint8_t> expected;
    };
    // At 24 and 32 bits the bytes run blue, green, red, so red becomes 0, 0, 255. A full 5-bit or
    // 6-bit channel must widen to 255, not to 248 or 252.
    const Case cases[] = {
        {16, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}},
        {24, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}},
        {32, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Rows are padded to four bytes: three pixels take 6 bytes at 16 bits and fill 8, 9 bytes
        // at 24 bits and fill 12, and exactly 12 at 32 bits.
        std::vector<uint8_t> target(TargetStride(3, c.bits), 0);
        ASSERT_TRUE(ConvertRows(source, 16, masks, 3, 1, c.bits, target.data()));
        EXPECT_EQ(target, c.expected);
    }
    std::vector<uint8_t> target(16);
    // A target depth of 8 bits has no conversion and is refused by the return value.
    EXPECT_FALSE(ConvertRows(source, 16, masks, 3, 1, 8, target.data()));
}

TEST(PageBands, ScaleFitsThePrintableAreaAndTheWidthLimit)
{
    PrinterDC dc;
    PrinterSettings settings;
    // Text 1 is the port name. Setup must succeed before the printable width below can be used.
    settings.texts[1] = "LPT1:";
    ASSERT_TRUE(dc.Setup(settings));
    // A limit of 0 means none: the image is stretched to the whole printable width and the height
    // follows in proportion, with integer division.
    const PageScale fit = PrinterPage::ComputeScale(0, dc, 1024, 768);
    EXPECT_EQ(fit.scaledWidth, dc.printableWidth);
    EXPECT_EQ(fit.scaledHeight, 768 * dc.printableWidth / 1024);
    // 100 mm at 11 pixels per millimetre on a 550-pixel-wide page: at most 2.0.
    const PageScale limited = PrinterPage::ComputeScale(100, dc, 550, 100);
    // The limit allows 100 * 11 = 1100 pixels, which is 1100 / 550 = 2.0 times the width; the
    // height of 100 doubles with it to 200.
    EXPECT_EQ(limited.scaledWidth, 1100);
    EXPECT_EQ(limited.scaledHeight, 200);
}

// Writes a 16-bit page image: the top half red, the bottom half blue.
bool WriteRedOverBlue(const std::string& path, int32_t width, int32_t height)
{
    BitmapWriteJob job(width, height, 16, path);
    // The file is written first and the pixel rows follow through the same job; if the first step
    // fails, no rows are attempted.
    if (!job.WriteFile()) {
        return false;
    }
    // Size of a single row with its padding. A width of 64 gives 128 bytes, while 65 gives 130 and
    // is padded to 132, so rows must be addressed by stride and not by 2 * width.
    const uint32_t stride = BmpImageSize(width, 16, 1);
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * height, 0);
    for (int32_t row = 0; row < height; ++row) { // top-down: the writer stores them bottom-up
        const uint16_t colour = row < height / 2 ? 0xF800 : 0x001F;
        for (int32_t x = 0; x < width; ++x) {
            // Low byte first, as 16-bit bitmap pixels are stored: 0xF800 becomes 00 F8.
            rows[row * stride + 2 * x] = static_cast<uint8_t>(colour & 0xFF);
            rows[row * stride + 2 * x + 1] = static_cast<uint8_t>(colour >> 8);
        }
    }
    return job.WriteRows(16, 16, width, height, rows.data(), static_cast<uint32_t>(rows.size()));
}

// Plays the GUI thread for a print job. The job's thread posts calls here, and they wait until the
// test thread runs them in PumpUntil, so a test decides exactly when the GUI side of a print moves
// on.
class GuiThread {
public:
    void Post(std::function<void()> call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Runs what was posted until `done` holds (bounded).
    template <typename Done> bool PumpUntil(Done done)
    {
        // 20000 rounds with a sleep of 1 ms each give a print at least 20 seconds before the pump
        // gives up and returns false.
        for (int i = 0; i < 20000; ++i) {
            std::deque<std::function<void()>> calls;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The queue is emptied under the lock but its calls run outside it. A call that
                // posts again would otherwise lock the same mutex twice; what it posts is run in
                // the next round.
                calls.swap(m_calls);
            }
            for (auto& call : calls) {
                call();
            }
            // Tested after the calls of the round, so whatever was already queued runs even if the
            // condition held from the start.
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool HasPosts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_calls.empty();
    }

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
};

class PrintJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time in folders of
        // their own.
        m_dir = fs::temp_directory_path() / ("print-jobs-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "appl");
        // The printer profile that Initialize is expected to find; the selected printer is then
        // shown as "DEMO< LPT1: >", with the file's name in capitals.
        std::ofstream(m_dir / "appl" / "demo.pcl") << "#D0#<0>\r\n#D2#<10>\r\n#D3#<10>\r\n#D4#<10>\r\n#T1#<LPT1:>\r\n";
        // The test folders are real paths: the device root is the file system's.
        Os::DeviceConfig::Instance().SetDeviceRoot(fs::path());
        // The dispatcher is shared by the whole process, so observers left by others go first and
        // the recorded messages belong to this test.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_messages);
    }
    void TearDown() override
    {
        // The device root is also process-wide; nullopt takes the override away again for the
        // tests that follow.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        SystemMessage::Dispatcher::RemoveAllObservers();
        fs::remove_all(m_dir);
    }

    // Builds the callbacks a printer works through. They capture the fixture, so a printer made
    // from this host must be gone before the fixture is; the tests keep their printers as locals
    // for that.
    PrinterHost Host()
    {
        PrinterHost host;
        host.projectDirectory = m_dir.string() + "/";
        host.dataFolder = m_dir.string();
        host.post = [this](std::function<void()> call) { m_gui.Post(std::move(call)); };
        host.dumpScreen = [](const std::string& path) { return WriteRedOverBlue(path, 64, 48); };
        host.systemValues = [this](uint32_t id) {
            // Value 128 is the flag that reads 1 while a print runs. The pointer is lent: the
            // fixture keeps ownership, and other ids yield an empty list.
            return id == 128 ? std::vector<TagValue*>{m_printing.get()} : std::vector<TagValue*>();
        };
        return host;
    }
    std::vector<fs::path> Printed() const
    {
        std::vector<fs::path> files;
        // A missing folder counts as no files, since nothing may have been printed yet. Files that
        // still have their temporary name are listed too.
        if (fs::exists(m_dir / "print")) {
            for (const auto& entry : fs::directory_iterator(m_dir / "print")) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : m_messages->Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    fs::path m_dir;
    GuiThread m_gui;
    std::unique_ptr<TagValue> m_printing = MakeNumericValueU8(0);
    std::shared_ptr<TestSupport::RecordingObserver> m_messages = std::make_shared<TestSupport::RecordingObserver>();
};

TEST_F(PrintJobTest, PrintingTheScreenWritesOnePdfPage)
{
    // What the job posts once its document has its final name (its end) is held back.
    PrinterHost host = Host();
    GuiThread later;
    host.post = [this, &later](std::function<void()> call) {
        // Decides by the state of the folder at the moment of posting. While the document is
        // written its extension is .part and the call goes to the normal queue; once the single
        // file ends in .pdf, the call can only concern the job's end and goes to the held queue.
        const std::vector<fs::path> files = Printed();
        (files.size() == 1 && files[0].extension() == ".pdf" ? later : m_gui).Post(std::move(call));
    };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    printer.PrintScreen();
    EXPECT_TRUE(printer.IsBusy());
    // The flag is already 1 before any posted call has run, so it is raised by the request itself
    // and not by the job later.
    EXPECT_EQ(m_printing->ToString(), "1");
    // A second request while busy is turned down with a message and must not start or queue
    // another print.
    printer.PrintScreen();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Printer busy !"});

    // The document is finished and the job's end is posted, but it has not run on the GUI thread:
    // the printer is still busy.
    ASSERT_TRUE(m_gui.PumpUntil([&] { return later.HasPosts(); }));
    EXPECT_TRUE(printer.IsBusy());
    EXPECT_EQ(m_printing->ToString(), "1");
    printer.PrintScreen();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Printer busy !", "Printer busy !"}));

    // Running the held calls ends the job on the GUI side: busy is cleared and the flag returns to
    // 0.
    ASSERT_TRUE(later.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(m_printing->ToString(), "0");
    EXPECT_FALSE(fs::exists(m_dir / "page.bmp"));
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("print_", 0), 0u) << name;
    // The last six characters carry the document's number, here 1.
    EXPECT_EQ(name.substr(name.size() - 6), "_1.pdf") << name;
    EXPECT_EQ(Texts().size(), 2u) << "nothing more than the two refusals";

    // What follows needs an external renderer. The checks above have been made by then, so the
    // test is skipped and not failed where the tool is absent.
    if (!TestSupport::HasProgram("pdftoppm")) {
        GTEST_SKIP() << "pdftoppm is not installed";
    }
    const std::string info = TestSupport::CommandOutput("pdfinfo '" + files[0].string() + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // Skips the six characters of "Pages:"; stoi passes over the blanks before the number.
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1);
    // Page 1 at 30 ppi: the image starts at the margins and fills the printable width.
    const std::string ppm = (m_dir / "page").string();
    TestSupport::CommandOutput("pdftoppm -r 30 -f 1 -l 1 '" + files[0].string() + "' '" + ppm + "'");
    // pdftoppm adds the page number and the extension to the prefix it was given.
    std::ifstream in(ppm + "-1.ppm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    // A single whitespace byte separates the header from the binary pixels. Without consuming it
    // every colour would be shifted by one byte.
    in.get();
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    ASSERT_EQ(magic, "P6");
    PrinterDC dc;
    // The same settings as the printer's, so the margins and the scale computed here match those
    // the page was printed with.
    ASSERT_TRUE(dc.Setup(printer.Settings()));
    const PageScale scale = PrinterPage::ComputeScale(0, dc, 64, 48);
    // Gives the rendered colour at a fraction of the picture's width and height. Printer units are
    // 300 to the inch and the rendering has 30, so a position of 600 becomes pixel 60. The
    // printer's coordinates start at the printable area, hence the physical offset is added to the
    // margin.
    auto at = [&](double fx, double fy) {
        const int x = static_cast<int>((dc.Caps().physicalOffsetX + dc.leftMargin + scale.scaledWidth * fx) * 30 / 300);
        const int y = static_cast<int>((dc.Caps().physicalOffsetY + dc.topMargin + scale.scaledHeight * fy) * 30 / 300);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0.5, 0.25), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(at(0.5, 0.75), (std::vector<int>{0, 0, 255}));
    // A vertical fraction of 1.2 lies below the picture, where the paper must have stayed white.
    EXPECT_EQ(at(0.5, 1.2), (std::vector<int>{255, 255, 255}));
}

TEST_F(PrintJobTest, NoScreenAndNoPortAreReported)
{
    PrinterHost host = Host();
    host.dumpScreen = [](const std::string&) { return false; };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    printer.PrintScreen();
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Print screen failed! Screen is not available."});

    // A second profile whose port is empty, loaded by its file name without the extension.
    std::ofstream(m_dir / "appl" / "none.pcl") << "#T1#<>\r\n";
    ASSERT_TRUE(printer.LoadPrinter("none"));
    printer.PrintScreen();
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    // The dump would still fail here, yet the message is about the printer: the missing port is
    // found before a screen is asked for. The earlier message is still in the list, so the last
    // one is compared.
    EXPECT_EQ(Texts().back(), "Printer not ready !");
    EXPECT_TRUE(Printed().empty());
}

TEST_F(PrintJobTest, AQueueThatRefusesIsReportedAndTheFileStays)
{
    PrinterHost host = Host();
    // Gives the port a queue that does not exist, so the document is made in full and the failure
    // comes at the handover. The finished file is kept, as the count below shows.
    host.queueOf = [](const std::string& port) { return port == "LPT1:" ? "no-such-queue" : ""; };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    printer.PrintScreen();
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Printer not ready !"});
    EXPECT_EQ(Printed().size(), 1u);
}

TEST_F(PrintJobTest, ClosingDuringAPrintNeitherHangsNorLeavesAFile)
{
    {
        // The inner block makes the printer's destructor run while its job is still waiting.
        // Nobody pumps the queue, so the destructor must end that wait itself, or the test would
        // hang here.
        PrinterCE printer(Host());
        ASSERT_TRUE(printer.Initialize());
        printer.PrintScreen();
        // The GUI thread never answers the dump: the manager goes while the job waits.
    }
    EXPECT_TRUE(Printed().empty());
    EXPECT_FALSE(fs::exists(m_dir / "page.bmp"));
}

} // namespace

namespace {

TEST(DocApi, AnUnfinishedDocumentHasNoFinalName)
{
    const fs::path folder = fs::temp_directory_path() / ("print-doc-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    Os::DeviceConfig::Instance().SetDeviceRoot(fs::path());
    PrinterDC dc;
    PrinterSettings settings;
    settings.texts[1] = "LPT1:";
    ASSERT_TRUE(dc.Setup(settings));
    {
        DocApi doc;
        // The folder was removed above, so StartDoc has to create it. The title contains path
        // separators on purpose: the listing below must still find one file directly in this
        // folder.
        ASSERT_TRUE(doc.StartDoc(folder.string(), "a/../title", dc));
        ASSERT_TRUE(doc.StartPage());
        const uint32_t white = 0xFFFFFFFF;
        // A single white 32-bit pixel is stretched over 100 by 100 units, which is enough to give
        // the page some content.
        EXPECT_TRUE(doc.StretchBlt(0, 0, 100, 100, reinterpret_cast<const uint8_t*>(&white), 1, 1, 4));
        // A process killed now leaves only the temporary file.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(names.size(), 1u);
        // The last nine characters show that the final extension is already there, with the
        // temporary one behind it.
        EXPECT_EQ(names[0].substr(names[0].size() - 9), ".pdf.part");
    }
    // Abandoned without its end: nothing is left.
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

// A link planted at the temporary name of a document to come, leading out to where nothing is yet,
// is never written through: the document is made as a new file of its own beside it.
TEST(DocApi, ATemporaryNameWithAPlantedLinkIsNeverWrittenThrough)
{
    const fs::path base = fs::temp_directory_path() / ("print-doc-link-" + std::to_string(::getpid()));
    const fs::path folder = base / "print";
    const fs::path outside = base / "outside";
    fs::remove_all(base);
    fs::create_directories(folder);
    fs::create_directories(outside);
    Os::DeviceConfig::Instance().SetDeviceRoot(fs::path());
    const std::time_t now = std::time(nullptr);
    // The file name depends on the clock and a running number. Links for three seconds and three
    // numbers, nine in total, cover the case that the clock moves on before StartDoc picks its
    // name.
    for (std::time_t when = now; when < now + 3; ++when) {
        for (uint32_t n = 1; n <= 3; ++n) {
            const std::string name = DocApi::FileName(when, n);
            // The link's target does not exist. A plain open for writing would follow the link and
            // create the file out there, which the check for an empty outside folder would reveal.
            fs::create_symlink(outside / name, folder / (name + ".part"));
        }
    }
    PrinterDC dc;
    PrinterSettings settings;
    settings.texts[1] = "LPT1:";
    ASSERT_TRUE(dc.Setup(settings));
    DocApi doc;
    ASSERT_TRUE(doc.StartDoc(folder.string(), "title", dc));
    ASSERT_TRUE(doc.StartPage());
    const uint32_t white = 0xFFFFFFFF;
    EXPECT_TRUE(doc.StretchBlt(0, 0, 100, 100, reinterpret_cast<const uint8_t*>(&white), 1, 1, 4));
    EXPECT_TRUE(doc.EndPage());
    // The document gets its final name here, after its page has been closed; the path is checked
    // afterwards.
    EXPECT_TRUE(doc.EndDoc());
    EXPECT_TRUE(fs::is_empty(outside));
    // symlink_status looks at the entry itself and does not follow it, so a link leading to a
    // regular file would not pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(doc.Path()))) << doc.Path();
    EXPECT_GT(fs::file_size(doc.Path()), 0u);
    fs::remove_all(base);
    Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
}

} // namespace

TEST_F(PrintJobTest, TheHistoryPrintsAsTextPagesAndAnEmptyOneNothingWithAMessage)
{
    PrinterHost host = Host();
    std::vector<HistoryLine> history;
    // Captures the list by reference and returns a copy, so the entries added further down are
    // seen by the second print of the same printer.
    host.historyLines = [&history] { return history; };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());

    printer.PrintHistory();
    EXPECT_EQ(printer.BusyKindNow(), PrinterCE::History);
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_TRUE(Printed().empty()) << "an empty history prints nothing";
    // The message is the only sign of an empty history, because no document is made that could
    // show it. The same single text is expected again after the second print.
    const std::vector<std::string> said{"Print history: the alarm history has no entries, nothing is printed"};
    EXPECT_EQ(Texts(), said) << "and says so";

    // More entries than one page holds: two pages, the header on the first.
    for (uint32_t i = 0; i < 120; ++i) {
        // Entry numbers start at 42 and times lie one second apart, so the first entry can be told
        // from the rest by its number and its text.
        history.push_back({"X", false, 42 + i, std::time_t{1700000000} + i, "Tank " + std::to_string(i) + " high"});
    }
    printer.PrintHistory();
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(m_printing->ToString(), "0");
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(Texts(), said) << "no message beside the document";
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string info = TestSupport::CommandOutput("pdfinfo '" + files[0].string() + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    // At least two pages, not exactly two: the count depends on how many lines a page takes.
    EXPECT_GE(std::stoi(info.substr(pages + 6)), 2);
    // The -f and -l options limit the text to one page, and the final dash sends it to standard
    // output.
    const std::string first = TestSupport::CommandOutput("pdftotext -f 1 -l 1 '" + files[0].string() + "' -");
    EXPECT_NE(first.find("History"), std::string::npos) << first;
    EXPECT_NE(first.find("00000000042"), std::string::npos) << first;
    EXPECT_NE(first.find("Tank 0 high"), std::string::npos) << first;
    const std::string second = TestSupport::CommandOutput("pdftotext -f 2 -l 2 '" + files[0].string() + "' -");
    EXPECT_EQ(second.find("History"), std::string::npos) << "the header only on the first page";
    EXPECT_NE(second.find("high"), std::string::npos) << second;
}

TEST_F(PrintJobTest, TheParameterListPrintsItsControlsLinesWithOrWithoutTheHeader)
{
    PrinterHost host = Host();
    std::vector<uint32_t> lookedUp;
    host.paramListSpec = [&lookedUp](uint32_t controlId) -> std::optional<ParamListPrintSpec> {
        lookedUp.push_back(controlId);
        // Control 5 alone has a layout. For another id the empty result makes the printer drop the
        // request before it becomes busy.
        if (controlId != 5) {
            return std::nullopt;
        }
        ParamListPrintSpec layout;
        layout.controlWidth = 400;
        layout.columnWidths = {40, 60, 200, 100};
        layout.listId = 5;
        layout.showFormatText = true;
        // The mask sets the width of the number column: parameter 7 appears as 0007.
        layout.digitMask = "####";
        layout.title = "Parameter list";
        return layout;
    };
    host.paramListLines = [](const ParamListPrintSpec& layout) {
        EXPECT_EQ(layout.listId, 5u);
        // The first line has a unit, which is printed behind its value as "12.5 m/s". The second
        // has a line break in its name, and both halves must reach the page.
        return std::vector<ParamListLine>{{7, "Speed", "12.5", "m/s", nullptr}, {8, "Two\nlines", "on", "", nullptr}};
    };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    // A control the main screen does not have: nothing happens, not even a message.
    printer.PrintParamList(true, 6);
    EXPECT_FALSE(printer.IsBusy());
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        // Clears the previous round's document, so the single file found afterwards belongs to
        // this round.
        fs::remove_all(m_dir / "print");
        printer.PrintParamList(header, 5);
        EXPECT_EQ(printer.BusyKindNow(), PrinterCE::ParamList);
        ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
        const std::vector<fs::path> files = Printed();
        ASSERT_EQ(files.size(), 1u);
        if (!TestSupport::HasProgram("pdftotext")) {
            GTEST_SKIP() << "poppler-utils are not installed";
        }
        const std::string text = TestSupport::CommandOutput("pdftotext '" + files[0].string() + "' -");
        // The search result is compared with the flag itself, so one check covers both rounds: the
        // title must be there with the header and absent without it.
        EXPECT_EQ(text.find("Parameter list") != std::string::npos, header) << text;
        for (const char* part : {"0007", "Speed", "12.5 m/s", "Two", "lines", "on"}) {
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
        }
    }
    // One lookup for each request: the refused control 6 first, then 5 once with and once without
    // the header.
    EXPECT_EQ(lookedUp, (std::vector<uint32_t>{6, 5, 5}));
    EXPECT_TRUE(Texts().empty());
}

namespace {

int PdfPages(const fs::path& file)
{
    const std::string info = TestSupport::CommandOutput("pdfinfo '" + file.string() + "'");
    const auto pages = info.find("Pages:");
    // Without a "Pages:" line, for example when pdfinfo could not read the file, the result is -1,
    // which no expected count equals.
    return pages == std::string::npos ? -1 : std::stoi(info.substr(pages + 6));
}

} // namespace

TEST_F(PrintJobTest, AReportPrintsItsPagesUpToTheFirstMissingOne)
{
    const struct {
        std::vector<int32_t> pages; // the report's page files
        std::vector<int32_t> asked; // the pages the job asks for, in order
        int printed;                // PDF pages; 0: no document
    } cases[] = {{{0, 1, 2}, {0, 1, 2, 3}, 3}, {{0, 2}, {0, 1}, 1}, {{1, 2}, {0}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.pages));
        fs::remove_all(m_dir / "print");
        std::vector<int32_t> asked;
        PrinterHost host = Host();
        host.dumpScreen = nullptr;
        host.dumpReportPage = [&](uint16_t screenId, int32_t page, const std::string& path) {
            EXPECT_EQ(screenId, 12);
            // Each page image is written afresh: the one before was deleted after its page.
            EXPECT_EQ(fs::path(path), m_dir / "page.bmp");
            EXPECT_FALSE(fs::exists(path)) << "page " << page;
            asked.push_back(page);
            // The search comes first, so no image is written for a missing page. Widths of 64, 65
            // and 66 make the pages differ in size, and 65 needs row padding.
            return std::find(c.pages.begin(), c.pages.end(), page) != c.pages.end() &&
                   WriteRedOverBlue(path, 64 + page, 48);
        };
        PrinterCE printer(host);
        ASSERT_TRUE(printer.Initialize());
        printer.PrintReport(12);
        EXPECT_EQ(printer.BusyKindNow(), PrinterCE::Report);
        EXPECT_EQ(m_printing->ToString(), "1");
        ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
        EXPECT_EQ(m_printing->ToString(), "0");
        EXPECT_EQ(asked, c.asked);
        // The text behind the check is evaluated only when the check fails, so taking the front of
        // an empty list does not happen.
        EXPECT_TRUE(Texts().empty()) << Texts().front();
        EXPECT_FALSE(fs::exists(m_dir / "page.bmp"));
        const std::vector<fs::path> files = Printed();
        ASSERT_EQ(files.size(), c.printed == 0 ? 0u : 1u);
        // Goes on with the next case instead of skipping the test, so the checks that need no tool
        // run for all of the reports.
        if (c.printed == 0 || !TestSupport::HasProgram("pdfinfo")) {
            continue;
        }
        EXPECT_EQ(PdfPages(files[0]), c.printed);
    }
}

TEST_F(PrintJobTest, AProjectWithoutThePrinterValuesPrintsAllTheSame)
{
    // Two ways of having no values: no lookup function at all, and a lookup that finds nothing.
    // The printer must cope with an empty function as well as an empty list.
    const std::function<std::vector<TagValue*>(uint32_t)> lookups[] = {
        nullptr, [](uint32_t) { return std::vector<TagValue*>(); }};
    for (const auto& lookup : lookups) {
        SCOPED_TRACE(lookup ? "values not defined" : "no value lookup");
        fs::remove_all(m_dir / "print");
        PrinterHost host = Host();
        host.systemValues = lookup;
        PrinterCE printer(host);
        ASSERT_TRUE(printer.Initialize());
        EXPECT_EQ(printer.GetSelectedPrinterText(), "DEMO< LPT1: >");
        printer.PrintScreen();
        EXPECT_TRUE(printer.IsBusy());
        ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
        EXPECT_EQ(Printed().size(), 1u);
    }
    EXPECT_TRUE(Texts().empty());
    // The flag was not handed out in either round, so it keeps the 0 it was created with.
    EXPECT_EQ(m_printing->ToString(), "0");
}

TEST_F(PrintJobTest, AProcessKilledDuringAPrintLeavesNoPdfUnderAFinalName)
{
    // The pipe lets the child say when it has reached its second page, so the parent kills it at a
    // known point instead of after a guessed delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // Forked before this test creates a printer: fork copies the calling thread alone, so a job
    // thread started earlier would be missing in the child.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The child prints a report; once page 0 is in the document it tells the parent and waits
        // in the dump of page 1 to be killed.
        ::close(ready[0]);
        PrinterHost host = Host();
        host.dumpReportPage = [&](uint16_t, int32_t page, const std::string& path) {
            if (page == 1) {
                const char byte = 1;
                // This runs on the child's pumping thread. Once the byte is out it pauses for
                // good, and the job stays in the middle of its document, waiting for page 1.
                if (::write(ready[1], &byte, 1) == 1) {
                    for (;;) {
                        ::pause();
                    }
                }
            }
            return WriteRedOverBlue(path, 64, 48);
        };
        PrinterCE printer(host);
        printer.Initialize();
        printer.PrintReport(3);
        // The condition is never true, so the child pumps until it is killed or the pump runs out.
        // It then leaves by _exit, without running the test framework's own ending in the child.
        m_gui.PumpUntil([] { return false; });
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its copy of the write end, so if the child dies early the read returns
    // 0 instead of blocking.
    const bool reached = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Checked after the child has been killed and waited for, so a failure here leaves no process
    // behind.
    ASSERT_TRUE(reached) << "the child never reached its second page";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    // SIGKILL gives no chance to clean up, so the temporary file remains, but it must not carry
    // the final name.
    EXPECT_EQ(files[0].extension(), ".part") << files[0];
}

TEST_F(PrintJobTest, MemoryRunningLowCutsThatPageShortAndTheNextOneIsStillPrinted)
{
    bool low = false;
    PrinterHost host = Host();
    host.dumpScreen = nullptr;
    host.dumpReportPage = [&low](uint16_t, int32_t page, const std::string& path) {
        // Set anew at each dump: false for page 0, true for page 1 and false again for page 2, so
        // memory recovers in time for the last page.
        low = page == 1; // while the second of three pages goes to the printer
        // Pages 0 to 2 exist; the request for page 3 fails and ends the report.
        return page < 3 && WriteRedOverBlue(path, 64, 48);
    };
    // 0x80000 bytes, which is 512 KiB, must be enough, and one byte less must not, so the two
    // values sit on either side of the limit.
    host.availableMemory = [&low]() -> uint64_t { return low ? 0x7FFFF : 0x80000; };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    printer.PrintReport(1);
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Printer: Not enough memory."});
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    if (TestSupport::HasProgram("pdfinfo")) {
        // The page that was cut short still counts as a page, so the document has three and not
        // two.
        EXPECT_EQ(PdfPages(files[0]), 3);
    }
}

TEST_F(PrintJobTest, APageReaderRefusesADepthItCannotConvert)
{
    const std::string path = (m_dir / "page.bmp").string();
    ASSERT_TRUE(WriteRedOverBlue(path, 64, 48));
    ScreenCapture reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<uint8_t> bits;
    // An unsupported depth has a result of its own, so a caller can tell it from a failed read.
    EXPECT_EQ(reader.ReadPixels(0, 48, 8, bits), ScreenCapture::ReadResult::DepthNotSupported);
    // Rows 40 to 55 are asked for, but the image ends at row 47.
    EXPECT_EQ(reader.ReadPixels(40, 16, 32, bits), ScreenCapture::ReadResult::Failed) << "beyond the image";
    EXPECT_EQ(reader.ReadPixels(0, 48, 24, bits), ScreenCapture::ReadResult::Read);
}

TEST_F(PrintJobTest, RecordedReportPagesKeepTheirTextUpToTheFirstMissingPage)
{
    PrinterHost host = Host();
    host.dumpScreen = nullptr;
    std::vector<int32_t> asked;
    // Returns a recorded drawing in place of an image file. Pages 0 and 1 exist; the empty result
    // for page 2 tests as false and ends the report, which is why three pages are asked for and
    // two printed.
    host.recordReportPage = [&asked](uint16_t screenId, int32_t page) {
        EXPECT_EQ(screenId, 4);
        asked.push_back(page);
        RecordedPage recorded = page < 2 ? RecordedPage::Make(400, 300) : RecordedPage{};
        if (recorded) {
            cairo_t* cr = cairo_create(recorded.surface.get());
            cairo_set_font_size(cr, 20);
            cairo_move_to(cr, 20, 40);
            const std::string text = "Recorded page " + std::to_string(page + 1);
            cairo_show_text(cr, text.c_str());
            // The drawing context is released before the return, while the surface stays with the
            // recorded page that owns it.
            cairo_destroy(cr);
        }
        return recorded;
    };
    PrinterCE printer(host);
    ASSERT_TRUE(printer.Initialize());
    printer.PrintReport(4);
    ASSERT_TRUE(m_gui.PumpUntil([&] { return !printer.IsBusy(); }));
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(Texts().empty());
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    // Page 2 was asked for but came back empty, and it must not add a blank page to the document.
    EXPECT_EQ(PdfPages(files[0]), 2);
    const std::string text = TestSupport::CommandOutput("pdftotext '" + files[0].string() + "' -");
    EXPECT_NE(text.find("Recorded page 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Recorded page 2"), std::string::npos) << text;
    // An entry in the image list would mean that a page had been turned into a picture; the text
    // must stay text that can be searched.
    EXPECT_EQ(TestSupport::CommandOutput("pdfimages -list '" + files[0].string() + "'").find("image"),
              std::string::npos)
        << "no page picture";
}
