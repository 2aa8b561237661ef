/*
 * Turns a help request into a screen id, reads that screen from its file and shows it as a modal
 * child of the parent. The public Show functions store the target first, then go through Show,
 * which closes an earlier help screen, captures the focus guard, reads the file and runs the open
 * script. Close undoes this in reverse: close script, modal state, the screen itself, then the
 * guard. Subscriptions are updated after either change.
 */
#include "screens/HelpController.h"

#include "gui/SpecialFunctionsAbs.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/periphery/HelpScreen.h"
#include "objects/periphery/VideoPlayerControl.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/kit/CGUIEventHandler.h"
#include "project/HelpEntryTable.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenFileOpen.h"
#include "screens/ScreenProjectAbs.h"
#include "shell/ProjectStream.h"
#include "shell/ScreenFileLayout.h"
#include "utility/SystemMessagePosters.h"

#include <utility>

HelpController::HelpController(ScreenProjectAbs& project, const ObjectReaderTable& readers,
                               CGUICompositeObject& parent)
    : m_project(project), m_readers(readers), m_parent(parent)
{
}

HelpController::~HelpController()
{
    // Can still run the close script and update subscriptions, so the project must outlive this
    // object.
    Close();
}

// An entry whose helpScreenId is 0xFFFF counts as having no screen. With no asking screen either,
// the result is kNone and Show does nothing.
std::uint16_t HelpController::ScreenIdOfEntry(std::uint16_t entry, const SubscribedControl* asking) const
{
    const HelpEntryTable* table = m_project.GetHelpEntries();
    const HelpEntry* found = table != nullptr ? table->GetEntry(entry) : nullptr;
    if (found != nullptr && found->helpScreenId != kNone) {
        return found->helpScreenId;
    }
    // An entry with no screen of its own, or none at all: the asking screen's help screen.
    return asking != nullptr ? asking->GetHelpScreenId() : kNone;
}

void HelpController::ShowForObject(std::uint16_t entry, const SubscribedControl* asking, CGUIObject* object)
{
    const std::uint16_t screenId = ScreenIdOfEntry(entry, asking);
    // Set before Show, which carries it across its own Close and drops it again if the file cannot
    // be read.
    m_target = reinterpret_cast<std::uintptr_t>(object);
    Show(screenId, entry, object);
    m_project.UpdateSubscriptions();
}

void HelpController::ShowEntry(std::uint16_t entry, const SubscribedControl* asking, std::uintptr_t target)
{
    const std::uint16_t screenId = ScreenIdOfEntry(entry, asking);
    m_target = target;
    Show(screenId, entry, nullptr);
    m_project.UpdateSubscriptions();
}

void HelpController::ShowScreen(std::uint16_t screenId, CGUIObject* object)
{
    if (screenId == kNone || object == nullptr) {
        return;
    }
    m_target = reinterpret_cast<std::uintptr_t>(object);
    // No table entry is involved here, so kNone goes to the reader in its place.
    Show(screenId, kNone, object);
    m_project.UpdateSubscriptions();
}

bool HelpController::Show(std::uint16_t screenId, std::uint16_t entry, CGUIObject* object)
{
    if (screenId == kNone) {
        return false;
    }
    // Close forgets the target: the one of this request stays.
    const std::optional<std::uintptr_t> target = m_target;
    Close();
    m_target = target;

    const std::string path = m_project.GetScreenFilePath(screenId);
    ProjectStream stream;
    if (!OpenScreenFile(m_project.GetProjectRoot(), path, stream)) {
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        m_target.reset();
        return false;
    }
    // Captured after Close has restored the previous guard, so two guards never overlap. m_screen
    // is still null, so the scene names no help screen yet.
    m_guard = ModalFocusGuard::Capture(Scene());
    std::unique_ptr<SubscribedControl> screen = Read(stream, screenId, entry, object, path);
    if (!screen) {
        m_target.reset();
        SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        ReleaseGuard();
        return false;
    }
    m_screen = screen.release();
    m_parent.AddObject(m_screen);
    m_screen->Refresh();
    // The script runs once the screen has its parent and is refreshed, but before it is shown and
    // made modal.
    if (m_project.IsValidScript(m_screen->GetOpenScript())) {
        m_project.RunScript(m_screen->GetOpenScript());
    }
    m_screen->Show();
    // Its objects learn that it is the screen in front now (a help video starts).
    m_screen->NotifyScreenChanged();
    m_screen->SetInvisible(false);
    CGUIEventHandler::GetInstance().AddModalObject(m_screen);
    m_parent.BringObjectToFront(m_screen);
    return true;
}

