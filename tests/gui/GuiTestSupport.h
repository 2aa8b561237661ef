/*
 * Records two kinds of effect for later comparison: system messages sent through the dispatcher
 * and calls made on a screen manager. Messages go from the dispatcher to a recorder that a scope
 * object installs and removes, and the test reads them back through that scope object. Screen
 * calls become short texts in one list, with extra lists for arguments that a text can't hold.
 * Public fields of the screen fake set the answers it gives, so a test sets them before it runs
 * the code.
 */
#pragma once
// What the GUI runtime's suites share: the system messages a case caused, and a screen manager
// that records what the GUI runtime asked of it.

#include "gui/GuiScreenManagerAbs.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessageObserver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GuiTest {

// Keeps id and text in order of arrival; level and action are dropped, so a test can't check them
// here.
class MessageRecorder final : public SystemMessage::Observer {
public:
    struct Entry {
        uint32_t id;
        std::string text;
    };
    void OnMessage(uint32_t id, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        entries.push_back({id, text});
    }
    std::vector<Entry> entries;
};

// Installs a recorder as the only observer for the scope.
class MessageCapture {
public:
    // Removing comes before adding: the other way round, the recorder would be removed with the
    // rest.
    MessageCapture() : m_recorder(std::make_shared<MessageRecorder>())
    {
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_recorder);
    }
    // Clears the whole dispatcher, not just this recorder, and doesn't put back earlier observers.
    // Captures therefore can't be nested: when the inner one ends, the outer one stops recording.
    ~MessageCapture() { SystemMessage::Dispatcher::RemoveAllObservers(); }
    // Not copyable, because the end of a copy would remove the observers while the first capture
    // is still in use.
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Refers to the live list, which a later message can extend and reallocate; Texts() returns a
    // copy instead.
    const std::vector<MessageRecorder::Entry>& Entries() const { return m_recorder->entries; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : m_recorder->entries) {
            texts.push_back(entry.text);
        }
        return texts;
    }

private:
    std::shared_ptr<MessageRecorder> m_recorder;
};

// A call that changes something appends to `calls`; the const queries only answer from the fields
// and leave no trace.
class RecordingScreens : public GuiScreenManagerAbs {
public:
    bool HasCurrentMainScreen() const override { return mainScreen; }
    void NotifyConversionChanged() override { calls.push_back("conversion"); }
    void UpdateHelpScreen(int32_t value) override { calls.push_back("help " + std::to_string(value)); }
    void ShowLoadingAnimation(uint16_t kind, const GuiLoadingRect&, bool modal) override
    {
        // Kind 2 gives "show 2 modal" or "show 2"; the rectangle isn't recorded.
        calls.push_back("show " + std::to_string(kind) + (modal ? " modal" : ""));
    }
    void MoveLoadingAnimation(uint16_t kind, int32_t x, int32_t y) override
    {
        calls.push_back("move " + std::to_string(kind) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    void HideLoadingAnimation(uint16_t kind) override { calls.push_back("hide " + std::to_string(kind)); }
    bool HasScreenSaverRequest() const override { return saverRequest; }
    bool StartScreenSaver() override
    {
        calls.push_back("saver start");
        return true;
    }
    bool EndScreenSaver() override
    {
        calls.push_back("saver end");
        return true;
    }
    void ReloadCurrentScreen() override { calls.push_back("reload"); }
    void RunCloseScriptOfCurrentScreen() override { calls.push_back("close script"); }
    bool IsClickableInside(const CGUIObject* object) const override
    {
        // The null check matters because insideObject is null by default: without it, a null
        // object would count as inside.
        return object != nullptr && object == insideObject;
    }
    void OpenKeyboardFromTable(uint16_t screenId, const GuiKeyboardOptions& options, CGUIObject* requester,
                               CGUIObject* target, DisplayableValue* value, KeyboardCompletion* completion) override
    {
        calls.push_back("keyboard " + std::to_string(screenId));
        keyboards.push_back({screenId, options, requester, target, value, completion});
    }
    void OpenKeyboardWithDefaults(uint16_t screenId, CGUIObject* requester, CGUIObject* target,
                                  DisplayableValue* value, KeyboardCompletion* completion) override
    {
        calls.push_back("keyboard " + std::to_string(screenId) + " with defaults");
        // The missing options tell this opening apart from one that brought its own.
        keyboards.push_back({screenId, std::nullopt, requester, target, value, completion});
    }
    void SwitchTopKeyboardLayout(uint16_t screenId) override { calls.push_back("layout " + std::to_string(screenId)); }
    void ShowHelpScreenForEntry(uint16_t screenId, const GuiHelpEntryRecord& entry) override
    {
        calls.push_back("help screen " + std::to_string(screenId));
        // Keeps the address, not a copy, so the entry must still exist when a test reads through
        // it.
        helpEntries.push_back(&entry);
    }
    bool ProcessLoadQueue() override
    {
        // Logged before the check, so a call that finds no work shows too: loadSteps = 2 answers
        // true, true, false and leaves three entries.
        calls.push_back("load step");
        if (loadSteps > 0) {
            --loadSteps;
            return true;
        }
        return false;
    }

    struct KeyboardOpening {
        uint16_t screenId;
        // None: the project's defaults.
        std::optional<GuiKeyboardOptions> options;
        // These pointers are borrowed and only stored, so a test can compare them with what it
        // passed in.
        CGUIObject* requester;
        CGUIObject* target;
        DisplayableValue* value;
        KeyboardCompletion* completion;
    };

    bool mainScreen = true;
    bool saverRequest = true;
    const CGUIObject* insideObject = nullptr;
    std::vector<KeyboardOpening> keyboards;
    std::vector<const GuiHelpEntryRecord*> helpEntries;
    int loadSteps = 0;
    std::vector<std::string> calls;
};

} // namespace GuiTest
