/*
 * Replaces the services behind the special functions with objects that do little more than record
 * their calls, so a test can run a function by id and check what it reached. Most fakes append a
 * line to one shared journal, which makes the order of calls across different services visible;
 * others keep plain fields or counters. Build passes the addresses of the fakes to the registry
 * through a service context, Run then executes an id, and RunPostedCommands carries out work that
 * a function only queued. Optional services are copied into the context by Build, so a test has to
 * set them before it, while the flags of the fakes may change at any time.
 */
#pragma once
// Fakes of the services the special functions reach, and a registry filled with them.

#include "specialfunctions/KeyboardTarget.h"
#include "specialfunctions/ScreenOperations.h"
#include "specialfunctions/ScriptRunner.h"
#include "specialfunctions/ServiceContext.h"
#include "specialfunctions/SpecialFunctions.h"
#include "specialfunctions/UserDialogs.h"
#include "specialfunctions/UserLogEvents.h"

#include "platform/kit/CGUICommand.h"
#include "services/Backlight.h"
#include "shell/AppStateStore.h"
#include "services/Touchscreen.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Declared at global scope, since a declaration inside SfTest would name a new type of that
// namespace. The fixture keeps only a pointer, so the full definition is not needed.
class RecipeManagerAbs;

namespace SfTest {

// Every operation called on the fakes, in order, as one text each.
using Journal = std::vector<std::string>;

// Holds its state in public fields and writes nothing to the journal; a test looks at `page`
// afterwards to see the effect of a paging function.
class FakeScreenObject : public SF::ScreenObject {
public:
    // Null until a test fills `binding`. The object keeps ownership, so the returned pointer lasts
    // only as long as the binding is not replaced.
    DisplayableValue* GetValueBinding() override { return binding.get(); }
    std::uint16_t PageCount() const override { return pages; }
    std::uint16_t CurrentPage() const override { return page; }
    // The number is stored without a check against `pages`: with the default of one page,
    // ShowPage(5) leaves 5 in `page`. A wrong page computed by the caller therefore stays visible
    // to the test.
    void ShowPage(std::uint16_t shown) override { page = shown; }

    std::unique_ptr<DisplayableValue> binding;
    std::uint16_t pages = 1;
    std::uint16_t page = 0;
};

// Writes to the same journal as the target that contains it, so a test can check how list calls
// and target calls are interleaved.
class FakeList : public SF::KeyboardList {
public:
    explicit FakeList(Journal& journal) : m_journal(journal) {}
    void SelectPrevious() override { m_journal.push_back("SelectPrevious"); }
    void SelectNext() override { m_journal.push_back("SelectNext"); }
    void PageUp() override { m_journal.push_back("PageUp"); }
    void PageDown() override { m_journal.push_back("PageDown"); }
    void Invalidate() override { m_journal.push_back("Invalidate"); }
    void Refresh() override { m_journal.push_back("Refresh"); }
    void UpdateSelectedText() override { m_journal.push_back("UpdateSelectedText"); }
    // Reading the text leaves no journal entry, and the selection calls do not change it; a test
    // sets `selected` itself.
    std::string SelectedText() const override { return selected; }

    std::string selected;

private:
    Journal& m_journal;
};

// Records editing calls without applying them: Backspace or EnterChar changes no text and moves no
// cursor. The queries answer from the public fields, which the test sets to choose the situation a
// function finds.
class FakeTarget : public SF::KeyboardTarget {
public:
    // `list` is declared before `m_journal` and so is built first; both take the reference from
    // the parameter, so neither depends on the other.
    explicit FakeTarget(Journal& journal) : list(journal), m_journal(journal) {}

