/*
 * Drives the demo's runtime on a private X display and reads back what it leaves on disk. SetUp
 * copies the built demo into the test's own folder, StartRuntime launches the process on that copy
 * and waits for the start screen, and tests then click and compare pixels until StopRuntime or
 * TearDown ends it. Changes to the project file go to the copy and must come before StartRuntime.
 * The log readers at the top need only a folder, not the fixture.
 */
#include "tests/app/DemoInWindow.h"

#include "shell/ProjectHeaderLayout.h"
#include "tests/app/ProjectFileDamage.h"
#include "utility/CharsetConversion.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>

namespace TestSupport {

std::vector<std::string> UserLogLines(const std::filesystem::path& folder)
{
    // The set sorts the paths, as a directory is listed in no fixed order. A folder that cannot be
    // opened gives no lines, not an exception.
    std::set<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        files.insert(entry.path());
    }
    std::vector<std::string> lines;
    for (const std::filesystem::path& file : files) {
        const std::string bytes = ReadFile(file);
        std::u16string wide;
        // Starts behind the two-byte mark and joins low byte first: 41 00 becomes 0x0041. An odd
        // last byte is left out.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                                 (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        }
        const std::string text = KTN::Utility::WideToUtf8(wide);
        // Only text closed by CR LF counts as a line: "a\r\nb\r\nc" gives "a" and "b", not "c".
        for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
    }
    return lines;
}

std::string UserLogText(const std::filesystem::path& folder)
{
    std::string text;
    for (const std::string& line : UserLogLines(folder)) {
        text += line + "\n";
    }
    return text;
}

std::filesystem::path DemoInWindow::BuiltDemo()
{
    return std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project";
}

void DemoInWindow::SetUp()
{
    if (!XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb, import or xdotool is not installed";
    }
    ASSERT_TRUE(display.Started());
    project = dir / "demo";
    // The demo as it ships, its data folder (recipe table, ignore lists) included: without it the
    // runtime starts with faults a delivered panel does not have.
    std::filesystem::copy(BuiltDemo(), project, std::filesystem::copy_options::recursive);
}

void DemoInWindow::TearDown()
{
    // After a skipped SetUp there is no process, and a test may have stopped it already. Otherwise
    // this still ends the runtime when a test failed halfway.
    if (vrn && vrn->IsRunning()) {
        StopRuntime();
    }
}

bool DemoInWindow::StartRuntime(const std::string& backEnd,
                                const std::vector<std::pair<std::string, std::string>>& environment)
{
    vrn = std::make_unique<VrnProcess>(std::vector<std::string>{"-project", project.string()});
    vrn->SetDisplay(backEnd);
    vrn->SetEnvironment("DISPLAY", display.Name());
    vrn->SetEnvironment("VRN_DEVICE_ROOT", (dir / "device").string());
    for (const auto& [name, value] : environment) {
        vrn->SetEnvironment(name, value);
    }
    vrn->Start();
    if (!WaitForPixel(display, TitleX, TitleY, TitleBar, shot)) {
        ADD_FAILURE() << "the start screen did not show\n" << vrn->Stderr();
        return false;
    }
    return true;
}

void DemoInWindow::StopRuntime()
{
    vrn->Signal(SIGTERM);
    EXPECT_EQ(vrn->Wait(std::chrono::seconds(30)), 0) << vrn->Stderr();
}

bool DemoInWindow::ClickUntil(int clickX, int clickY, int x, int y, Rgb colour, ScreenShot& into)
{
    // Three clicks at most, so a pixel that never changes costs three times TouchAnswer, 135 s. It
    // returns at the first match, without another click that could undo the first.
    for (int attempt = 0; attempt < 3; ++attempt) {
        display.Click(clickX, clickY);
        if (WaitForPixel(display, x, y, colour, into, TouchAnswer)) {
            return true;
        }
    }
    return false;
}

std::filesystem::path DemoInWindow::WaitForPrintedDocument() const
{
    std::filesystem::path found;
    const std::filesystem::path printed = project / "data" / "print";
    // The wait's own result is not needed: `found` stays empty on a timeout. The folder may not
    // exist before the first print, and a PDF already there counts.
    WaitFor(
        [&] {
            if (!std::filesystem::exists(printed)) {
                return false;
            }
            for (const auto& entry : std::filesystem::directory_iterator(printed)) {
                if (entry.path().extension() == ".pdf") {
                    found = entry.path();
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(30));
    return found;
}

std::filesystem::path DemoInWindow::ClickUntilPrinted(int clickX, int clickY) const
{
    std::filesystem::path document;
    for (int attempt = 0; attempt < 3 && document.empty(); ++attempt) {
        display.Click(clickX, clickY);
        document = WaitForPrintedDocument();
    }
    return document;
}

void DemoInWindow::SetMessageBandSeconds(std::uint16_t seconds) const
{
    // The system messages' settings section starts with the band's display time.
    for (const auto& entry : std::filesystem::directory_iterator(project / "appl")) {
        if (entry.path().extension() != ".vpj") {
            continue;
        }
        const std::string file = ReadFile(entry.path());
        ProjectFileDamage::Bytes bytes(file.begin(), file.end());
        const std::uint32_t settings =
            ProjectFileDamage::SectionStart(bytes, ProjectHeaderLayout::Slot::SystemMessageSettings.positionOffset);
        ProjectFileDamage::PutU16(bytes, settings, seconds);
        // The whole file was read beforehand, as trunc empties it. The temporary stream closes at
        // the end of this statement, so the bytes are written out before the caller starts the
        // runtime.
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return;
    }
    ADD_FAILURE() << "no project file in " << project / "appl";
}

} // namespace TestSupport
