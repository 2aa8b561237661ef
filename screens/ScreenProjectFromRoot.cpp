/*
 * Answers the screen manager from two sources: the project root for settings, paths, tables and
 * services, and the GUI runner for texts, input, idle timers and GUI requests. Nearly every call
 * is a fresh lookup, so a service that appears or goes away in the project is noticed at the next
 * call. A missing runner, configuration or service turns into a default, a null or a call without
 * effect. The object itself keeps only the graph-block adapter, the media controls, the user lists
 * and the prefetch file, which MakeReadContext and MakeReadEnvironment hand on to the code that
 * reads screens.
 */
#include "screens/ScreenProjectFromRoot.h"

#include "objects/actions/TrendButtonLinksAbs.h"
#include "objects/reading/ControlFactories.h"
#include "project/GraphBlockManagerAbs.h"

#include "communication/ControlStatusService.h"
#include "communication/TagSubscriber.h"
#include "gui/RunnerGUIImpl.h"
#include "objects/actions/GraphBlocksOfManager.h"
#include "project/EventManagerAbs.h"
#include "objects/actions/ActionServiceInterfaces.h"
#include "project/PrinterAbs.h"
#include "project/ProjectRoot.h"
#include "screens/ImageCacheProjectFromRoot.h"
#include "services/Backlight.h"
#include "services/SystemMessageList.h"
#include "services/Touchscreen.h"
#include "shell/ConfigAbs.h"
#include "tags/TagValue.h"

// The root's graph block manager is fetched here once, so it has to be in place before this object
// is made. Root and runner are only borrowed and must outlive it.
ScreenProjectFromRoot::ScreenProjectFromRoot(ProjectRoot& root, RunnerGUIImpl* runner)
    : m_root(root), m_runner(runner), m_graphBlocks(std::make_unique<GraphBlocksOfManager>(root.GetGraphBlockManager()))
{
}

// Defaulted here and not in the header because the header only forward-declares
// GraphBlocksOfManager, and the unique_ptr needs the complete type to delete it.
ScreenProjectFromRoot::~ScreenProjectFromRoot() = default;

std::string ScreenProjectFromRoot::GetScreenFilePath(std::uint16_t screenId) const
{
    return m_root.GetScreenFilePath(screenId);
}

ScreenReadContext ScreenProjectFromRoot::MakeReadContext() const
{
    ScreenReadContext context;
    // The lambda captures the local runner pointer, not `this`, so a context may outlive this
    // object but not the runner. Without a runner context.text stays as its default made it.
    if (RunnerGUIImpl* runner = m_runner) {
        context.text = [runner](std::uint32_t id) { return runner->GetText(id); };
    }
    context.formats = m_root.GetFormatTable();
    const std::string& companion = m_root.GetCompanionFilePath();
    // One prefetch file is shared by all contexts as long as the companion path stays the same.
    // When the path changes a new one replaces it here, while contexts already handed out keep the
    // old one alive through their shared_ptr. The member is mutable because this const method
    // fills it on demand.
    if (m_prefetch == nullptr || m_prefetch->Path() != companion) {
        m_prefetch = std::make_shared<PrefetchFile>(companion);
    }
    context.prefetch = m_prefetch;
    // Points into the project root and is no copy, so the context must not outlive the root.
    context.screenNames = &m_root.GetScreenNameTable();
    return context;
}