    // Flags go through std::to_string and appear as digits: SetLimitCheck(true) is recorded as
    // "SetLimitCheck(1)".
    void SetLimitCheck(bool on) override { Note("SetLimitCheck(" + std::to_string(on) + ")"); }
    void Backspace() override { Note("Backspace"); }
    void Sign() override { Note("Sign"); }
    void Clear() override { Note("Clear"); }
    // The code is written in decimal, so the character 'A' gives "EnterChar(65)".
    void EnterChar(std::uint32_t code) override { Note("EnterChar(" + std::to_string(code) + ")"); }
    void Space() override { Note("Space"); }
    void SetString(const std::string& text) override { Note("SetString(" + text + ")"); }
    void SetValue(std::uint32_t value) override { Note("SetValue(" + std::to_string(value) + ")"); }
    void IncDec(bool up, bool stepOfOne, bool atOnce) override
    {
        // The flags follow the parameter order: up, not in steps of one, at once gives
        // "IncDec(1,0,1)".
        Note("IncDec(" + std::to_string(up) + "," + std::to_string(stepOfOne) + "," + std::to_string(atOnce) + ")");
    }
    void SyncBackspace() override { Note("SyncBackspace"); }
    void SyncSign() override { Note("SyncSign"); }
    void SyncClear() override { Note("SyncClear"); }
    void SyncChar(std::uint32_t code) override { Note("SyncChar(" + std::to_string(code) + ")"); }
    void Redraw() override { Note("Redraw"); }
    void ToggleKeyboardPosition() override { Note("ToggleKeyboardPosition"); }
    // Derived from `edited`, so the target can't claim to be attached while GetEditedObject
    // returns null.
    bool IsAttached() const override { return edited != nullptr; }
    SF::ScreenObject* GetEditedObject() override { return edited; }
    // The list always exists as a member; `hasList` decides whether callers get to see it, which
    // covers keyboards without one.
    SF::KeyboardList* GetList() override { return hasList ? &list : nullptr; }
    bool HasCursor() const override { return hasCursor; }
    std::uint16_t GetCursor() const override { return cursor; }
    void SetCursor(std::uint16_t position) override
    {
        // Unlike the other recorded calls this one also changes state, so a later GetCursor
        // returns the new position.
        cursor = position;
        Note("SetCursor(" + std::to_string(position) + ")");
    }
    std::uint16_t PreviousWordPosition() const override { return previousWord; }
    std::uint16_t NextWordPosition() const override { return nextWord; }
    void ClearSelection() override { Note("ClearSelection"); }
    bool HasSelection() const override { return hasSelection; }
    void ToggleReveal() override { Note("ToggleReveal"); }
    std::uint16_t GetScreenId() const override { return screenId; }
    bool IsPasswordTarget() const override { return password; }

    SF::ScreenObject* edited = nullptr;
    bool hasList = false;
    bool hasCursor = false;
    bool hasSelection = false;
    std::uint16_t cursor = 0;
    std::uint16_t previousWord = 0;
    std::uint16_t nextWord = 0;
    std::uint16_t screenId = 65001;
    bool password = false;
    FakeList list;

private:
    void Note(const std::string& text) { m_journal.push_back(text); }
    Journal& m_journal;
};

// The screen manager: the keyboard on top is `target` while `open` is set. Posted requests
// complete at once unless `holdPosts`; held ones complete through RunHeldPosts.
class FakeScreens : public SF::ScreenOperations {
public:
    explicit FakeScreens(Journal& journal) : target(journal), m_journal(journal) {}

