/*
 * Replaces the services that button actions call with fakes that do little more than append to
 * public vectors in call order and answer from public fields a test sets beforehand. The pop-up
 * side turns a call into a short string, so one comparison covers its kind, its main arguments and
 * its order; objects and structures that do not fit into text are kept as the last one seen. Work
 * that an action posts to the kit's command queue reaches the records only after RunKitCommands.
 */
#pragma once
// What the button suites share: a special-function registry, a screen manager and its pop-up,
// help and keyboard side that record what the actions ask of them, and a counting action.

#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ActionScreens.h"
#include "objects/core/ObjectAction.h"
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUICommand.h"
#include "services/ScreenManagerAbs.h"

#include <set>
#include <string>
#include <vector>

namespace ButtonsTest {

// The texts are copies and outlive the arguments of the call, while `caller` is a bare pointer
// meant for identity checks. Execute fills the fields by position, so their order here must match
// its initialiser.
struct FunctionCall {
    std::uint16_t id = 0;
    std::uint32_t first = 0;
    std::string firstText;
    std::uint32_t second = 0;
    std::string secondText;
    SF::ScreenObject* caller = nullptr;
    int mode = 0;
    std::int16_t parameter = 0;
};

// Allows the ids in `allowed` to the operator; records every call it runs.
class RecordingRegistry final : public SF::SpecialFunctionsAbs {
public:
    int Execute(std::uint16_t id, const SF::Argument& first, const SF::Argument& second, SF::ScreenObject* caller,
                int mode, std::int16_t parameter) override
    {
        // A refused call returns 0 and leaves no entry, so an empty `calls` can mean either that
        // nothing was called or that the call was refused.
        if (!IsAllowed(id, mode)) {
            return 0;
        }
        calls.push_back({id, first.Value(), first.Text(), second.Value(), second.Text(), caller, mode, parameter});
        return 1;
    }
    int ExecuteFromPlc(std::uint16_t, const SF::Argument&, const SF::Argument&, std::int16_t,
                       SF::Completion done) override
    {
        // The completion runs before this method returns, so the caller must be ready for it by
        // then. Nothing is recorded on this path.
        if (done) {
            done();
        }
        return 0;
    }
    bool IsAllowed(std::uint16_t id, int mode) const override
    {
        // The mode is tested first, so allowAll does not open other modes. With allowAll false and
        // `allowed` holding 5, id 5 passes in operator mode, while id 6 is refused.
        return mode == SF::ModeOperator && (allowAll || allowed.count(id) != 0);
    }

    std::vector<FunctionCall> calls;
    std::set<std::uint16_t> allowed;
    // While this is true `allowed` has no effect; a test that restricts ids has to clear it.
    bool allowAll = true;
};

class RecordingScreenManager final : public ScreenManagerAbs {
public:
    bool HasPendingStartScreen() const override { return false; }
    void DropPendingStartScreen() override {}
    void ShowStartScreen() override {}
    void ChangeScreen(std::uint16_t screenId, std::uint8_t transition) override
    {
        // `current` stays as it was: a test that needs the new screen to be current sets it
        // itself.
        changes.push_back({screenId, transition});
    }
    std::uint16_t GetCurrentScreenId() const override { return current; }

    std::vector<std::pair<std::uint16_t, std::uint8_t>> changes;
    std::uint16_t current = kNoScreen;
};

class RecordingActionScreens final : public ActionScreensAbs {
public:
    void OpenPopup(CGUIObject* requester, const PopupRequest& request) override
    {
        calls.push_back("popup " + std::to_string(request.screenId));
        lastRequester = requester;
        lastPopup = request;
    }
    void ShowPopup(CGUIObject*, std::uint8_t kind, bool animated, bool framed, CGUIObject*) override
    {
        // A flag adds its word only when set: kind 2, animated but not framed, gives "show popup 2
        // animated".
        calls.push_back("show popup " + std::to_string(kind) + (animated ? " animated" : "") + (framed ? " framed" : ""));
    }
    void ShowHelpEntry(std::uint16_t entry, std::int32_t, CGUIObject* object) override
    {
        calls.push_back("help " + std::to_string(entry));
        lastRequester = object;
    }
    CGUIObject* LoadMessageScreen(std::uint16_t screenId, CGUICompositeObject*) override
    {
        calls.push_back("load message " + std::to_string(screenId));
        return messageScreen;
    }
    void ShowMessageScreen(CGUIObject*, std::uint8_t edge, bool overlay, bool dim, CGUIObject*) override
    {
        calls.push_back("message " + std::to_string(edge) + (overlay ? " overlay" : "") + (dim ? " dim" : ""));
    }
    void OpenKeyboardWithOptions(std::uint16_t keyboard, const KeyboardOptions& options, ScreenObjectCommon& target,
                                 DisplayableValue* value) override
    {
        calls.push_back("keyboard " + std::to_string(keyboard));
        lastOptions = options;
        lastValue = value;
        // Selects the target at once, as no real keyboard exists here to do it.
        target.MarkSelected();
    }
    void CloseKeyboard(bool commit, std::uint16_t closingId, std::uint16_t script) override
    {
        // `commit` prints as 1 or 0, so (true, 3, 0) gives "close keyboard 1 3 0".
        calls.push_back("close keyboard " + std::to_string(commit) + " " + std::to_string(closingId) + " " +
                        std::to_string(script));
    }

    void StepBackPopup() override { calls.push_back("popup step"); }
    void ShowHelpForRecord(std::uint16_t helpId, const std::array<std::uint8_t, 32>& record) override
    {
        // Only the first byte of the record enters the text; differences in the other 31 do not
        // show.
        calls.push_back("help record " + std::to_string(helpId) + " " + std::to_string(record[0]));
    }
    std::vector<std::string> calls;
    CGUIObject* messageScreen = nullptr;
    CGUIObject* lastRequester = nullptr;
    PopupRequest lastPopup;
    KeyboardOptions lastOptions;
    DisplayableValue* lastValue = nullptr;
};

// Counts its runs into a shared counter.
class CountingAction final : public ObjectAction {
public:
    explicit CountingAction(int& count) : m_count(count) {}
    bool Execute(intptr_t, intptr_t) override
    {
        ++m_count;
        return true;
    }

private:
    // Held by reference, so the counter must outlive the action.
    int& m_count;
};

// Runs the kit commands the actions posted.
inline void RunKitCommands() { CGUICommandHandler::GetInstance().Process(); }

} // namespace ButtonsTest
