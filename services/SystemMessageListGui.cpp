/*
 * Runs the GUI thread's half of the message list: a posted command calls Process, which takes the
 * queue's requests and opens or updates the pop-up band and the fatal-error window. The
 * confirmation entries are kept here newest first, and an open list window is told of each new
 * one. The windows are held by plain pointers; when one closes it calls back, and the pointer is
 * cleared only if it still names that window. Fonts, images, keys and the shutdown action are
 * taken from the list's current context at each use, with a fallback where the context has none.
 */
#include "services/SystemMessageListGui.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/gfx/KitDeviceContext.h"
#include "services/SystemMessageFatalWindow.h"
#include "services/SystemMessageList.h"
#include "services/SystemMessageListWindow.h"
#include "services/SystemMessagePopup.h"
#include "shell/ShutdownCommand.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr uint8_t FlagConfirm = 0x04;

// Makes the GUI thread look at what the reporting threads left in the queue.
class ProcessCommand final : public CGUICommand {
public:
    explicit ProcessCommand(std::weak_ptr<SystemMessageListGui> gui) : m_gui(std::move(gui)) {}
    void Do() override
    {
        // The locked pointer also keeps the GUI half alive until Process returns.
        if (const std::shared_ptr<SystemMessageListGui> gui = m_gui.lock()) {
            gui->Process();
        }
    }

private:
    std::weak_ptr<SystemMessageListGui> m_gui;
};

} // namespace

SystemMessageListGui::SystemMessageListGui(const SystemMessageList& list, SystemMessageListQueue& queue)
    : m_list(list), m_queue(queue)
{
}

SystemMessageListGui::~SystemMessageListGui()
{
    // Cleared first: the windows' goodbyes then find nothing to clear.
    delete std::exchange(m_popup, nullptr);
    // With the pointer already null, FatalWindowClosed finds no match and does not tell the queue
    // that the window closed.
    delete std::exchange(m_fatalWindow, nullptr);
    delete std::exchange(m_listWindow, nullptr);
}

void SystemMessageListGui::PostProcess(std::weak_ptr<SystemMessageListGui> gui)
{
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new ProcessCommand(std::move(gui))));
}

// The order matters: an open band first catches up with an emptied queue, which may set it
// closing, and only then is it decided whether a new band is needed. A closing band is replaced
// only when a message waits; otherwise it is left to finish.
void SystemMessageListGui::Process()
{
    const SystemMessageListQueue::Requests requests = m_queue.TakeRequests();
    if (requests.queueEmptied && m_popup != nullptr) {
        m_popup->ShowQueueFront(); // what came after the emptying, or a closing request
    }
    if (requests.fatalWindow) {
        const SystemMessageRecord& record = *requests.fatalWindow;
        m_fatalWindow = new SystemMessageFatalWindow(record.parent, *this, record.id, record.text);
    }
    if (m_popup == nullptr || m_popup->IsClosing()) {
        if (const std::optional<SystemMessageRecord> front = m_queue.Front()) {
            ShowPopupFor(*front);
        }
    }
}

void SystemMessageListGui::ShowPopupFor(const SystemMessageRecord& record)
{
    delete std::exchange(m_popup, nullptr); // a closing one is replaced
    m_popup = new SystemMessagePopup(record.parent, *this, m_fontKey, record);
}

void SystemMessageListGui::SetFont(int32_t fontId, int32_t size, uint32_t style)
{
    m_fontKey.fontId = fontId;
    // A project without a size would get a band of no height: its messages keep the default.
    if (size > 0) {
        m_fontKey.size = size;
    }
    m_fontKey.italic = (style & 0x2) != 0 ? 1 : 0;
    m_fontKey.bold = (style & 0x1) != 0 ? 1 : 0;
    LookUpFont(m_fontKey); // loaded before the first message needs it
}

bool SystemMessageListGui::OpenWindow(CGUICompositeObject* parent)
{
    if (parent == nullptr) {
        return false;
    }
    // Opening the list again replaces the window, so at most one exists.
    delete std::exchange(m_listWindow, nullptr);
    m_listWindow = new SystemMessageListWindow(parent, *this);
    CGUIEventHandler::GetInstance().AddModalObject(m_listWindow);
    return true;
}

