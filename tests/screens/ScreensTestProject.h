/*
 * Feeds a screen manager under test from a folder written on the spot and keeps what the manager
 * reports back. Adding a screen enters it in the name table and writes the folder; the path and
 * read-context getters then lead the manager to those files, so a screen has to be added before it
 * is asked for. Other answers come from public fields that a case sets, while scripts, texts and
 * PLC writes collect in fields that it checks afterwards. A second class wraps the first by
 * reference, so that a suite can replace single answers and still check the same records.
 */
#pragma once
// A small project folder of main screens written with the project writer (their names and linked
// screens in the companion file too), answered as the screen manager asks the project, recording
// what a change tells the others. The suites and the screen change benchmark use it.

#include "gui/InputSuspension.h"
#include "project/ScreenNameTable.h"
#include "screens/ScreenProjectAbs.h"
#include "tests/fixtures/FakeMemoryProvider.h"
#include "tools/projectwriter/BinaryFileHeader.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ScreensTest {

constexpr std::int32_t kWidth = 320;
constexpr std::int32_t kHeight = 240;
// One pixel in 16.16 fixed point, the unit of object positions: 320 * kPx is 20971520. A signed
// 32-bit position holds at most 32767 whole pixels.
constexpr std::int32_t kPx = 0x10000;

// The depth is begins minus ends, so 0 means that they balance and a negative value means that an
// end came without its begin.
class CountingInput final : public JX::InputSuspension {
public:
    void BeginInputSuspend() override { ++depth; }
    void EndInputSuspend() override { --depth; }
    int depth = 0;
};

class TestProject final : public ScreenProjectAbs {
public:
    explicit TestProject(std::filesystem::path root) : m_root(std::move(root)) {}

    // A main screen with `objects` lines, written at once.
    void AddScreen(std::uint16_t id, int objects = 1, std::vector<ProjectWriter::ProjectFolder::LinkedScreen> linked = {})
    {
        ProjectWriter::ScreenFile file;
        file.Settings().rect = {0, 0, static_cast<std::int16_t>(kWidth), static_cast<std::int16_t>(kHeight)};
        file.SetName("Screen " + std::to_string(id));
        for (int i = 0; i < objects; ++i) {
            // Rows repeat after 200, which keeps the lines inside the 240-pixel height however
            // many are asked for: object 205 lands on row 5, over an earlier line.
            const auto y = static_cast<std::int16_t>(i % 200);
            file.Add(ProjectWriter::ScreenRecords::Line({0, y, 100, static_cast<std::int16_t>(y + 1)}, {}));
        }
        AddScreenFile(id, std::move(file), std::move(linked));
    }
    void AddScreenFile(std::uint16_t id, ProjectWriter::ScreenFile file,
                       std::vector<ProjectWriter::ProjectFolder::LinkedScreen> linked = {})
    {
        const std::string name = "Screen_" + std::to_string(id) + ".mgf";
        // Where this screen's links start in the companion file, at 4 bytes for each link entered
        // before it. With two links per screen, the first screen's start right after the header,
        // the second's 8 bytes and the third's 16 bytes further on. It must be worked out before
        // m_linkedCount grows, and it relies on the links being laid out in the order the screens
        // are added.
        const auto offset = static_cast<std::int32_t>(ProjectWriter::kBinaryFileHeaderSize + 4 * m_linkedCount);
        // The link count is taken here because linked is moved from below; a screen without links
        // gets offset 0.
        m_names.Insert(id, {name, static_cast<std::int16_t>(linked.size()), linked.empty() ? 0 : offset});
        m_linkedCount += linked.size();
        m_folder.AddScreen(id, name, std::move(file), std::move(linked));
        // Written after each screen, so that it can be read as soon as the call returns.
        m_folder.Write(m_root);
    }
    // A name in the table without a file.
    void AddNameOnly(std::uint16_t id) { m_names.Insert(id, {"Missing_" + std::to_string(id) + ".mgf", 0, 0}); }

