/*
 * Connects the script engine to the running program by forwarding each request to the project
 * root, the communication directory, the tag subscriptions or the GUI runner. The runner and its
 * screen manager are looked up anew at each request, because scripts can run while no GUI exists;
 * GUI requests are then dropped and queries answer with an empty or negative value. Some screen
 * requests are only queued for the GUI, while opening a pop-up acts at once. Apart from the
 * project root and the user service, the objects used here are reached through global access
 * points.
 */
#include "scripting/ScriptHostOfProject.h"

#include "communication/CommunicationDirectory.h"
#include "communication/TagSubscriber.h"
#include "gui/GuiCommands.h"
#include "gui/GuiRequestQueue.h"
#include "gui/RunnerGUIImpl.h"
#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ScreenActions.h"
#include "platform/kit/CGUICommand.h"
#include "platform/lq/Manager.h"
#include "project/ProjectRoot.h"
#include "project/UserCommandsAbs.h"
#include "screens/ScreenHistoryChangeCommand.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/popups/SubscribedControlB.h"
#include "platform/kit/FixedPoint.h"
#include "screens/PopupStack.h"
#include "screens/ScreenManager.h"

#include <functional>

namespace {

// Null without a runner, and also when the runner's manager is not a ScreenManager, so each caller
// tests the result.
ScreenManager* Screens()
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? dynamic_cast<ScreenManager*>(&runner->GetScreenManager()) : nullptr;
}

} // namespace

// A null user service is replaced by UserCommandsNull, so m_users points to an object from the
// start and GetUsers can promise a reference.
ScriptHostOfProject::ScriptHostOfProject(ProjectRoot& root, std::shared_ptr<UserCommandsAbs> users)
    : m_root(root), m_users(users ? std::move(users) : std::make_shared<UserCommandsNull>())
{
}

std::string ScriptHostOfProject::GetName(std::uint32_t textId) const { return m_root.GetTagName(textId); }
std::string ScriptHostOfProject::GetProjectFilePath() const { return m_root.GetProjectFilePath(); }

TagValue* ScriptHostOfProject::GetSystemValue(std::uint32_t id) const
{
    // The root is asked for the value only after it has confirmed the id; an unknown id gives
    // null.
    return m_root.HasSystemValue(id) ? m_root.GetSystemValue(id) : nullptr;
}

ConfigAbs* ScriptHostOfProject::GetConfiguration() const { return m_root.GetConfiguration(); }

bool ScriptHostOfProject::IsScreen(std::uint16_t screenId) const
{
    // A screen exists for scripts when the name table has a non-empty name for its id, so a screen
    // with an empty name counts as absent.
    return !m_root.GetScreenNameTable().GetName(screenId).empty();
}

RecipeManagerAbs* ScriptHostOfProject::GetRecipes() const { return m_root.GetRecipeManager(); }

std::uint8_t ScriptHostOfProject::GetCommunicationCount() const
{
    return CommunicationDirectory::Instance().GetCommunicationCount();
}

bool ScriptHostOfProject::PriorityReadSync(std::uint8_t index, const lq::Core::DataList& list)
{
    return CommunicationDirectory::Instance().PriorityReadSync(index, list);
}

bool ScriptHostOfProject::ReadTagSync(TagValue& tag) { return CommunicationDirectory::Instance().ReadTagSync(&tag); }
bool ScriptHostOfProject::ExecuteForTag(TagValue& tag) { return CommunicationDirectory::Instance().ExecuteForTag(&tag); }
void ScriptHostOfProject::ExecuteEnterOnAll() { CommunicationDirectory::Instance().ExecuteEnterOnAll(); }
void ScriptHostOfProject::ExecuteLeaveOnAll() { CommunicationDirectory::Instance().ExecuteLeaveOnAll(); }

void ScriptHostOfProject::RefreshAll()
{
    CommunicationDirectory& directory = CommunicationDirectory::Instance();
    for (std::uint32_t i = 0; i < directory.GetCommunicationCount(); ++i) {
        // The directory supplies the count but lq::Manager resolves the index, so both must number
        // the communications alike.
        directory.PriorityReadAsyncA(lq::Manager::Instance().GetCommunication(i), {});
    }
}

void ScriptHostOfProject::AddUse(TagValue& tag) { TagSubscriptionManager::Instance().AddUse(&tag); }
void ScriptHostOfProject::ReleaseUse(TagValue& tag) { TagSubscriptionManager::Instance().ReleaseUse(&tag); }
void ScriptHostOfProject::UpdateSubscriptions() { TagSubscriptionManager::Instance().UpdateSubscriptions(); }

std::uint16_t ScriptHostOfProject::GetCurrentScreenId() const
{
    ScreenManager* screens = Screens();
    // Without a screen manager the answer is kNoScreen rather than the id of a real screen.
    return screens != nullptr ? screens->GetCurrentScreenId() : ScreenManagerAbs::kNoScreen;
}

void ScriptHostOfProject::ChangeScreen(std::uint16_t screenId, std::uint8_t flags)
{
    // Posted as the navigation does (the screen left goes into the history): a change asked for
    // while another is under way follows it, so the last one asked for is the screen shown.
    if (ScreenManager* screens = Screens()) {
        ScreenChangeCall(*screens, screenId, flags).Invoke();
    }
}

void ScriptHostOfProject::OpenPopupById(std::uint16_t screenId, std::uint8_t placement, bool optionA, bool optionB)
{
    if (ScreenManager* screens = Screens()) {
        screens->OpenPopup(nullptr, screenId, placement, optionA, optionB, false, 0, 0, 0);
    }
}