ObjectReadEnvironment ScreenProjectFromRoot::MakeReadEnvironment() const
{
    ObjectReadEnvironment environment;
    environment.projectRoot = &m_root;
    environment.controlDefaults = &m_root.GetControlDefaults();
    environment.geometry.sizeRelative = m_root.IsDynamicSizeRelative() != 0;
    environment.geometry.positionRelative = m_root.IsDynamicPositionRelative() != 0;
    environment.actions.projectRoot = &m_root;
    // Borrowed from this object's unique_ptr, so the environment must not be used after this
    // object is gone.
    environment.actions.graphBlocks = m_graphBlocks.get();
    // Null until SetUserLists has been called; an environment made earlier keeps the null.
    environment.actions.userLists = m_userLists;
    // The cast gives null both when there is no printer and when the printer does not implement
    // PrinterChoiceAbs.
    environment.actions.printers = dynamic_cast<PrinterChoiceAbs*>(m_root.GetPrinter());
    if (GraphFactoryAbs* graphs = m_root.GetGraphFactory()) {
        environment.actions.trendButtons = graphs->GetButtonLinks();
    }
    // Without a runner the special functions and the clock keep the values the environment was
    // constructed with.
    if (m_runner != nullptr) {
        environment.actions.specialFunctions = m_runner->GetSpecialFunctions();
        environment.clock = &m_runner->GetClockModel();
    }
    return environment;
}

int ScreenProjectFromRoot::GetScreenCacheMaxCount() const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    // Without a configuration the answer is -1, which the caller must tell apart from a real
    // count.
    return config != nullptr ? config->GetScreenCacheMaxCount() : -1;
}

std::uint64_t ScreenProjectFromRoot::GetMinimumFreeMemory() const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    // Without a configuration the base class decides, so its default stays in one place.
    if (config == nullptr) {
        return ScreenProjectAbs::GetMinimumFreeMemory();
    }
    // A negative setting keeps nothing free rather than a wrapped-around figure.
    const std::int64_t bytes = config->GetMinimumFreeMemory();
    // A setting of -1 would cast to 18446744073709551615; here -1 and 0 both give 0, and 4096
    // stays 4096.
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

ImageCacheProject ScreenProjectFromRoot::MakeImageCacheProject() const
{
    // Without a runner only the display size and the prefetch flag can be filled in from the root;
    // the other fields keep their defaults.
    if (m_runner == nullptr) {
        ImageCacheProject project;
        project.displayWidth = m_root.GetDisplayWidth();
        project.displayHeight = m_root.GetDisplayHeight();
        project.noPrefetch = m_root.IsNoImagePrefetch() != 0;
        return project;
    }
    return ImageCacheProjectFromRoot(m_root, *m_runner);
}

void ScreenProjectFromRoot::OfferImageResources(ImageResourcesAbs* resources)
{
    // The pointer is passed on and not kept here, so an offer made without a runner is lost.
    if (m_runner != nullptr) {
        m_runner->SetImageResources(resources);
    }
}

std::string ScreenProjectFromRoot::GetSystemScreenFilePath(std::uint16_t screenId) const
{
    return m_root.GetSystemScreenFilePath(screenId);
}

// `n` goes to the table unchecked; what a number outside it yields is the table's decision. The
// options are brought to exactly 0 or 1, whereas GetKeyboardDefaults passes on the root's values
// as they are.
KeyboardChoice ScreenProjectFromRoot::GetKeyboardFromTable(std::uint32_t n) const
{
    const KeyboardTable& table = m_root.GetKeyboardTable();
    KeyboardChoice choice;
    choice.screenId = table.GetScreenId(n);
    choice.options.placement = table.GetPlacement(n);
    choice.options.option2 = table.GetOption2(n) ? 1 : 0;
    choice.options.option0 = table.GetOption0(n) ? 1 : 0;
    choice.options.option1 = table.GetOption1(n) ? 1 : 0;
    choice.options.option4 = table.GetOption4(n) ? 1 : 0;
    choice.options.option5 = table.GetOption5(n) ? 1 : 0;
    return choice;
}

KeyboardOptions ScreenProjectFromRoot::GetKeyboardDefaults() const
{
    KeyboardOptions options;
    options.placement = m_root.GetKeyboardDefaultPlacement();
    options.option2 = m_root.GetKeyboardDefaultOption2();
    options.option0 = m_root.GetKeyboardDefaultOption0();
    options.option1 = m_root.GetKeyboardDefaultOption1();
    return options;
}

ConfigAbs* ScreenProjectFromRoot::GetConfiguration() const
{
    return m_root.GetConfiguration();
}