    SF::KeyboardTarget* GetKeyboardTarget() override
    {
        // Checked first, so a closed keyboard gives null even when `realKeyboard` is set.
        if (!open) {
            return nullptr;
        }
        return realKeyboard != nullptr ? realKeyboard : &target;
    }
    void CloseKeyboard(bool accept, std::uint16_t closingId, std::uint16_t script) override
    {
        // The closing id is written in hexadecimal and the script in decimal: accept, id 0x0483
        // and script 12 give "CloseKeyboard(1,0x0483,12)".
        Note("CloseKeyboard(" + std::to_string(accept) + "," + Hex(closingId) + "," + std::to_string(script) + ")");
        // From here on GetKeyboardTarget returns null, as after a real close. The calls that open
        // a keyboard are only recorded and do not set `open` again; a test does that itself.
        open = false;
    }
    void OpenKeyboardForObject(bool fromTable, std::uint16_t keyboard, SF::ScreenObject&, DisplayableValue&) override
    {
        Note("OpenKeyboardForObject(" + std::to_string(fromTable) + "," + std::to_string(keyboard) + ")");
    }
    void PostOpenKeyboard(std::uint16_t keyboard, SF::ScreenObject*) override
    {
        Note("PostOpenKeyboard(" + std::to_string(keyboard) + ")");
    }
    void PostOpenKeyboardForValue(std::uint16_t keyboard, DisplayableValue&) override
    {
        Note("PostOpenKeyboardForValue(" + std::to_string(keyboard) + ")");
    }
    void PostShowScreenId(std::uint16_t screenId, SF::Completion done) override
    {
        // Recorded before the completion is handled, so the request stands in the journal ahead of
        // anything the completion adds, and also when the completion is held back.
        Note("PostShowScreenId(" + std::to_string(screenId) + ")");
        Complete(std::move(done));
    }
    void PostPreviousScreen(std::uint8_t flags, SF::Completion done) override
    {
        Note("PostPreviousScreen(" + std::to_string(flags) + ")");
        Complete(std::move(done));
    }
    void CloseTopDialog() override { Note("CloseTopDialog"); }
    void CloseAllPopups() override { Note("CloseAllPopups"); }
    void CloseHelp() override { Note("CloseHelp"); }
    std::uint16_t GetKeyboardTableScreenId(std::uint16_t index) const override
    {
        // An index past the end gives NoScreen; with the table left empty that is the answer for
        // every index.
        return index < keyboardTable.size() ? keyboardTable[index] : NoScreen;
    }
    SF::ScreenObject* FindTagPicture(SF::TagPicture kind, std::uint32_t tagId) override
    {
        // The search is recorded whether or not it finds something, and the prefix shows which
        // kind was asked for, so a test can check the order in which a function tries the kinds.
        Note(std::string(kind == SF::TagPicture::Value ? "FindValuePicture(" : "FindInputPicture(") +
             std::to_string(tagId) + ")");
        // Only the id is compared, not the kind: both kinds of search find `picture` for
        // `pictureTag`.
        return tagId == pictureTag ? picture : nullptr;
    }
    void EnterTagPicture(SF::ScreenObject&) override { Note("EnterTagPicture"); }
    bool PageSubScreen(std::uint32_t containerId, std::uint16_t function, std::uint16_t page) override
    {
        Note("PageSubScreen(" + std::to_string(containerId) + "," + Hex(function) + "," + std::to_string(page) + ")");
        // True for the one configured container. `pagedContainer` starts at 0xFFFFFFFF, so
        // ordinary ids are answered with false until a test sets it.
        return containerId == pagedContainer;
    }
    bool LoadImageFile(std::uint32_t objectId, const std::string& name) override
    {
        Note("LoadImageFile(" + std::to_string(objectId) + "," + name + ")");
        return objectId == imageControl;
    }

    // Ends the held requests in the order they were posted. Complete stores empty completions as
    // well, hence the check before each call.
    void RunHeldPosts()
    {
        for (auto& done : held) {
            if (done) {
                done();
            }
        }
        held.clear();
    }

    static std::string Hex(std::uint16_t id)
    {
        // Six characters and the terminator fit into the eight bytes: 0x20 becomes "0x0020". Four
        // digits are always enough for a 16-bit id.
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(id));
        return text;
    }

    FakeTarget target;
    // A real keyboard on top instead of the fake target (while open).
    SF::KeyboardTarget* realKeyboard = nullptr;
    // The picture the current screen shows for tag `pictureTag`.
    SF::ScreenObject* picture = nullptr;
    std::uint32_t pictureTag = 0;
    bool open = false;
    bool holdPosts = false;
    std::vector<SF::Completion> held;
    // Screen ids by keyboard index, read by GetKeyboardTableScreenId.
    std::vector<std::uint16_t> keyboardTable;
    // The one sub-screen container the shown screen has.
    std::uint32_t pagedContainer = 0xFFFFFFFF;
    std::uint32_t imageControl = 0xFFFFFFFF;

private:
    void Note(const std::string& text) { m_journal.push_back(text); }
    void Complete(SF::Completion done)
    {
        // The flag is read when the request is posted; clearing it later does not release
        // completions already held, only RunHeldPosts does.
        if (holdPosts) {
            held.push_back(std::move(done));
        } else if (done) {
            done();
        }
    }
    Journal& m_journal;
};