    std::string GetScreenFilePath(std::uint16_t screenId) const override
    {
        // An id that is not in the table still gives a path, but to a name this class writes no
        // file for, so the failure shows when the file is opened.
        const std::string name =
            m_names.Contains(screenId) ? m_names.GetName(screenId) : "Invalid Screen Id<" + std::to_string(screenId) + ">";
        return (m_folder.ScreenFolder(m_root) / name).string();
    }
    ScreenReadContext MakeReadContext() const override
    {
        ScreenReadContext context;
        const std::string companion = (m_root / "appl" / m_folder.CompanionFileName()).string();
        // One PrefetchFile serves the contexts as long as the companion's path stays the same. It
        // is made when a context is first asked for, which is why this const method fills a
        // mutable member.
        if (m_prefetch == nullptr || m_prefetch->Path() != companion) {
            m_prefetch = std::make_shared<PrefetchFile>(companion);
        }
        context.prefetch = m_prefetch;
        // Points into this project, so a context must not be used after the project has gone.
        context.screenNames = &m_names;
        return context;
    }
    ObjectReadEnvironment MakeReadEnvironment() const override { return readEnvironment; }
    int GetScreenCacheMaxCount() const override { return cacheCount; }
    KeyboardChoice GetKeyboardFromTable(std::uint32_t n) const override
    {
        const auto found = keyboardTable.find(n);
        return found != keyboardTable.end() ? found->second : KeyboardChoice{};
    }
    KeyboardOptions GetKeyboardDefaults() const override { return keyboardDefaults; }
    int GetOverlapCheck() const override { return 1; }
    const KTN::Utility::MemoryProviderAbs& GetMemoryProvider() const override { return memory; }
    std::uint64_t GetMinimumFreeMemory() const override { return minimumFree; }
    ImageCacheProject MakeImageCacheProject() const override
    {
        ImageCacheProject images;
        images.displayWidth = kWidth;
        images.displayHeight = kHeight;
        images.noPrefetch = noImagePrefetch;
        return images;
    }
    std::int32_t GetDisplayWidth() const override { return kWidth; }
    std::int32_t GetDisplayHeight() const override { return kHeight; }
    bool AreTransitionsEnabled() const override { return transitions; }
    bool GetPopupAnimationFlag() const override { return popupAnimations; }
    std::uint32_t GetTransitionTimeMs() const override { return transitionMs; }
    bool IsOpenScriptDeferred() const override { return deferOpenScripts; }
    // Scripts 0 to 9 count as valid, 10 and above do not.
    bool IsValidScript(std::uint16_t index) const override { return index < 10; }
    void RunScript(std::uint16_t index) override
    {
        // Recorded before the hook runs, so a script 3 whose hook runs script 4 leaves {3, 4}. The
        // check below is needed because calling an empty std::function throws.
        scripts.push_back(index);
        if (onScript) {
            onScript(index);
        }
    }
    // Keeps just the last text for an id, unlike plcScreens, which keeps each write in order,
    // repeats included.
    void SetSystemText(std::uint32_t id, const std::string& text) override { texts[id] = text; }
    void SetSystemNumber(std::uint32_t id, std::int64_t value) override { numbers[id] = value; }
    void WriteScreenToPlc(std::uint16_t screenId) override { plcScreens.push_back(screenId); }
    void UpdateSubscriptions() override { ++subscriptionUpdates; }
    JX::InputSuspension* GetInputSuspension() override { return &input; }
    void RestartIdleTimers() override { ++idleRestarts; }
    GuiRequestQueue* GetGuiRequests() override { return requests; }
    void SetBeforeLanguageSwitch(std::function<void()> hook) override { beforeLanguageSwitch = std::move(hook); }