void SystemMessageListGui::OpenPopup()
{
    SystemMessagePopup* open = m_popup;
    if (open == nullptr) {
        return;
    }
    // The new band is built from the old one, which must therefore live until this is done.
    // m_popup already names the new band when the old one is deleted, so the old one's goodbye
    // does not clear it.
    m_popup = new SystemMessagePopup(open->GetParent(), *open);
    open->ForgetFocus();
    delete open;
}

void SystemMessageListGui::Clear()
{
    // Emptied before the band advances, so that it finds no further message to show.
    m_queue.Clear();
    if (m_popup != nullptr) {
        m_popup->ForgetFocus();
        m_popup->Advance();
    }
}

void SystemMessageListGui::DropOwned(const void* owner)
{
    // The queue goes first; otherwise the band could move on to another message of the same owner.
    m_queue.DropOwned(owner);
    // A band of the owner's moves on to what else waits, or closes; another band keeps its record.
    if (m_popup != nullptr && !m_popup->IsClosing() && m_popup->GetRecord().owner == owner) {
        m_popup->ShowQueueFront();
    }
}

void SystemMessageListGui::AddToConfirmList(uint16_t id, const std::string& text, int32_t level, uint64_t serial)
{
    const std::optional<SystemMessageList::IdSettings> settings = m_list.SettingsOf(id);
    // The serial tells a repeated showing of one message from a new message with the same id. The
    // start-up announcement is kept out as well, because the messages it speaks of are in the list
    // already.
    if (!settings || (settings->flags & FlagConfirm) == 0 || serial == m_lastConfirmed || serial == m_announcement) {
        return; // not for the list, or this very message entered it already
    }
    m_lastConfirmed = serial;
    KeepInConfirmList(text, level);
}

void SystemMessageListGui::KeepInConfirmList(const std::string& text, int32_t level, bool startUp)
{
    bool removeLastRow = false;
    // Each call adds one entry, so a full list loses just its oldest one here, and the single
    // RemoveLastRow below matches that.
    while (m_confirm.size() >= ConfirmCapacity) {
        m_confirm.pop_back();
        removeLastRow = true;
    }
    m_confirm.insert(m_confirm.begin(), ConfirmEntry{text, level, startUp});
    // An open window gets the same removal and insertion as m_confirm, so that its rows keep
    // matching the entries.
    if (m_listWindow != nullptr) {
        if (removeLastRow) {
            m_listWindow->RemoveLastRow();
        }
        m_listWindow->AddRow(text, level, true);
    }
}

void SystemMessageListGui::AnnounceStartUpMessages(CGUICompositeObject* parent)
{
    // Holds the serial of the announcement, 0 until there is one. A call that finds no start-up
    // entry leaves it at 0, so a later call can still announce.
    if (m_announcement != 0) {
        return;
    }
    size_t waiting = 0;
    const ConfirmEntry* oldest = nullptr; // the entries are newest first
    int32_t level = 0;
    // The last match is the oldest, and the level is the highest of all matches. With start-up
    // entries of levels 1, 2 and 0, newest first, the band shows the text of the level 0 entry
    // with "1 of 3" and level 2.
    for (const ConfirmEntry& entry : m_confirm) {
        if (entry.startUp) {
            ++waiting;
            oldest = &entry;
            level = std::max(level, entry.level);
        }
    }
    if (oldest == nullptr) {
        return;
    }
    SystemMessageRecord record;
    record.parent = parent;
    record.text = oldest->text + (waiting == 1 ? std::string(" (a start-up fault: it waits in the message list)")
                                               : " (1 of " + std::to_string(waiting) +
                                                     " start-up faults: all wait in the message list)");
    record.level = level;
    const SystemMessageListQueue::Appended appended = m_queue.AppendForPopup(record);
    // Read after the append; AddToConfirmList compares against it to recognise the announcement.
    m_announcement = record.serial;
    if (appended == SystemMessageListQueue::Appended::Opened) {
        PostProcess(weak_from_this());
    }
}

