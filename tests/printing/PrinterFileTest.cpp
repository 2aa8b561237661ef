// Printer files: how each line sets the printer's settings, and how the manager loads, lists and
// publishes the printers of a project's "appl/" folder.

#include "controls/lists/SelectionListCommand.h"
#include "platform/kit/CGUICommand.h"
#include "printing/PrinterCE.h"
#include "printing/PrinterListSource.h"
#include "printing/PrinterSettings.h"
#include "tags/DisplayableValue.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/GuiCallQueue.h"
#include "tools/projectwriter/PrinterFileWriter.h"
#include "tests/services/RecordingObserver.h"

#include "platform/os/DeviceConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace fs = std::filesystem;
using KTN::Print::PrinterCE;
using KTN::Print::PrinterHost;
using KTN::Print::PrinterListSource;
using KTN::Print::PrinterSettings;

namespace {

// Follows a printer file from a single line up to a selected and published printer.
// ReadPrinterLine is checked alone against a table of lines; the fixture then writes real files
// into a temporary "appl" folder and lets the manager load them. Results are read from three
// places: the manager itself, the system values 135 and 136 that it fills, and the messages caught
// by an observer. The dispatcher, device root, command handler and call queue are shared by the
// whole process, so tests reset what they use.
struct LineCase {
    const char* line;
    bool valid;
    // 'D' expects a number and 'T' a text; 0 expects the line to leave the settings empty, whether
    // or not it was accepted.
    char kind;
    int32_t id;
    int32_t number;
    const char* text;
};

TEST(PrinterLine, EachLineSetsItsSetting)
{
    const LineCase cases[] = {
        {"#D0# <1>", true, 'D', 0, 1, ""},
        {"#T1# <LPT1:>", true, 'T', 1, 0, "LPT1:"},
        {"  # T1 #  < USB: >  ", true, 'T', 1, 0, "USB:"},
        {"#D2# <  -12abc>", true, 'D', 2, -12, ""},
        {"#D3#", true, 'D', 3, 0, ""},
        {"#D4# <7", true, 'D', 4, 0, ""},
        {"#T5# 7>", true, 'T', 5, 0, ""},
        {"#D# <9>", true, 'D', 0, 9, ""},
        {"#D6# <99999999999>", true, 'D', 6, 2147483647, ""},
        {"// #X1# <5>", true, 0, 0, 0, ""},
        {"x", true, 0, 0, 0, ""},
        {"#X1#<5>", false, 0, 0, 0, ""},
        {"no marks at all", false, 0, 0, 0, ""},
        {"##<5>", false, 0, 0, 0, ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Fresh settings for each line, because the first value of a number wins and an earlier
        // case would otherwise hide a later one.
        PrinterSettings settings;
        EXPECT_EQ(KTN::Print::ReadPrinterLine(c.line, settings), c.valid);
        if (c.kind == 'D') {
            // Presence is checked apart from the value: a missing number also reads as 0, so
            // Number alone could not tell that "#D3#" stored one.
            ASSERT_EQ(settings.numbers.count(c.id), 1u);
            EXPECT_EQ(settings.Number(c.id), c.number);
        } else if (c.kind == 'T') {
            EXPECT_EQ(settings.Text(c.id), c.text);
        } else {
            EXPECT_TRUE(settings.numbers.empty() && settings.texts.empty());
        }
    }
}

TEST(PrinterLine, FirstLineOfANumberWins)
{
    PrinterSettings settings;
    ASSERT_TRUE(KTN::Print::ReadPrinterLine("#D3#<12>", settings));
    // The repeated line is still valid; its 20 is dropped without an error.
    ASSERT_TRUE(KTN::Print::ReadPrinterLine("#D3#<20>", settings));
    EXPECT_EQ(settings.Number(3), 12);
}

// Gives each test its own project folder, an observer for messages and the two system values the
// manager publishes to.
class PrinterManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep test runs in parallel from sharing a folder.
        m_dir = fs::temp_directory_path() / ("printer-files-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "appl");
        // The test folders are real paths: the device root is the file system's.
        Os::DeviceConfig::Instance().SetDeviceRoot(fs::path());
        // Observers left by earlier tests go first, so m_messages is the one that listens here.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_messages);
        m_values[135] = std::make_unique<StringTagValue>(255, DataModel::StrEncoding::Utf8);
        m_values[136] = std::make_unique<StringTagValue>(255, DataModel::StrEncoding::Utf8);
    }
    void TearDown() override
    {
        // The device root outlives the fixture, so it is put back for the tests that follow.
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
        SystemMessage::Dispatcher::RemoveAllObservers();
        fs::remove_all(m_dir);
    }

    void Write(const std::string& name, const std::string& content)
    {
        // Binary mode keeps the line ends and the zero bytes of the UTF-16 file exactly as given.
        std::ofstream(m_dir / "appl" / name, std::ios::binary) << content;
    }
    PrinterHost Host()
    {
        PrinterHost host;
        host.projectDirectory = m_dir.string() + "/";
        host.dataFolder = m_dir.string();
        // Hands out plain pointers into m_values and captures the fixture, so a host must not be
        // used after the test ends. An unknown id gives an empty list.
        host.systemValues = [this](uint32_t id) {
            const auto it = m_values.find(id);
            return it == m_values.end() ? std::vector<TagValue*>() : std::vector<TagValue*>{it->second.get()};
        };
        return host;
    }
    std::string Value(uint32_t id) const { return m_values.at(id)->ToString(); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& m : m_messages->Messages()) {
            texts.push_back(m.text);
        }
        return texts;
    }

