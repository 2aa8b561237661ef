/*
 * Takes a reported message through one path: Add builds a record, hands it to the queue, asks the
 * GUI thread to look when a window has to open, and then leaves the traces in tag, history and
 * log. Start-up messages skip the queue and go from the traces straight to the confirmation
 * entries. Settings, tags and records come from a constant context that SetContext swaps as a
 * whole, so a reader keeps its own snapshot. m_lock is not recursive and is therefore released
 * before calls that take it again.
 */
#include "services/SystemMessageList.h"

#include "platform/lq/Manager.h"
#include "utility/MessageBox.h"

#include <utility>

namespace {

constexpr uint8_t FlagHistory = 0x01;
constexpr uint8_t FlagTagValue = 0x02;
constexpr uint32_t NoTag = 0xFFFFFFFF;
constexpr uint32_t FatalBoxStyle = 33; // topmost, error icon

// A context whose every part answers: the do-nothing tags and records stand in for missing ones.
std::shared_ptr<const SystemMessageList::Context> Complete(SystemMessageList::Context context)
{
    if (!context.tags) {
        context.tags = std::make_shared<TagAccessNull>();
    }
    if (!context.records) {
        context.records = std::make_shared<Alarm::SystemMessageRecordsNull>();
    }
    return std::make_shared<const SystemMessageList::Context>(std::move(context));
}

} // namespace

SystemMessageList& SystemMessageList::Instance()
{
    if (SystemMessageList* list = SystemMessageListSlot::Installed()) {
        return *list;
    }
    auto* list = new SystemMessageList();
    SystemMessageListSlot::Install(list);
    SystemMessageHistorySlot::Install(list);
    return *list;
}

void SystemMessageList::DestroyInstance()
{
    SystemMessageList* list = SystemMessageListSlot::Installed();
    if (list == nullptr) {
        return;
    }
    lq::Manager::Instance().UnregisterAllErrorObservers();
    // Both slots are left before the delete, so that a lookup through them no longer reaches a
    // list that is being destroyed.
    SystemMessageHistorySlot::Remove(list);
    SystemMessageListSlot::Remove(list);
    delete list;
}

// The context is complete from the start, so ContextNow never returns null. m_gui refers to
// m_queue, which is declared before it and so is built earlier and destroyed later.
SystemMessageList::SystemMessageList()
    : m_context(Complete({})), m_gui(std::make_shared<SystemMessageListGui>(*this, m_queue))
{
}

// The GUI half goes first and takes its windows with it; commands still pending find it gone.
SystemMessageList::~SystemMessageList() = default;

void SystemMessageList::SetContext(Context context)
{
    std::shared_ptr<const Context> complete = Complete(std::move(context));
    // The guard is destroyed before the local pointer, so the replaced context, if nobody else
    // holds it, is torn down after the lock is released.
    const std::lock_guard<std::mutex> guard(m_lock);
    m_context.swap(complete);
}

std::shared_ptr<const SystemMessageList::Context> SystemMessageList::ContextNow() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_context;
}

CGUICompositeObject* SystemMessageList::Parent() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_parent;
}

void SystemMessageList::PostOwned(const void* owner, const std::function<void()>& post)
{
    std::optional<Posting> before;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        before = std::exchange(m_posting, Posting{std::this_thread::get_id(), owner});
    }
    // Puts the previous posting back even when post throws; a nested call thus returns to the
    // outer owner. The lock is not held during post, because Add takes it to read the parent and
    // the owner.
    struct Restore {
        SystemMessageList& list;
        std::optional<Posting> before;
        ~Restore()
        {
            const std::lock_guard<std::mutex> guard(list.m_lock);
            list.m_posting = before;
        }
    } restore{*this, before};
    post();
}

const void* SystemMessageList::OwnerOfThisPost() const
{
    const std::lock_guard<std::mutex> guard(m_lock);
    // Messages that other threads report during a PostOwned have no owner.
    return m_posting && m_posting->thread == std::this_thread::get_id() ? m_posting->owner : nullptr;
}

void SystemMessageList::Configure(CGUICompositeObject* parent, int32_t fontId, int32_t size, uint32_t style)
{
    {
        // The lock ends with this block: SetFont looks the font up through ContextNow, which takes
        // the same lock and would block forever.
        const std::lock_guard<std::mutex> guard(m_lock);
        m_parent = parent;
    }
    m_gui->SetFont(fontId, size, style);
}