// Opens the pop-up through the normal request and then moves it. This works only because OpenPopup
// has put the dialog on top by the time it returns; were it queued, the checks below would find
// the old top and leave the position alone.
void ScriptHostOfProject::OpenPopupAt(std::uint16_t screenId, std::uint16_t x, std::uint16_t y, bool fixed, bool replace,
                                      bool fourth)
{
    ScreenManager* screens = Screens();
    if (screens == nullptr) {
        return;
    }
    // Placed by the centring code (nothing remembered) and then moved to the script's corner.
    PopupRequest request;
    request.screenId = screenId;
    request.placement = 5;
    // Scripts control three of the four options; the second is fixed to true.
    request.options[0] = fixed;
    request.options[1] = true;
    request.options[2] = replace;
    request.options[3] = fourth;
    request.dialogParameter = 0xFFFF;
    // Remembered so that a refused request can be told from a successful one: if the top is still
    // the same dialog, nothing was opened.
    const SubscribedControl* before = screens->GetTopDialog();
    screens->OpenPopup(nullptr, request);
    auto* opened = dynamic_cast<SubscribedControlB*>(screens->GetTopDialog());
    // Only the pop-up just opened may be moved. The test rejects a top that is missing or of
    // another type, one that was there before, and one that belongs to another screen.
    if (opened == nullptr || opened == before || opened->GetId() != screenId) {
        return;
    }
    // The pixels are clamped before they are converted to the fixed-point form that the setters
    // take.
    const std::int32_t left = Fixed16::FromPixels(Fixed16::ClampPixels(x));
    const std::int32_t top = Fixed16::FromPixels(Fixed16::ClampPixels(y));
    // Placement and current position both receive the corner; setting only one pair would leave
    // the two in disagreement.
    opened->SetPlacementX(left);
    opened->SetPlacementY(top);
    opened->SetXPos(left);
    opened->SetYPos(top);
}

void ScriptHostOfProject::PostPopupCloseStep()
{
    // The pop-up shown over the screen (not a dialog of the stack) closes, animated as it opened.
    if (ScreenManager* screens = Screens()) {
        // Only queues the step; the pop-up is still there when this call returns. The
        // CGUICommandPtr takes over the new command.
        CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new PopupStepCommand(screens)));
    }
}

void ScriptHostOfProject::PostClosePopups(bool all)
{
    if (ScreenManager* screens = Screens()) {
        // The flag is 1 to close all pop-ups and 0 otherwise.
        ScreenFlagCommand::Post(*screens, all ? 1 : 0);
    }
}

std::string ScriptHostOfProject::GetText(int table, std::uint32_t id) const
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    if (runner == nullptr) {
        return {};
    }
    switch (table) {
    case 2: return runner->GetText2(id);
    case 3: return runner->GetText3(id);
    // Table 1, and also any number other than 2 and 3.
    default: return runner->GetText(id);
    }
}

void ScriptHostOfProject::RunSpecialFunction(std::uint16_t id, const SF::Argument& first, const SF::Argument& second,
                                             std::uint8_t parameter)
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    // A runner may exist without special functions, so both are tested; if either is missing the
    // call has no effect.
    if (runner != nullptr && runner->GetSpecialFunctions() != nullptr) {
        runner->GetSpecialFunctions()->Execute(id, first, second, nullptr, SF::ModeScript, parameter);
    }
}

void ScriptHostOfProject::PostConversionChanged()
{
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        runner->GetGuiRequestQueue().Post(GuiRequest::NotifyConversionChanged, 1, nullptr, 0);
    }
}

bool ScriptHostOfProject::HasRunner() const { return GetRunnerGUI() != nullptr; }

// On false the caller's clock keeps its old value. On true it holds a copy, so the time stays the
// same throughout the evaluation of a condition even if the runner's clock moves on.
bool ScriptHostOfProject::GetClock(KTN::Utility::DateTime& clock) const
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    if (runner == nullptr) {
        return false;
    }
    clock = runner->GetClock();
    return true;
}

// The clock is given the address of the event, so the event must stay alive until it has been
// removed with insert set to false. True means that a clock was there, not that the set has
// changed.
bool ScriptHostOfProject::RegisterClockEvent(KTN::Utility::ClockEventAbs& event, bool insert)
{
    RunnerGUIImpl* runner = GetRunnerGUI();
    if (runner == nullptr) {
        return false;
    }
    if (insert) {
        runner->GetClock().InsertIntoSecondSet(&event);
    } else {
        runner->GetClock().EraseFromSecondSet(&event);
    }
    return true;
}

bool ScriptHostOfProject::IsScreenShown(std::uint16_t screenId) const
{
    const ScreenManager* screens = Screens();
    if (screens == nullptr) {
        return false;
    }
    // These two ids are compared first; the stack is searched only when neither matches.
    if (screens->GetCurrentScreenId() == screenId || screens->GetHelpScreenId() == screenId) {
        return true;
    }
    const PopupStack& stack = screens->GetPopups().Stack();
    // Walks from the top of the stack down. The test compares before it decrements, so a count of
    // 3 visits 2, 1 and 0, and an empty stack ends at once without the unsigned index wrapping.
    for (std::size_t n = stack.Count(); n-- > 0;) {
        const SubscribedControl* popup = stack.At(n);
        // Empty places are skipped, and an entry that is neither a dialog nor a keyboard does not
        // count as shown even if its id matches.
        if (popup != nullptr && (popup->IsDialog() || popup->IsKeyboard()) && popup->GetId() == screenId) {
            return true;
        }
    }
    return false;
}
