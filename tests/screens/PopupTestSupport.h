#pragma once
// What the pop-up and message-screen suites share: a requesting object that writes what it is
// told into a journal, a small keyboard screen with a fake reader that makes it (or fails for the
// screens it is told to), and dialog and message screen files in the test project.

#include "objects/core/ScreenObjectBases.h"
#include "objects/popups/KeyboardReaderAbs.h"
#include "objects/popups/PopupRequesterAbs.h"
#include "objects/popups/SubscribedControlB.h"
#include "tests/screens/ScreensTestSupport.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ScreensTest {

using Journal = std::vector<std::string>;

// An object of the screen that asks for dialogs, keyboards and message screens.
class JournalRequester final : public ScreenObjectBase, public PopupRequesterAbs {
public:
    JournalRequester(CGUICompositeObject* parent, Journal& journal, std::string name)
        : ScreenObjectBase(parent, nullptr), m_journal(journal), m_name(std::move(name))
    {
        SetObjectRect(*this, CGUIRect(10 * kPx, 20 * kPx, 50 * kPx, 50 * kPx));
    }
    void OnKeyboardOpening(std::uint16_t keyboard, std::uint8_t, std::int32_t) override
    {
        Write("keyboard opening " + std::to_string(keyboard));
    }
    void OnPopupOpenFailed() override { Write("open failed"); }
    void OnDialogOpened() override { Write("dialog opened"); }
    void OnDialogClosed() override { Write("dialog closed"); }
    void OnMessageScreenShown(int transition) override { Write("message shown " + std::to_string(transition)); }
    void OnMessageScreenClosed() override { Write("message closed"); }

private:
    void Write(const std::string& what) { m_journal.push_back(m_name + ": " + what); }

    Journal& m_journal;
    std::string m_name;
};

// A keyboard in the lower half of the display.
class JournalKeyboard final : public SubscribedControlB {
public:
    JournalKeyboard(CGUICompositeObject* parent, std::uint16_t id, Journal& journal)
        : SubscribedControlB(parent, nullptr, CGUIRect(0, kHeight / 2 * kPx, kWidth * kPx, kHeight * kPx), id,
                             kKeyboard),
          m_journal(journal)
    {
    }
    bool IsKeyboard() const override { return true; }
    bool IsModal() const override { return modal; }
    bool ClosesWhenPopupOpens() const override { return closesWhenPopupOpens; }
    bool CanClose(bool) override { return canClose; }
    void CommitEntry() override { Write("commit"); }
    void DiscardEntry() override { Write("discard"); }
    void AfterOpen() override { Write("after open"); }
    void FocusDefaultChild() override {}
    void EndEntry() override {}
    bool HasNoListTarget() const override { return false; }

    bool modal = true;
    bool closesWhenPopupOpens = false;
    bool canClose = true;

private:
    void Write(const std::string& what) { m_journal.push_back("keyboard " + std::to_string(GetId()) + ": " + what); }

    Journal& m_journal;
};

class FakeKeyboardReader final : public KeyboardReaderAbs {
public:
    explicit FakeKeyboardReader(Journal& journal) : m_journal(journal) {}

    std::unique_ptr<SubscribedControl> ReadKeyboard(CGUICompositeObject* parent, ProjectRoot*,
                                                    const std::filesystem::path& file,
                                                    const KeyboardOpening& opening) override
    {
        files.push_back(file);
        openings.push_back(opening);
        if (unreadable.count(opening.screenWord) != 0) {
            return nullptr;
        }
        auto keyboard = std::make_unique<JournalKeyboard>(parent, opening.screenWord, m_journal);
        keyboard->closesWhenPopupOpens = closesWhenPopupOpens;
        last = keyboard.get();
        return keyboard;
    }
    bool ReadLayoutInto(SubscribedControl&, ProjectRoot*, const std::filesystem::path& file, std::uint16_t) override
    {
        files.push_back(file);
        return true;
    }

    std::set<std::uint16_t> unreadable;
    bool closesWhenPopupOpens = false;
    std::vector<std::filesystem::path> files;
    std::vector<KeyboardOpening> openings;
    JournalKeyboard* last = nullptr;

private:
    Journal& m_journal;
};

// Outlives the screen manager of a fixture that derives from it after this base: the manager's
// destruction closes pop-ups and message screens, which still write into the journal.
struct PopupJournal {
    Journal journal;
    FakeKeyboardReader keyboards{journal};
};

// A pop-up dialog screen of 200 x 100 with one line; `closeScript` runs when it closes.
inline void AddDialogScreen(TestProject& project, std::uint16_t id, std::uint16_t closeScript = 0xFFFF)
{
    ProjectWriter::ScreenFile file;
    file.Settings().rect = {0, 0, 200, 100};
    file.Settings().kind = 35;
    file.Settings().closeScript = closeScript;
    file.Settings().openScript = static_cast<std::uint16_t>(closeScript == 0xFFFF ? 0xFFFF : closeScript + 1);
    file.SetName("Dialog " + std::to_string(id));
    file.Add(ProjectWriter::ScreenRecords::Line({0, 0, 100, 1}, {}));
    project.AddScreenFile(id, std::move(file));
}

// A message screen (kind 34) of the given size.
inline void AddMessageScreen(TestProject& project, std::uint16_t id, std::int32_t width, std::int32_t height,
                             std::uint8_t kind = 34)
{
    ProjectWriter::ScreenFile file;
    file.Settings().rect = {0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(height)};
    file.Settings().kind = kind;
    file.SetName("Message " + std::to_string(id));
    project.AddScreenFile(id, std::move(file));
}

} // namespace ScreensTest