    fs::path m_dir;
    std::map<uint32_t, std::unique_ptr<StringTagValue>> m_values;
    std::shared_ptr<TestSupport::RecordingObserver> m_messages = std::make_shared<TestSupport::RecordingObserver>();
};

TEST_F(PrinterManagerTest, LoadsTheFirstPrinterAndPublishesIt)
{
    Write("laser.pcl", "// the office laser\r\n#T1# <LPT1:>\r\n#D2#<10>\r\n");
    Write("matrix.pcl", "#T1# <LPT2:>\r\n");
    PrinterCE printer(Host());
    EXPECT_TRUE(printer.Initialize());
    // The selected name is in upper case, while the list below keeps the spelling of the file name
    // without its extension.
    EXPECT_EQ(printer.GetSelectedPrinterName(), "LASER");
    EXPECT_EQ(Value(135), "LASER");
    EXPECT_EQ(Value(136), "LASER< LPT1: >");
    EXPECT_EQ(printer.Settings().Number(2), 10);
    EXPECT_EQ(printer.GetValue()->GetText(), "LASER");
    ASSERT_EQ(printer.GetPrinterCount(), 2u);
    EXPECT_EQ(printer.GetPrinterName(0), "laser");
    EXPECT_EQ(printer.GetPrinterName(1), "matrix");
    // An index past the end gives an empty name, not an error.
    EXPECT_EQ(printer.GetPrinterName(2), "");

    EXPECT_TRUE(printer.LoadPrinter("matrix"));
    EXPECT_EQ(Value(136), "MATRIX< LPT2: >");
    // Choosing the printer that is selected does not read its file again.
    Write("matrix.pcl", "#T1# <LPT9:>\r\n");
    // The name matches regardless of case. The port still being LPT2: shows that the rewritten
    // file was not read.
    EXPECT_TRUE(printer.LoadPrinter("Matrix"));
    EXPECT_EQ(printer.Settings().Text(1), "LPT2:");
    EXPECT_TRUE(Texts().empty());
}

// The selection dialog as the screen manager opens it: it keeps the request.
class RecordingSelectionScreens final : public SelectionListScreensAbs {
public:
    // Takes the place of the screen manager for as long as the object lives, so it has to exist
    // before the command is processed.
    RecordingSelectionScreens() { SelectionListScreensSlot::Install(this); }
    ~RecordingSelectionScreens() override { SelectionListScreensSlot::Remove(this); }
    void OpenSelectionList(SelectionListRequest request) override { requests.push_back(std::move(request)); }
    std::vector<SelectionListRequest> requests;
};

TEST_F(PrinterManagerTest, TheChoiceButtonOpensThePrinterListAndTheChosenNameIsLoaded)
{
    Write("laser.pcl", "#T1# <LPT1:>\r\n");
    Write("MATRIX.pcl", "#T1# <LPT2:>\r\n");
    Write("office.pcl", "#T1# <USB:>\r\n");
    RecordingSelectionScreens screens;
    // The handler is a singleton; commands left from another test would otherwise run in Process
    // below and could add requests.
    CGUICommandHandler::GetInstance().Clear();
    PrinterCE printer(Host());
    ASSERT_TRUE(printer.Initialize());
    ASSERT_EQ(printer.GetPrinterCount(), 3u);
    printer.RunButtonCommand(nullptr);
    // The button only hands a command to the handler; processing it here leads to the request
    // checked next.
    CGUICommandHandler::GetInstance().Process();
    ASSERT_EQ(screens.requests.size(), 1u);
    const SelectionListRequest& request = screens.requests[0];
    EXPECT_EQ(request.dialogId, kValueListDialog);
    EXPECT_EQ(request.listKind, ListKind::kPrinters);
    EXPECT_EQ(request.target, printer.GetValue());
    ASSERT_NE(request.source, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < request.source->ItemCount(); ++i) {
        items.push_back(request.source->ItemText(i, 0));
    }
    // Sorted because a folder is listed in no fixed order, which is also why the index of "MATRIX"
    // is searched for below.
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<std::string>{"MATRIX", "laser", "office"}));
    // The selected printer's name is compared as it is written: only "MATRIX" matches its entry.
    const int matrix = request.source->ItemText(0, 0) == "MATRIX" ? 0 : request.source->ItemText(1, 0) == "MATRIX" ? 1 : 2;
    EXPECT_TRUE(printer.LoadPrinter("matrix"));
    EXPECT_EQ(PrinterListSource(printer).InitialIndex(), matrix);

    // The dialog writes the chosen name into the value: that printer is loaded and published.
    SetTagValueFromText(*request.target->GetValue(), "office");
    // Loading after a change of the value goes through the GUI call queue, so the queue is run
    // before the results are read.
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(printer.GetSelectedPrinterName(), "OFFICE");
    EXPECT_EQ(Value(135), "OFFICE");
    EXPECT_EQ(Value(136), "OFFICE< USB: >");
    EXPECT_EQ(printer.GetValue()->GetText(), "OFFICE");
    EXPECT_TRUE(Texts().empty());
    CGUICommandHandler::GetInstance().Clear();
}