int ScreenProjectFromRoot::GetOverlapCheck() const
{
    const ConfigAbs* config = m_root.GetConfiguration();
    // No configuration counts as a setting of 0.
    return config != nullptr ? config->GetOverlapCheck() : 0;
}

std::int32_t ScreenProjectFromRoot::GetDisplayWidth() const
{
    return static_cast<std::int32_t>(m_root.GetDisplayWidth());
}

std::int32_t ScreenProjectFromRoot::GetDisplayHeight() const
{
    return static_cast<std::int32_t>(m_root.GetDisplayHeight());
}

bool ScreenProjectFromRoot::AreTransitionsEnabled() const
{
    return m_root.AreTransitionsEnabled() != 0;
}

bool ScreenProjectFromRoot::GetPopupAnimationFlag() const
{
    return m_root.GetPopupAnimationFlag() != 0;
}

std::uint32_t ScreenProjectFromRoot::GetTransitionTimeMs() const
{
    return m_root.GetTransitionTime();
}

namespace {

// Null when the project has no event manager or the manager has no runtime, so callers need a
// single check. It is looked up for each call and never stored, which avoids holding a runtime
// that has been replaced.
ScriptRuntimeAbs* RuntimeOf(const ProjectRoot& root)
{
    EventManagerAbs* events = root.GetEventManager();
    return events != nullptr ? events->GetRuntime() : nullptr;
}

} // namespace

bool ScreenProjectFromRoot::IsValidScript(std::uint16_t index) const
{
    const ScriptRuntimeAbs* runtime = RuntimeOf(m_root);
    // Without a runtime no script is valid, whatever the index.
    return runtime != nullptr && runtime->IsValidIndex(index);
}

void ScreenProjectFromRoot::RunScript(std::uint16_t index)
{
    // The index is not checked here; a caller that is unsure asks IsValidScript first. Without a
    // runtime nothing runs.
    if (ScriptRuntimeAbs* runtime = RuntimeOf(m_root)) {
        runtime->RunEventScript(index, false);
    }
}

bool ScreenProjectFromRoot::IsOpenScriptDeferred() const
{
    return m_root.IsOpenScriptDeferred() != 0;
}

// A project without one of the screen's system values shows its screens all the same.
void ScreenProjectFromRoot::SetSystemText(std::uint32_t id, const std::string& text)
{
    // HasSystemValue is asked first, so GetSystemValue is called only for ids the project has; its
    // result is still checked for null.
    if (TagValue* value = m_root.HasSystemValue(id) ? m_root.GetSystemValue(id) : nullptr) {
        value->SetFromString(text);
    }
}

void ScreenProjectFromRoot::SetSystemNumber(std::uint32_t id, std::int64_t number)
{
    TagValue* value = m_root.HasSystemValue(id) ? m_root.GetSystemValue(id) : nullptr;
    if (value == nullptr) {
        return;
    }
    // The sign picks the 32-bit type, so that everything from -2147483648 to 4294967295 arrives
    // unchanged: -1 is written as signed, and 3000000000, too large for a signed 32-bit value, as
    // unsigned.
    if (number < 0) {
        value->SetFromInt32(static_cast<std::int32_t>(number));
    } else {
        value->SetFromUInt32(static_cast<std::uint32_t>(number));
    }
}

void ScreenProjectFromRoot::WriteScreenToPlc(std::uint16_t screenId)
{
    // A project without a control status service shows its screens without reporting them to the
    // PLC.
    if (Tag::CS::ServiceVRN* service = m_root.GetControlStatusService()) {
        service->WriteStatusWord1All(screenId);
    }
}

void ScreenProjectFromRoot::UpdateSubscriptions()
{
    // The subscription manager is a process-wide singleton and does not come from the project
    // root, so this call works without a runner.
    TagSubscriptionManager::Instance().UpdateSubscriptions();
}

JX::InputSuspension* ScreenProjectFromRoot::GetInputSuspension()
{
    // The input model lives until the application ends, after the screen manager.
    return m_runner != nullptr ? m_runner->GetInputSuspension().get() : nullptr;
}