std::unique_ptr<SubscribedControl> HelpController::Read(ProjectStream& stream, std::uint16_t screenId,
                                                        std::uint16_t entry, CGUIObject* object,
                                                        const std::string& path)
{
    const ScreenReadContext context = m_project.MakeReadContext();
    ObjectReadEnvironment environment = m_project.MakeReadEnvironment();
    // Points at the local context, which is declared first and so outlives the factory and reader
    // that use it.
    environment.texts = &context;
    environment.screenId = screenId;
    if (m_completeEnvironment) {
        // Called after the fields above are set, so the completion sees them and may replace them.
        m_completeEnvironment(environment);
    }
    ScreenObjectFactory factory(m_readers, environment);
    ScreenDeserializer reader(factory, context, nullptr, screenId, ScreenHeaderLayout::kHelpScreen, nullptr, entry,
                              dynamic_cast<ScreenObjectAbs*>(object));
    const bool read = reader.Read(stream);
    // Taken even when reading failed, so that a partly built screen is freed on return.
    std::unique_ptr<ScreenContainerAbs> container = reader.TakeContainer();
    if (!read) {
        // A damaged file was reported by the reader; another kind of screen or an unknown record
        // type is reported here.
        if (!reader.Damaged()) {
            SystemMessage::PostFileNotReadable(path, SystemMessage::Action::None);
        }
        return nullptr;
    }
    auto* screen = dynamic_cast<SubscribedControl*>(container.get());
    if (screen == nullptr) {
        return nullptr;
    }
    // Ownership is given up only after the cast has succeeded; a container of another type is
    // still deleted by its own pointer.
    container.release();
    return std::unique_ptr<SubscribedControl>(screen);
}

void HelpController::Close()
{
    if (m_screen == nullptr) {
        return;
    }
    m_project.ClearSystemMessages();
    // The close script runs while m_screen is still set, so it can still find the help screen as
    // the active one.
    if (m_project.IsValidScript(m_screen->GetCloseScript())) {
        m_project.RunScript(m_screen->GetCloseScript());
    }
    CGUIEventHandler::GetInstance().RemoveModalObject(m_screen);
    // m_screen is cleared before the screen is deactivated and destroyed, so anything that asks
    // meanwhile sees no active help, and a nested Close returns at once.
    std::unique_ptr<SubscribedControl> screen(std::exchange(m_screen, nullptr));
    screen->Deactivate();
    screen.reset();
    m_target.reset();
    ReleaseGuard();
    m_project.UpdateSubscriptions();
}

void HelpController::CloseForObject(const CGUIObject* object)
{
    // An empty m_target is unequal to every address, so help without a target is not closed here.
    if (m_screen == nullptr || m_target != reinterpret_cast<std::uintptr_t>(object)) {
        return;
    }
    if (SF::SpecialFunctionsAbs* functions = m_project.GetSpecialFunctions()) {
        functions->Execute(kCloseHelpFunction, SF::Argument(), SF::Argument(), nullptr, SF::ModeOperator, -1);
    }
}

void HelpController::Update(std::int32_t value)
{
    if (m_screen == nullptr) {
        return;
    }
    if (NativeWindowsAbs* windows = Scene().windows) {
        windows->ShowViews(*m_screen, value != 0);
    }
    // The video gets its own visibility and a redraw in addition to the native views; other kinds
    // of help have none.
    if (VideoPlayerControl* video = GetVideo()) {
        video->SetInvisible(value == 0);
        video->Invalidate();
    }
}

VideoPlayerControl* HelpController::GetVideo() const
{
    // Each step may come up empty: no screen, no video help object on it, or a kit object of
    // another type. All of them end in null.
    ScreenObjectInterface* help = m_screen != nullptr ? m_screen->FindHelpScreen(HelpScreen::Video) : nullptr;
    auto* object = help != nullptr ? dynamic_cast<HelpScreen*>(help->GetKitObject()) : nullptr;
    return object != nullptr ? object->GetVideo() : nullptr;
}

std::uint16_t HelpController::GetScreenId() const
{
    return m_screen != nullptr ? m_screen->GetId() : kNone;
}

std::string HelpController::GetScreenName() const
{
    return m_screen != nullptr ? m_screen->GetName() : std::string();
}

void HelpController::ReleaseGuard()
{
    // Moved out first, so HoldsFocusGuard is already false during Restore and a second call does
    // nothing.
    if (std::unique_ptr<ModalFocusGuard> guard = std::move(m_guard)) {
        guard->Restore();
    }
}

FocusGuardScene HelpController::Scene() const
{
    FocusGuardScene scene = m_scene ? m_scene() : FocusGuardScene{};
    // Set last, so it replaces whatever the scene source put there; without a source the rest
    // keeps its defaults.
    scene.helpScreen = m_screen;
    return scene;
}