bool SystemMessageListGui::GetConfirmEntry(size_t index, std::string& text, int32_t& level) const
{
    // An index past the end leaves text and level untouched.
    if (index >= m_confirm.size()) {
        return false;
    }
    text = m_confirm[index].text;
    level = m_confirm[index].level;
    return true;
}

// Removes the entry alone: an open window's row is not touched here, and an index past the end
// does nothing.
void SystemMessageListGui::RemoveConfirmEntry(size_t index)
{
    if (index < m_confirm.size()) {
        m_confirm.erase(m_confirm.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

uint16_t SystemMessageListGui::PopupSeconds() const
{
    return m_list.ContextNow()->settings.popupSeconds;
}

FontResource_t SystemMessageListGui::LookUpFont(const SystemMessageFontKey& key) const
{
    // The snapshot is held during the call, so the lookup function stays alive even if another
    // thread replaces the context.
    const std::shared_ptr<const SystemMessageList::Context> context = m_list.ContextNow();
    if (context->fontLookup) {
        return context->fontLookup(key);
    }
    // The kit's style bits differ from the project's: bold is 4 and italic 1, so bold italic, 3 in
    // SetFont, becomes 5 here.
    const uint32_t style = (key.bold != 0 ? 4u : 0u) | (key.italic != 0 ? 1u : 0u);
    return CGUIResourceManager::GetInstance().RegisterFont(
        KitDeviceContext::DefaultFontPath(key.bold != 0, key.italic != 0), key.size, style);
}

ImageResource_t SystemMessageListGui::LookUpImage(uint32_t resourceId) const
{
    const std::shared_ptr<const SystemMessageList::Context> context = m_list.ContextNow();
    return context->imageLookup ? context->imageLookup(resourceId) : 0;
}

CGUIObject* SystemMessageListGui::MakePictureKey(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t standard,
                                                 std::function<void()> onRelease) const
{
    const std::shared_ptr<const SystemMessageList::Context> context = m_list.ContextNow();
    if (context->keys) {
        // onRelease is not moved here, because the plain key below still needs it when the maker
        // returns null.
        if (CGUIObject* key = context->keys->MakePictureKey(parent, rect, standard, onRelease)) {
            return key;
        }
    }
    return new SystemMessageButton(parent, rect, LookUpImage(standard), "", LookUpFont(m_fontKey), std::move(onRelease));
}

CGUIObject* SystemMessageListGui::MakeTextKey(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                                              const SystemMessageFontKey& font, std::function<void()> onRelease) const
{
    const std::shared_ptr<const SystemMessageList::Context> context = m_list.ContextNow();
    if (context->keys) {
        // As with picture keys, a null result falls through to the plain key, which shows the text
        // without an image.
        if (CGUIObject* key = context->keys->MakeTextKey(parent, rect, text, font.fontId,
                                                         static_cast<uint16_t>(font.size), onRelease)) {
            return key;
        }
    }
    return new SystemMessageButton(parent, rect, 0, text, LookUpFont(font), std::move(onRelease));
}

void SystemMessageListGui::RunShutdown() const
{
    const std::shared_ptr<const SystemMessageList::Context> context = m_list.ContextNow();
    if (context->shutdown) {
        context->shutdown();
    } else {
        ShutdownCommand::Do();
    }
}

void SystemMessageListGui::PopupClosed(SystemMessagePopup* popup)
{
    // A band that has been replaced must not clear the pointer to its successor.
    if (m_popup == popup) {
        m_popup = nullptr;
    }
}

void SystemMessageListGui::ListWindowClosed(SystemMessageListWindow* window)
{
    if (m_listWindow == window) {
        m_listWindow = nullptr;
    }
}

void SystemMessageListGui::FatalWindowClosed(SystemMessageFatalWindow* window)
{
    if (m_fatalWindow == window) {
        m_fatalWindow = nullptr;
        // The queue hears of the closing only from the current window, after the pointer is
        // cleared.
        m_queue.FatalWindowClosed();
    }
}