void ScreenProjectFromRoot::RestartIdleTimers()
{
    if (m_runner != nullptr) {
        m_runner->GetIdleTimers().RestartAll();
    }
}

void ScreenProjectFromRoot::OfferPlcScreenChanges(PlcScreenChange change)
{
    // The callback is taken by value and moved on, so this object keeps no copy of it.
    m_root.GetPanelActions().OfferScreenChanges(std::move(change));
}

std::shared_ptr<ScreenControlFactoryAbs> ScreenProjectFromRoot::GetScreenControls() const
{
    GraphFactoryAbs* graphs = m_root.GetGraphFactory();
    // A null pointer tells the caller that the project has no graph factory.
    return graphs != nullptr ? graphs->CreateScreenControls() : nullptr;
}

void ScreenProjectFromRoot::ForgetTrendButtons()
{
    // Reaches the links by the same path as MakeReadEnvironment, which hands them to the objects
    // being read. Either step may give null, and then there is nothing to clear.
    if (GraphFactoryAbs* graphs = m_root.GetGraphFactory()) {
        if (TrendButtonLinksAbs* links = graphs->GetButtonLinks()) {
            links->Clear();
        }
    }
}

const HelpEntryTable* ScreenProjectFromRoot::GetHelpEntries() const
{
    return &m_root.GetHelpEntryTable();
}

SF::SpecialFunctionsAbs* ScreenProjectFromRoot::GetSpecialFunctions()
{
    return m_runner != nullptr ? m_runner->GetSpecialFunctions() : nullptr;
}

GuiRequestQueue* ScreenProjectFromRoot::GetGuiRequests()
{
    // The address of the runner's own queue, valid only as long as the runner.
    return m_runner != nullptr ? &m_runner->GetGuiRequestQueue() : nullptr;
}

void ScreenProjectFromRoot::ClearSystemMessages()
{
    // Only the list that lives: a help screen closed at the end must not make a new one.
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        list->Clear();
    }
}

// Gives null when there is no panel service or when it does not implement the backlight interface,
// so callers must check.
KTN::Touch::Backlight* ScreenProjectFromRoot::GetBacklight()
{
    // The panel service is the backlight where the panel has one.
    return dynamic_cast<KTN::Touch::Backlight*>(m_root.GetPanelService());
}

bool ScreenProjectFromRoot::ScreenSaverDims() const
{
    return m_root.GetScreenSaverDims() != 0;
}

void ScreenProjectFromRoot::ArmScreenSaver(std::uint32_t timeoutMs)
{
    if (m_runner != nullptr) {
        // The screen saver and the touch lock use the same set of idle timers and differ only in
        // the worker named here; RestartIdleTimers restarts both along with the rest.
        m_runner->GetIdleTimers().Arm(timeoutMs, IdleTimerWorker::ScreenSaver);
    }
}

void ScreenProjectFromRoot::ArmTouchLock(std::uint32_t timeoutMs)
{
    if (m_runner != nullptr) {
        m_runner->GetIdleTimers().Arm(timeoutMs, IdleTimerWorker::TouchLock);
    }
}

void ScreenProjectFromRoot::OpenSystemMessagePopup()
{
    // As in ClearSystemMessages, an absent list is not created: without one no pop-up opens.
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        list->OpenPopup();
    }
}

void ScreenProjectFromRoot::RefreshLockedTouchView()
{
    auto* touch = dynamic_cast<KTN::Touch::Touchscreen*>(m_root.GetPanelService());
    // The view is refreshed only while touch is locked or disabled. In normal operation, or when
    // the panel service is no touchscreen, the call does nothing.
    if (touch != nullptr && (touch->IsLocked() || touch->IsDisabled())) {
        touch->RefreshView();
    }
}

void ScreenProjectFromRoot::SetBeforeLanguageSwitch(std::function<void()> hook)
{
    // Without a runner the hook is dropped and will not be called.
    if (m_runner != nullptr) {
        m_runner->GetLanguageSwitch().SetBeforeSwitch(std::move(hook));
    }
}