std::optional<SystemMessageList::IdSettings> SystemMessageList::SettingsOf(uint16_t id) const
{
    return SettingsIn(*ContextNow(), id);
}

std::optional<SystemMessageList::IdSettings> SystemMessageList::SettingsIn(const Context& context, uint16_t id)
{
    if (id >= context.settings.entries.size()) {
        return std::nullopt;
    }
    const std::array<uint8_t, 8>& entry = context.settings.entries[id];
    IdSettings settings;
    // The lowest byte comes first: 34 12 00 00 (hex) gives tag id 0x1234. The last byte is widened
    // before the shift, since a value from 0x80 up would otherwise run into the sign bit of an
    // int.
    settings.tagId = entry[0] | (entry[1] << 8) | (entry[2] << 16) | (static_cast<uint32_t>(entry[3]) << 24);
    settings.flags = entry[4];
    settings.historyClass = entry[5];
    return settings;
}

void SystemMessageList::Add(uint16_t id, const std::string& text, int32_t level, uint32_t action)
{
    SystemMessageRecord record;
    record.parent = Parent();
    record.id = id;
    record.text = text;
    record.level = level;
    record.action = action;
    record.owner = OwnerOfThisPost();
    if (action == 2) {
        // The process ends right after this message: only the native box shows it.
        ShowMessageBox("Fatal Error", text, FatalBoxStyle);
        // Leaves before RecordTraces: such a message sets no tag and enters neither history nor
        // log.
        return;
    }
    if (action != 0) {
        m_queue.EmptyForFatal(record);
        SystemMessageListGui::PostProcess(m_gui);
    } else {
        switch (m_queue.AppendForPopup(record)) {
        case SystemMessageListQueue::Appended::Opened:
            SystemMessageListGui::PostProcess(m_gui);
            break;
        case SystemMessageListQueue::Appended::Queued: // the band comes to it after those before it
        case SystemMessageListQueue::Appended::Standing: // the band shows it already, or will
        case SystemMessageListQueue::Appended::Dropped: // a full band: its traces below still run
            break;
        }
    }
    RecordTraces(record);
}

void SystemMessageList::RecordTraces(const SystemMessageRecord& record)
{
    // One snapshot serves all the steps, so a context replaced meanwhile cannot mix one project's
    // settings with another's tags.
    const std::shared_ptr<const Context> context = ContextNow();
    const std::optional<IdSettings> settings = SettingsIn(*context, record.id);
    // The tag is written in either case, and the flag only chooses the value: flags 0x03 write
    // true and make a history entry, 0x01 writes false and makes one too.
    if (settings && settings->tagId != NoTag && context->tags->HasTag(settings->tagId)) {
        context->tags->SetTagBool(settings->tagId, (settings->flags & FlagTagValue) != 0);
    }
    if (settings) {
        AppendHistoryEntry(record.id, *settings, *context);
    }
    context->records->LogSystemMessage(record.id, record.text, record.level, record.action);
}

void SystemMessageList::TakeBootMessage(uint16_t id, const std::string& text, int32_t level)
{
    SystemMessageRecord record;
    record.parent = Parent();
    record.id = id;
    record.text = text;
    record.level = level;
    RecordTraces(record);
    // Kept whatever the id's confirmation flag says; the last argument marks the entry for the
    // later announcement.
    m_gui->KeepInConfirmList(text, level, true);
}

void SystemMessageList::AnnounceStartUpMessages()
{
    m_gui->AnnounceStartUpMessages(Parent());
}

void SystemMessageList::EnterInHistory(uint16_t id)
{
    const std::shared_ptr<const Context> context = ContextNow();
    if (const std::optional<IdSettings> settings = SettingsIn(*context, id)) {
        AppendHistoryEntry(id, *settings, *context);
    }
}

void SystemMessageList::AppendHistoryEntry(uint16_t id, const IdSettings& settings, const Context& context)
{
    if ((settings.flags & FlagHistory) == 0) {
        return;
    }
    // Class 2 becomes kind 0, class 1 stays 1, and any other class, 0 included, becomes 2.
    const uint32_t kind = settings.historyClass == 2 ? 0 : settings.historyClass == 1 ? 1 : 2;
    context.records->AppendSystemMessageEntry(id, kind, context.sortableNow ? context.sortableNow() : 0);
}

bool SystemMessageList::OpenWindow()
{
    return m_gui->OpenWindow(Parent());
}