// Records the script number and its argument, both in decimal, and runs nothing: script 5 with
// argument 0 gives "RunEventScript(5,0)".
class FakeScripts : public SF::ScriptRunner {
public:
    explicit FakeScripts(Journal& journal) : m_journal(journal) {}
    void RunEventScript(std::uint16_t script, std::uint32_t argument) override
    {
        m_journal.push_back("RunEventScript(" + std::to_string(script) + "," + std::to_string(argument) + ")");
    }

private:
    Journal& m_journal;
};

// Accepts every dialog unless told to refuse. With `deferred` the results with a password end
// only when the test ends them (EndPending), as the password worker's results do; `busy` refuses
// to start one.
class FakeUsers : public SF::UserDialogs {
public:
    explicit FakeUsers(Journal& journal) : m_journal(journal) {}
    // The operations that take a completion go through Hashed and report their outcome through it.
    // Those without one go through Answer and return the outcome directly, so `busy` and
    // `deferred` do not touch them.
    bool LoginWithEnteredValues(ResultDone done) override { return Hashed("LoginWithEnteredValues", done); }
    bool SubmitEnteredValues(ResultDone done) override { return Hashed("SubmitEnteredValues", done); }
    bool IsPasswordChangeDue() override { return passwordChangeDue; }
    void PostPasswordChangeDialog(std::uint16_t script) override
    {
        m_journal.push_back("PostPasswordChangeDialog(" + std::to_string(script) + ")");
    }
    bool ApplyChangePasswordDialogForced(ResultDone done) override
    {
        return Hashed("ApplyChangePasswordDialogForced", done);
    }
    bool ApplyChangePasswordDialog(bool flag, ResultDone done) override
    {
        return Hashed("ApplyChangePasswordDialog(" + std::to_string(flag) + ")", done);
    }
    bool ApplyNewUserDialog(ResultDone done) override { return Hashed("ApplyNewUserDialog", done); }
    bool DeleteSelectedUser() override { return Answer("DeleteSelectedUser"); }
    bool UnlockSelectedUser() override { return Answer("UnlockSelectedUser"); }
    bool ApplyChangeGroupDialog() override { return Answer("ApplyChangeGroupDialog"); }
    void LogoutCurrentUser() override { m_journal.push_back("LogoutCurrentUser"); }
    void ClearSelection(bool opened) override { m_journal.push_back("ClearSelection(" + std::to_string(opened) + ")"); }

    // Ends the results on their way now, oldest first, with `result` (not those they start).
    void EndPending(bool result)
    {
        std::vector<ResultDone> ending;
        // Swapping first leaves `pending` empty, so a result started by one of these completions
        // waits for the next EndPending and the vector being walked does not change.
        ending.swap(pending);
        for (ResultDone& done : ending) {
            done(result);
        }
    }

    bool refuse = false;
    bool passwordChangeDue = false;
    bool deferred = false;
    bool busy = false;
    std::vector<ResultDone> pending;

private:
    // The return value says whether the operation was started, not whether it was accepted. With
    // `refuse` set it returns true and passes false to `done`; with `busy` it records the name
    // followed by " busy", returns false and never calls `done`.
    bool Hashed(const std::string& what, const ResultDone& done)
    {
        if (busy) {
            m_journal.push_back(what + " busy");
            return false;
        }
        // Recorded at the start even when the result is deferred. In that case `answer` is dropped
        // and the value given to EndPending decides.
        const bool answer = Answer(what);
        if (deferred) {
            pending.push_back(done);
        } else {
            done(answer);
        }
        return true;
    }
    // Records the operation and accepts it unless `refuse` is set; the flag is read at the time of
    // the call, so a test may switch it between two calls.
    bool Answer(const std::string& what)
    {
        m_journal.push_back(what);
        return !refuse;
    }
    Journal& m_journal;
};