TEST_F(PrinterManagerTest, WrittenPrinterFilesReadBackWhole)
{
    ProjectWriter::PrinterFile file;
    file.comment = "office";
    // Includes a negative number, and the texts include one with a space. Whole maps are compared
    // below, so a setting lost or added on the way would show.
    file.numbers = {{0, 3}, {1, 1}, {2, 10}, {5, -4}, {6, 1}};
    file.texts = {{1, "LPT1:"}, {7, "spare text"}};
    file.Write(m_dir / "appl" / "Office.pcl");
    PrinterCE printer(Host());
    EXPECT_TRUE(printer.Initialize());
    EXPECT_EQ(printer.GetSelectedPrinterName(), "OFFICE");
    EXPECT_EQ(printer.Settings().numbers, file.numbers);
    EXPECT_EQ(printer.Settings().texts, file.texts);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(PrinterManagerTest, AnUnknownKindRejectsTheFileAndKeepsTheSelection)
{
    // The first line is valid, yet the bad second line rejects the whole file and its port is not
    // published.
    Write("laser.pcl", "#T1# <LPT1:>\r\n#X1#<5>\r\n");
    PrinterCE printer(Host());
    EXPECT_FALSE(printer.Initialize());
    EXPECT_EQ(printer.GetSelectedPrinterName(), "");
    EXPECT_EQ(Value(135), "");
    EXPECT_EQ(printer.GetValue()->GetText(), "");
    ASSERT_EQ(Texts().size(), 1u);
    // The load error names the file in upper case, whereas the print error below uses the name as
    // listed, even though no printer is selected.
    EXPECT_EQ(Texts()[0], "Can not interpret data in file LASER.PCL !");
    printer.PrintScreen();
    EXPECT_EQ(Texts().back(), "Printer < laser > not detected !");
}

TEST_F(PrinterManagerTest, OnlyCommentsLoadWithEveryDefault)
{
    Write("plain.pcl", "// nothing but comments\r\nx\r\n");
    PrinterCE printer(Host());
    EXPECT_TRUE(printer.Initialize());
    // An empty port leaves the two blanks that normally surround it.
    EXPECT_EQ(Value(136), "PLAIN<  >");
    EXPECT_EQ(printer.Settings().Number(0), 0);
    // No port: no device context.
    EXPECT_EQ(printer.CreatePrinterDC(), nullptr);
}

TEST_F(PrinterManagerTest, UnicodeFilesAreReadToo)
{
    const std::string text = "#T1# <USB:>\r\n";
    // The byte order mark of little-endian UTF-16. Each ASCII character then follows as its own
    // byte and a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    Write("wide.pcl", utf16);
    PrinterCE printer(Host());
    EXPECT_TRUE(printer.Initialize());
    EXPECT_EQ(Value(136), "WIDE< USB: >");
    const auto dc = printer.CreatePrinterDC();
    ASSERT_NE(dc, nullptr);
    // The published text keeps "USB:" from the file; the change to "LPT1:" happens in the device
    // context.
    EXPECT_EQ(dc->Port(), "LPT1:");
}

TEST_F(PrinterManagerTest, NoPrinterFileIsReportedAndEveryPrintIsRefused)
{
    PrinterCE printer(Host());
    printer.Initialize();
    EXPECT_EQ(printer.GetPrinterCount(), 0u);
    printer.PrintScreen();
    // The second message has two blanks because there is no printer name to put between them.
    const std::vector<std::string> expected = {"No matching file found (*.pcl) !", "Printer <  > not detected !"};
    EXPECT_EQ(Texts(), expected);
    EXPECT_FALSE(printer.IsBusy());
}

TEST_F(PrinterManagerTest, AProjectWithoutTheSystemValuesStillLoads)
{
    Write("laser.pcl", "#T1# <LPT1:>\r\n");
    PrinterHost host = Host();
    // An empty function, not one that returns an empty list: the manager has to test it before
    // calling.
    host.systemValues = nullptr;
    PrinterCE printer(host);
    EXPECT_TRUE(printer.Initialize());
    EXPECT_EQ(printer.GetSelectedPrinterText(), "LASER< LPT1: >");
}

} // namespace
