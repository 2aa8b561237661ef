// The demo's three-page report printed by the running runtime: the document carries the pages'
// texts as text and their shapes as shapes (drawn at the document's resolution, no page
// pictures), two process values a page with their units, and is named after the project's printer,
// as the project header asks.

#include "tests/app/DemoInWindow.h"
#include "tests/fixtures/CommandOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoReportPdfProcess {

constexpr int SettingsX = 460, SettingsY = 445; // Overview: to the Settings screen
constexpr int ReportX = 50, ReportY = 320;      // Settings: print the report
constexpr Rgb SettingsGround{250, 250, 255};

class DemoReportPdfTest : public TestSupport::DemoInWindow {};

TEST_F(DemoReportPdfTest, TheReportsPagesAreTextAndShapesInTheDocument)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(SettingsX, SettingsY, 240, 150, SettingsGround, shot)) << vrn->Stderr();
    const std::filesystem::path document = ClickUntilPrinted(ReportX, ReportY);
    ASSERT_FALSE(document.empty()) << vrn->Stderr();
    StopRuntime();
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string quoted = "'" + document.string() + "'";
    const std::string info = TestSupport::CommandOutput("pdfinfo " + quoted);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           DEMO"), std::string::npos) << "named by the printer's name: " << info;
    // Each page's two values: their names, and their numbers with their units (a batch name may be
    // empty). The text extraction may drop the narrow gap before a unit ("3%" for a one-digit level).
    const std::vector<std::vector<std::string>> values = {
        {"Tank level", "\\b\\d+ ?%", "Temperature", "-?\\d+\\.\\d ?\xC2\xB0" "C"},
        {"Pressure", "\\b\\d+\\.\\d ?bar", "Conveyor speed", "\\b\\d+ ?m/min"},
        {"Piece counter", "\\b\\d+ ?pcs", "Batch"}};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const std::string text = TestSupport::CommandOutput("pdftotext -f " + std::to_string(page) + " -l " +
                                                            std::to_string(page) + " " + quoted + " -");
        EXPECT_NE(text.find("Shift report"), std::string::npos) << text;
        EXPECT_NE(text.find("Page " + std::to_string(page) + " of 3"), std::string::npos) << text;
        for (const std::string& value : values[page - 1]) {
            EXPECT_TRUE(std::regex_search(text, std::regex(value))) << value << " in " << text;
        }
        EXPECT_TRUE(std::regex_search(text, std::regex("Printed on\\s+DEMO\\s"))) << "the page's printer: " << text;
    }
    // Its fonts are in the document, and no page was printed as a picture.
    const std::string fonts = TestSupport::CommandOutput("pdffonts " + quoted);
    EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << fonts;
    const std::string images = TestSupport::CommandOutput("pdfimages -list " + quoted);
    EXPECT_EQ(images.find("image"), std::string::npos) << images;
}

} // namespace DemoReportPdfProcess