// The "Log:" prefix keeps these entries apart from those of the other fakes, so a test can check
// that an event was logged before the action it belongs to.
class FakeUserLog : public SF::UserLogEvents {
public:
    explicit FakeUserLog(Journal& journal) : m_journal(journal) {}
    void LogRestartRuntime() override { m_journal.push_back("Log:Restart Runtime"); }
    void LogBootSystem() override { m_journal.push_back("Log:Boot System"); }
    void CloseForShutDown() override { m_journal.push_back("Log:Shut Down"); }
    void LogSwitchSummerWinterTime() override { m_journal.push_back("Log:Switch Summer/Winter Time"); }

private:
    Journal& m_journal;
};

// Records the switching calls and reports success, but does not apply them: after SetLevel(30),
// GetLevel still answers 70 unless the test changes `level`.
class FakeBacklight : public KTN::Touch::Backlight {
public:
    explicit FakeBacklight(Journal& journal) : m_journal(journal) {}
    bool SetLevel(std::uint8_t value) override { return Note("SetLevel(" + std::to_string(value) + ")"); }
    bool SetDynamicLevel(std::uint8_t value) override
    {
        return Note("SetDynamicLevel(" + std::to_string(value) + ")");
    }
    bool GetLevel(std::uint8_t* value) override
    {
        // An empty `level` plays a failed read: the call returns false and the caller's variable
        // is left as it was.
        if (!level) {
            return false;
        }
        *value = *level;
        return true;
    }
    // This call and the other overrides without Note leave no journal entry, so a test can't tell
    // from the journal whether they ran.
    bool EnterSaverLevel() override { return true; }
    bool RestoreLevel(std::uint8_t) override { return true; }
    bool SetLdv() override { return Note("SetLdv"); }
    bool On() override { return Note("On"); }
    bool Off() override { return Note("Off"); }
    bool Notify() override { return false; }
    void ApplyLevel(std::uint8_t) override {}

    std::optional<std::uint8_t> level = 70;

private:
    // Returns true so that the recording overrides can report success in the same statement.
    bool Note(const std::string& text)
    {
        m_journal.push_back(text);
        return true;
    }
    Journal& m_journal;
};

// Counts the lock calls instead of writing to the journal; the other calls have no effect, so
// nothing here lowers the count again.
class FakeTouchscreen : public KTN::Touch::Touchscreen {
public:
    bool Disable() override { return true; }
    bool Enable() override { return true; }
    void EnableAll() override {}
    bool Lock() override
    {
        // Counted before the answer is given, so an attempt shows even when `lockAnswer` is false.
        // IsLocked goes by this count alone.
        ++locks;
        return lockAnswer;
    }
    bool IsDisabled() override { return false; }
    bool IsLocked() override { return locks > 0; }
    void RefreshView() override {}
    void SetLockIndicator(bool) override {}
    void SetDisableIndicator(bool) override {}
    void Stop() override {}
    void SetScreenSize(std::int32_t, std::int32_t) override {}
    void SetDefectReport(bool, std::uint32_t) override {}
    void ReportFailure(std::uint32_t, HwApi::Result) override {}

    int locks = 0;
    bool lockAnswer = true;
};

// A registry filled by RegisterAll with the fakes above; the permission table lets every mode
// run the ids in `allowAll`.
class RegistryFixture : public testing::Test {
protected:
    // The modes are bits and can be combined into one mask, the form in which the permission table
    // stores them.
    static constexpr std::uint8_t AllModes = SF::ModeOperator | SF::ModeScript | SF::ModePlc;

    // The command handler is shared by the whole process. Clearing it before and after each test
    // keeps a command left by one test from running in another, where the objects it refers to may
    // be gone.
    RegistryFixture() { CGUICommandHandler::GetInstance().Clear(); }
    ~RegistryFixture() override
    {
        CGUICommandHandler::GetInstance().Clear();
        // The tag registry is also shared by the process; dropping it gives the next test an empty
        // one.
        TagRegistry::DestroyInstance();
    }

