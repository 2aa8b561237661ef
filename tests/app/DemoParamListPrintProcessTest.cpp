// The demo's parameter list printed by the running runtime: the document lists the list's rows
// as the control shows them, its ids through the control's mask, in the control's columns with
// their widths scaled to the page.

#include "tests/app/DemoInWindow.h"
#include "tests/fixtures/CommandOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <vector>

using TestSupport::Rgb;

// A named namespace: the suite's files are compiled together.
namespace DemoParamListPrintProcess {

constexpr Rgb ActiveKey{60, 90, 160};
constexpr int MoreX = 77, MoreY = 270, MoreMarkX = 100, MoreMarkY = 165;
constexpr int ParametersX = 600, ParametersY = 255, ParametersMarkX = 600, ParametersMarkY = 140;
constexpr int PrintX = 680, PrintY = 377;

using Word = TestSupport::PdfWord;

class DemoParamListPrintTest : public TestSupport::DemoInWindow {};

TEST_F(DemoParamListPrintTest, TheListPrintsInItsControlsColumnsAndWidths)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(MoreX, MoreY, MoreMarkX, MoreMarkY, ActiveKey, shot)) << vrn->Stderr();
    ASSERT_TRUE(ClickUntil(ParametersX, ParametersY, ParametersMarkX, ParametersMarkY, ActiveKey, shot));
    const std::filesystem::path document = ClickUntilPrinted(PrintX, PrintY);
    ASSERT_FALSE(document.empty()) << vrn->Stderr();
    StopRuntime();
    if (!TestSupport::HasProgram("pdftotext")) {
        GTEST_SKIP() << "poppler-utils are not installed";
    }
    const std::string quoted = "'" + document.string() + "'";
    const std::string text = TestSupport::CommandOutput("pdftotext -layout " + quoted + " -");
    for (const char* part : {"Parameter list", "P-120", "Level setpoint", "P-140", "Oven temperature"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
    // The control shows no picture column (1 wide), then its id and description columns, 61 and
    // 301 wide, each column followed by a gap of 10: from the page's left edge (the header's
    // stars) the id starts (1 s + 10) in, the description (61 s + 10) after it, the value
    // (301 s + 10) after that, with s the page's share of the control's width. Two distances give
    // s, the third must follow from it.
    const std::string boxes = TestSupport::CommandOutput("pdftotext -bbox -f 1 -l 1 " + quoted + " -");
    const std::vector<Word> words = TestSupport::PdfWords(boxes);
    const auto id = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "P-120"; });
    ASSERT_TRUE(!words.empty() && words.front().text.find('*') == 0 && id != words.end()) << boxes;
    // The id's row: the id, "Level", "setpoint", then the value.
    std::vector<Word> row;
    std::copy_if(words.begin(), words.end(), std::back_inserter(row),
                 [&id](const Word& w) { return std::abs(w.top - id->top) < 1.0; });
    std::sort(row.begin(), row.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
    ASSERT_GE(row.size(), 4u) << boxes;
    const double left = words.front().left;
    const double description = row[1].left;
    const double value = row[3].left;
    const double ratio = (description - id->left) / (id->left - left); // (61 s + 10) / (s + 10)
    const double s = 10.0 * (ratio - 1.0) / (61.0 - ratio);
    const double expected = (id->left - left) * (301.0 * s + 10.0) / (s + 10.0);
    EXPECT_NEAR(value - description, expected, expected * 0.03)
        << "left " << left << ", id " << id->left << ", description " << description << ", value " << value;
}

} // namespace DemoParamListPrintProcess