    bool transitions = false;
    bool popupAnimations = false;
    std::uint32_t transitionMs = 400;
    bool deferOpenScripts = false;
    int cacheCount = -1;
    // Plenty, unless a case makes memory short.
    TestSupport::FakeMemoryProvider memory{std::uint64_t{1} << 30};
    std::uint64_t minimumFree = 0x300000;
    bool noImagePrefetch = false;
    CountingInput input;
    std::vector<std::uint16_t> scripts;
    std::map<std::uint32_t, KeyboardChoice> keyboardTable;
    KeyboardOptions keyboardDefaults;
    // What every read gets; a case may change it after the manager is made.
    ObjectReadEnvironment readEnvironment;
    // What a script does when it runs (may be empty).
    std::function<void(std::uint16_t)> onScript;
    std::map<std::uint32_t, std::string> texts;
    std::map<std::uint32_t, std::int64_t> numbers;
    std::vector<std::uint16_t> plcScreens;
    int subscriptionUpdates = 0;
    int idleRestarts = 0;
    // The GUI request queue (null: none; a case that has one runs it itself).
    GuiRequestQueue* requests = nullptr;
    // What the manager runs before the texts change language.
    std::function<void()> beforeLanguageSwitch;

private:
    std::filesystem::path m_root;
    ProjectWriter::ProjectFolder m_folder;
    ScreenNameTable m_names;
    mutable std::shared_ptr<PrefetchFile> m_prefetch;
    // Links of all screens added so far; the next screen's offset is derived from it.
    std::size_t m_linkedCount = 0;
};

// A test project that answers as `inner` does, with transitions off and scripts run at once; a
// suite derives from it to answer some questions its own way.
class ForwardingTestProject : public ScreenProjectAbs {
public:
    // Keeps a reference, so inner must outlive this object.
    explicit ForwardingTestProject(TestProject& inner) : m_inner(inner) {}

    // Some questions are not passed on: keyboards, the minimum free memory, the image cache,
    // pop-up animations, the GUI request queue and the language hook get the base class's answers,
    // so setting those fields of inner changes nothing here.
    std::string GetScreenFilePath(std::uint16_t id) const override { return m_inner.GetScreenFilePath(id); }
    ScreenReadContext MakeReadContext() const override { return m_inner.MakeReadContext(); }
    ObjectReadEnvironment MakeReadEnvironment() const override { return m_inner.MakeReadEnvironment(); }
    int GetScreenCacheMaxCount() const override { return m_inner.GetScreenCacheMaxCount(); }
    int GetOverlapCheck() const override { return m_inner.GetOverlapCheck(); }
    const KTN::Utility::MemoryProviderAbs& GetMemoryProvider() const override { return m_inner.memory; }
    std::int32_t GetDisplayWidth() const override { return m_inner.GetDisplayWidth(); }
    std::int32_t GetDisplayHeight() const override { return m_inner.GetDisplayHeight(); }
    bool AreTransitionsEnabled() const override { return false; }
    std::uint32_t GetTransitionTimeMs() const override { return 0; }
    bool IsOpenScriptDeferred() const override { return false; }
    bool IsValidScript(std::uint16_t index) const override { return m_inner.IsValidScript(index); }
    void RunScript(std::uint16_t index) override { m_inner.RunScript(index); }
    void SetSystemText(std::uint32_t id, const std::string& text) override { m_inner.SetSystemText(id, text); }
    void SetSystemNumber(std::uint32_t id, std::int64_t value) override { m_inner.SetSystemNumber(id, value); }
    void WriteScreenToPlc(std::uint16_t id) override { m_inner.WriteScreenToPlc(id); }
    void UpdateSubscriptions() override { m_inner.UpdateSubscriptions(); }
    JX::InputSuspension* GetInputSuspension() override { return m_inner.GetInputSuspension(); }
    void RestartIdleTimers() override { m_inner.RestartIdleTimers(); }

protected:
    TestProject& m_inner;
};

} // namespace ScreensTest