    // Builds the registry; functions registered before it stay first.
    SF::SpecialFunctions& Build(SF::PermissionMap permissions = AllowEverything())
    {
        // A second Build replaces the registry, and references returned by an earlier one then no
        // longer hold.
        registry = std::make_unique<SF::SpecialFunctions>(std::move(permissions));
        // Must come before RegisterAll: the first registration of an id wins, and this is how a
        // test puts its own functor in the place of a real one. The entries are copied, so `early`
        // can serve another Build.
        for (auto& [id, functor] : early) {
            registry->Register(id, functor);
        }
        // Starts with no services and adds the fakes. The members copied below are null unless a
        // test sets them, which is how it plays a runtime without that subsystem.
        SF::ServiceContext context = SF::ServiceContext::WithNothing(*registry);
        context.screens = &screens;
        context.scripts = &scripts;
        context.users = &users;
        context.userLog = &userLog;
        context.backlight = &backlight;
        context.touchscreen = &touchscreen;
        context.configuration = configuration;
        context.controlStatus = controlStatus;
        context.backlightLevel = backlightLevel;
        context.recipes = recipes;
        context.requests = requests;
        context.windowFrame = windowFrame;
        context.printer = printer;
        context.formats = formats;
        context.guiScreens = guiScreens;
        registry->RegisterAll(context);
        return *registry;
    }

    // Every id of the runtime, in every mode.
    static SF::PermissionMap AllowEverything()
    {
        SF::PermissionMap permissions;
        // Stops before 0xFF00, because permission for the ids from there up does not come from the
        // table, as IsAllowedTest shows.
        for (std::uint32_t id = 0; id < 0xFF00; ++id) {
            permissions.emplace(static_cast<std::uint16_t>(id), AllModes);
        }
        return permissions;
    }

    // By default runs the id as the operator with no argument and no calling object. The second
    // argument is fixed to a word of zero. Work the function only posts has not happened yet on
    // return; RunPostedCommands does it.
    int Run(std::uint16_t id, const SF::Argument& first = {}, int mode = SF::ModeOperator, std::int16_t parameter = -1,
            SF::ScreenObject* caller = nullptr)
    {
        return registry->Execute(id, first, SF::Argument::FromValue(SF::Argument::KindWord, 0), caller, mode,
                                 parameter);
    }
    static void RunPostedCommands() { CGUICommandHandler::GetInstance().Process(); }

    // Declared before the fakes because each of them takes a reference to it while it is
    // constructed; it is likewise destroyed after them.
    Journal journal;
    FakeScreens screens{journal};
    FakeScripts scripts{journal};
    FakeUsers users{journal};
    FakeUserLog userLog{journal};
    FakeBacklight backlight{journal};
    FakeTouchscreen touchscreen;
    ConfigAbs* configuration = nullptr;
    Tag::CS::ServiceAbs* controlStatus = nullptr;
    TagValue* backlightLevel = nullptr;
    RecipeManagerAbs* recipes = nullptr;
    GuiRequestQueue* requests = nullptr;
    TagValue* windowFrame = nullptr;
    KTN::Print::PrinterAbs* printer = nullptr;
    DisplayFormatTable* formats = nullptr;
    GuiScreenManagerAbs* guiScreens = nullptr;
    // Ids and functors to register ahead of the runtime's own; only entries added before Build
    // count.
    std::vector<std::pair<std::uint16_t, SF::Functor>> early;
    TestSupport::MessageRecorder messages;
    // Declared last and so destroyed first, while the fakes whose addresses it was given still
    // exist.
    std::unique_ptr<SF::SpecialFunctions> registry;
};

// "AppState" in memory: counts what would have been written.
class MemoryAppState : public AppStateStore {
public:
    // The counter belongs to the test and must outlive the store; it can still be read once the
    // store has been destroyed.
    explicit MemoryAppState(int& writes) : m_writes(writes) {}

protected:
    bool Write() override
    {
        // Reports success each time, so the store sees every write as done and the count equals
        // the number of attempts.
        ++m_writes;
        return true;
    }

private:
    int& m_writes;
};

} // namespace SfTest
