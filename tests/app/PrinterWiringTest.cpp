// The printer the module factory makes for a project root: it loads the printer the project
// header names (the first printer file, said once, when the name matches none), names its
// documents after the tag the header designates, and prints a parameter list only for a list
// control the main screen has.

#include "printing/PrinterCE.h"
#include "tags/StringTagValue.h"
#include "tags/TagRegistry.h"
#include "tags/ValueFormatting.h"
#include "tests/fixtures/CommandOutput.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/rendering/RenderingFixture.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <thread>

// A named namespace: the suite's files are compiled together.
namespace PrinterWiring {

namespace fs = std::filesystem;

// The same id serves the registry entry and the header's marker value; that is how the printer
// gets from the header to the text.
constexpr uint32_t kDocumentTag = 500;

// Each test gets a project folder with two printer files and a text tag. A test sets the header
// fields it needs first and then calls Printer(), which loads the printer list from them.
class PrinterWiringTest : public testing::Test {
protected:
    PrinterWiringTest()
    {
        const fs::path appl = world.dir.Path() / "appl";
        fs::create_directories(appl);
        std::ofstream(appl / "laser.pcl") << "#D0#<0>\r\n#T1#<LPT1:>\r\n";
        // The two printer files differ in their records, so the page size of a printed document
        // can tell which of them was used.
        std::ofstream(appl / "office.pcl") << "#D0#<3>\r\n#D1#<1>\r\n#T1#<LPT1:>\r\n";
        world.root->CreateDirectoryPath("data");
        TagRegistry::Instance().AppendBucket(kDocumentTag, 1);
        auto name = CreateLocalStringValue(40, DataModel::StrEncoding::Utf8);
        SetTagValueFromText(*name, "Batch 17");
        // The value object is handed over to the registry here; the local pointer is not used
        // after this.
        TagRegistry::Instance().SetValue(kDocumentTag, TagRegistry::ValueWord::Owned(std::move(name)));
    }
    // The call queue and the tag registry are shared by the whole process. This body runs before
    // the members are destroyed, so the calls still waiting run while the project world exists.
    ~PrinterWiringTest() override
    {
        // The job's completion reaches the GUI thread through the call queue; no later test may inherit it.
        GuiCallQueue::Instance().RunAll();
        TagRegistry::Instance().Clear();
    }

    // Takes the printer from the project root, so the factory's own wiring is tested, and reads
    // the list anew. What the header holds at this moment decides the selection, and a message
    // about an unknown name comes up in here.
    KTN::Print::PrinterCE& Printer()
    {
        auto* printer = dynamic_cast<KTN::Print::PrinterCE*>(world.root->GetPrinter());
        EXPECT_NE(printer, nullptr) << "the factory's printer";
        printer->SetProject(*world.root);
        printer->ReadPrinterList();
        return *printer;
    }
    // Handles GUI commands while the job runs, since printing needs the GUI thread to go on. The
    // wait ends after 2000 passes of at least 5 ms, so about ten seconds or more, and the result
    // is false if the printer is still busy then.
    bool RunGuiUntilIdle(const KTN::Print::PrinterCE& printer)
    {
        for (int i = 0; i < 2000 && printer.IsBusy(); ++i) {
            CGUICommandHandler::GetInstance().Process();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !printer.IsBusy();
    }
    // Empty as long as nothing has created the print folder. The directory gives its entries in no
    // fixed order, so the tests check that there is exactly one file before they use the first.
    std::vector<fs::path> Printed() const
    {
        std::vector<fs::path> files;
        const fs::path folder = world.dir.Path() / "data" / "print";
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // Members are built in this order and destroyed in reverse, so the display is there for the
    // whole life of the project world.
    RenderingTest::RenderingWorld display;
    RenderingTest::ProjectWorld world;
};

TEST_F(PrinterWiringTest, TheHeadersPrinterIsLoadedAndItsTagNamesTheDocument)
{
    world.root->SetDisplayTextA("office");
    // The header holds the tag's id, 500, and not its text; "Batch 17" is found through the
    // registry.
    world.root->SetMarkerValue(static_cast<int32_t>(kDocumentTag));
    KTN::Print::PrinterCE& printer = Printer();
    EXPECT_EQ(printer.GetSelectedPrinterName(), "OFFICE") << "not the first printer file";
    EXPECT_EQ(printer.GetPrinterCount(), 2u);

    printer.PrintScreen();
    ASSERT_TRUE(RunGuiUntilIdle(printer));
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    // The checks above need no outside program and have already counted; only the look into the
    // PDF is left out.
    if (!TestSupport::HasProgram("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string info = TestSupport::CommandOutput("pdfinfo '" + files[0].string() + "'");
    EXPECT_NE(info.find("Batch 17"), std::string::npos) << info;
    // The size is in PDF points, 72 to the inch: 792 / 72 = 11 and 612 / 72 = 8.5 inches, wider
    // than high.
    EXPECT_NE(info.find("792 x 612"), std::string::npos) << "the office printer's Letter landscape: " << info;
}

TEST_F(PrinterWiringTest, AHeaderNameMatchingNoPrinterFileLoadsTheFirstAndSaysSoOnce)
{
    // The recorder has to exist before the printer is loaded, because the message is raised during
    // loading.
    TestSupport::MessageRecorder messages;
    world.root->SetDisplayTextA("plotter");
    KTN::Print::PrinterCE& printer = Printer();
    ASSERT_EQ(printer.GetPrinterCount(), 2u);
    // The expected name is taken from the list itself, so the test does not depend on which of the
    // two files comes first.
    const std::string first = printer.GetPrinterName(0);
    std::string upper = first;
    for (char& c : upper) {
        // The cast to unsigned char keeps toupper defined for characters with a negative value.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(printer.GetSelectedPrinterName(), upper);
    ASSERT_EQ(messages.Texts().size(), 1u) << ::testing::PrintToString(messages.Texts());
    EXPECT_EQ(messages.Texts()[0], "Printer < plotter > not found: using < " + upper + " >");
}

TEST_F(PrinterWiringTest, WithoutHeaderSettingsTheFirstPrinterAndTheUsualDocumentName)
{
    KTN::Print::PrinterCE& printer = Printer();
    EXPECT_FALSE(printer.GetSelectedPrinterName().empty());
    // No main screen, so no parameter-list control of the id: nothing starts.
    printer.PrintParamList(true, 7);
    // Checked before the screen is printed, so the single file found later can only be the
    // screen's.
    EXPECT_FALSE(printer.IsBusy());
    printer.PrintScreen();
    ASSERT_TRUE(RunGuiUntilIdle(printer));
    const std::vector<fs::path> files = Printed();
    ASSERT_EQ(files.size(), 1u);
    if (!TestSupport::HasProgram("pdfinfo")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string info = TestSupport::CommandOutput("pdfinfo '" + files[0].string() + "'");
    EXPECT_NE(info.find("VRNW Document"), std::string::npos) << info;
}

} // namespace PrinterWiring
