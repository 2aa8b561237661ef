#include "services/SystemMessageList.h"

#include "shell/ShutdownCommand.h"
#include "platform/kit/CGUICommand.h"
#include "platform/kit/CGUIEventHandler.h"
#include "platform/kit/CGUIResourceManager.h"
#include "platform/kit/gfx/KitDeviceContext.h"
#include "platform/lq/Manager.h"
#include "services/SystemMessageFatalWindow.h"
#include "services/SystemMessageListWindow.h"
#include "services/SystemMessagePopup.h"
#include "utility/MessageBox.h"

namespace {

constexpr uint8_t FlagHistory = 0x01;
constexpr uint8_t FlagTagValue = 0x02;
constexpr uint8_t FlagConfirm = 0x04;
constexpr uint32_t NoTag = 0xFFFFFFFF;
constexpr uint32_t FatalBoxStyle = 33; // topmost, error icon

SystemMessageList*& ListSlot() {
    static SystemMessageList* instance = nullptr;
    return instance;
}

// A command for the GUI thread that runs a call.
class ListCommand final : public CGUICommand {
public:
    explicit ListCommand(std::function<void()> call) : m_call(std::move(call)) {}
    void Do() override { m_call(); }

private:
    std::function<void()> m_call;
};

void PostToGui(std::function<void()> call) {
    CGUICommandHandler::GetInstance().AddCommand(CGUICommandPtr(new ListCommand(std::move(call))));
}

} // namespace

SystemMessageList& SystemMessageList::Instance() {
    SystemMessageList*& instance = ListSlot();
    if (instance == nullptr) {
        instance = new SystemMessageList();
        SystemMessageHistoryAbs::Install(instance);
    }
    return *instance;
}

void SystemMessageList::DestroyInstance() {
    SystemMessageList*& instance = ListSlot();
    if (instance == nullptr) {
        return;
    }
    lq::Manager::Instance().UnregisterAllErrorObservers();
    if (SystemMessageHistoryAbs::Instance() == instance) {
        SystemMessageHistoryAbs::Install(nullptr);
    }
    delete instance;
    instance = nullptr;
}

SystemMessageList::SystemMessageList() {
    m_context.tags = std::make_shared<TagAccessNull>();
    m_context.records = std::make_shared<Alarm::SystemMessageRecordsNull>();
}

SystemMessageList::~SystemMessageList() {
    // The windows tell the list when they go; they are deleted one by one outside the lock.
    for (;;) {
        CGUIObject* window = nullptr;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            window = m_popup != nullptr ? static_cast<CGUIObject*>(m_popup)
                     : m_fatalWindow != nullptr ? static_cast<CGUIObject*>(m_fatalWindow)
                                                : static_cast<CGUIObject*>(m_listWindow);
            if (window == m_popup) {
                m_popup = nullptr; // a closing request still pending must not delete it again
            }
        }
        if (window == nullptr) {
            break;
        }
        delete window;
    }
}

void SystemMessageList::SetContext(Context context) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!context.tags) {
        context.tags = std::make_shared<TagAccessNull>();
    }
    if (!context.records) {
        context.records = std::make_shared<Alarm::SystemMessageRecordsNull>();
    }
    m_context = std::move(context);
}

void SystemMessageList::Configure(CGUICompositeObject* parent, int32_t fontId, int32_t size, uint32_t style) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_parent = parent;
        m_fontKey.fontId = fontId;
        m_fontKey.size = size;
        m_fontKey.italic = (style & 0x2) != 0 ? 1 : 0;
        m_fontKey.bold = (style & 0x1) != 0 ? 1 : 0;
    }
    LookUpFont(m_fontKey); // loaded before the first message needs it
}

std::optional<SystemMessageList::Settings> SystemMessageList::SettingsOf(uint16_t id) const {
    if (id >= m_context.settings.entries.size()) {
        return std::nullopt;
    }
    const std::array<uint8_t, 8>& entry = m_context.settings.entries[id];
    Settings settings;
    settings.tagId = entry[0] | (entry[1] << 8) | (entry[2] << 16) | (static_cast<uint32_t>(entry[3]) << 24);
    settings.flags = entry[4];
    settings.historyClass = entry[5];
    return settings;
}

void SystemMessageList::Add(uint16_t id, const std::string& text, int32_t level, uint32_t action) {
    SystemMessageRecord record;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        record.parent = m_parent;
        record.id = id;
        record.text = text;
        record.level = level;
        record.action = action;
        record.serial = m_nextSerial++;
    }
    if (action == 2) {
        // The process ends right after this message: only the native box shows it.
        ShowMessageBox("Fatal Error", text, FatalBoxStyle);
        return;
    }
    if (action != 0) {
        bool openFatal = false;
        bool advance = false;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            advance = m_popup != nullptr;
            m_count = 0;
            m_first = 0;
            m_queue.fill({});
            openFatal = !m_fatalWindowWanted;
            m_fatalWindowWanted = true;
        }
        if (advance) {
            PostToGui([this] { AdvancePopup(); });
        }
        if (openFatal) {
            PostToGui([this, record] { ShowFatalWindowFor(record); });
        }
    } else {
        bool open = false;
        {
            std::lock_guard<std::recursive_mutex> guard(m_lock);
            open = m_count == 0;
            if (m_count < QueueCapacity) {
                m_queue[(m_first + m_count) % QueueCapacity] = record;
                ++m_count;
            }
        }
        if (open) {
            PostToGui([this, record] { ShowPopupFor(record); });
        }
    }
    RecordTraces(record);
}

void SystemMessageList::RecordTraces(const SystemMessageRecord& record) {
    std::optional<Settings> settings;
    std::shared_ptr<TagAccessAbs> tags;
    std::shared_ptr<Alarm::SystemMessageRecordsAbs> records;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        settings = SettingsOf(record.id);
        tags = m_context.tags;
        records = m_context.records;
    }
    if (settings && settings->tagId != NoTag && tags->HasTag(settings->tagId)) {
        tags->SetTagBool(settings->tagId, (settings->flags & FlagTagValue) != 0);
    }
    if (settings) {
        EnterInHistoryUnlocked(record.id, *settings);
    }
    records->LogSystemMessage(record.id, record.text, record.level, record.action);
}

void SystemMessageList::EnterInHistory(uint16_t id) {
    std::optional<Settings> settings;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        settings = SettingsOf(id);
    }
    if (settings) {
        EnterInHistoryUnlocked(id, *settings);
    }
}

void SystemMessageList::EnterInHistoryUnlocked(uint16_t id, const Settings& settings) {
    if ((settings.flags & FlagHistory) == 0) {
        return;
    }
    std::shared_ptr<Alarm::SystemMessageRecordsAbs> records;
    std::function<uint32_t()> now;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        records = m_context.records;
        now = m_context.sortableNow;
    }
    const uint32_t kind = settings.historyClass == 2 ? 0 : settings.historyClass == 1 ? 1 : 2;
    records->AppendSystemMessageEntry(id, kind, now ? now() : 0);
}

// --- windows, GUI thread ---

void SystemMessageList::ShowPopupFor(const SystemMessageRecord& record) {
    CGUICompositeObject* parent = record.parent;
    SystemMessagePopup* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        old = std::exchange(m_popup, nullptr);
    }
    delete old;
    auto* popup = new SystemMessagePopup(parent, *this, m_fontKey, record);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_popup = popup;
}

void SystemMessageList::ShowFatalWindowFor(const SystemMessageRecord& record) {
    auto* window = new SystemMessageFatalWindow(record.parent, *this, record.id, record.text);
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_fatalWindow = window;
}

void SystemMessageList::AdvancePopup() {
    if (SystemMessagePopup* popup = GetPopup()) {
        popup->Advance();
    }
}

bool SystemMessageList::OpenWindow() {
    CGUICompositeObject* parent = nullptr;
    SystemMessageListWindow* old = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        parent = m_parent;
        if (parent == nullptr) {
            return false;
        }
        old = m_listWindow;
    }
    delete old; // clears the pointer through ListWindowClosed
    auto* window = new SystemMessageListWindow(parent, *this);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_listWindow = window;
    }
    CGUIEventHandler::GetInstance().AddModalObject(window);
    return true;
}

void SystemMessageList::OpenPopup() {
    SystemMessagePopup* open = GetPopup();
    if (open == nullptr) {
        return;
    }
    auto* rebuilt = new SystemMessagePopup(open->GetParent(), *open);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_popup = rebuilt;
    }
    open->ForgetFocus();
    delete open;
}

void SystemMessageList::Clear() {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_count = 0;
        m_first = 0;
        m_queue.fill({});
    }
    if (SystemMessagePopup* popup = GetPopup()) {
        popup->ForgetFocus();
        popup->Advance();
    }
}

void SystemMessageList::AddToConfirmList(uint16_t id, const std::string& text, int32_t level, uint64_t serial) {
    SystemMessageListWindow* window = nullptr;
    bool removeLastRow = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::optional<Settings> settings = SettingsOf(id);
        if (!settings || (settings->flags & FlagConfirm) == 0 || serial == m_lastConfirmed) {
            return; // not for the list, or this very message entered it already
        }
        m_lastConfirmed = serial;
        while (m_confirm.size() >= ConfirmCapacity) {
            m_confirm.pop_back();
            removeLastRow = true;
        }
        m_confirm.insert(m_confirm.begin(), ConfirmEntry{text, level});
        window = m_listWindow;
    }
    if (window != nullptr) {
        if (removeLastRow) {
            window->RemoveLastRow();
        }
        window->AddRow(text, level, true);
    }
}

bool SystemMessageList::GetConfirmEntry(size_t index, std::string& text, int32_t& level) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (index >= m_confirm.size()) {
        return false;
    }
    text = m_confirm[index].text;
    level = m_confirm[index].level;
    return true;
}

void SystemMessageList::RemoveConfirmEntry(size_t index) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (index < m_confirm.size()) {
        m_confirm.erase(m_confirm.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

size_t SystemMessageList::GetConfirmCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_confirm.size();
}

std::optional<SystemMessageRecord> SystemMessageList::QueueFront() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_count == 0) {
        return std::nullopt;
    }
    return m_queue[m_first];
}

void SystemMessageList::PopQueueFront() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_count == 0) {
        return;
    }
    m_queue[m_first] = {};
    m_first = (m_first + 1) % QueueCapacity;
    --m_count;
}

size_t SystemMessageList::QueueCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_count;
}

uint16_t SystemMessageList::PopupSeconds() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_context.settings.popupSeconds;
}

FontResource_t SystemMessageList::LookUpFont(const SystemMessageFontKey& key) const {
    std::function<FontResource_t(const SystemMessageFontKey&)> lookup;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        lookup = m_context.fontLookup;
    }
    if (lookup) {
        return lookup(key);
    }
    const uint32_t style = (key.bold != 0 ? 4u : 0u) | (key.italic != 0 ? 1u : 0u);
    return CGUIResourceManager::GetInstance().RegisterFont(
        KitDeviceContext::DefaultFontPath(key.bold != 0, key.italic != 0), key.size, style);
}

ImageResource_t SystemMessageList::LookUpImage(uint32_t resourceId) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_context.imageLookup ? m_context.imageLookup(resourceId) : 0;
}

void SystemMessageList::RunShutdown() const {
    std::function<void()> shutdown;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        shutdown = m_context.shutdown;
    }
    if (shutdown) {
        shutdown();
    } else {
        ShutdownCommand::Do();
    }
}

SystemMessagePopup* SystemMessageList::GetPopup() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_popup;
}

SystemMessageListWindow* SystemMessageList::GetListWindow() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_listWindow;
}

SystemMessageFatalWindow* SystemMessageList::GetFatalWindow() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_fatalWindow;
}

void SystemMessageList::PopupClosed(SystemMessagePopup* popup) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_popup == popup) {
        m_popup = nullptr;
    }
}

void SystemMessageList::ListWindowClosed(SystemMessageListWindow* window) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_listWindow == window) {
        m_listWindow = nullptr;
    }
}

void SystemMessageList::FatalWindowClosed(SystemMessageFatalWindow* window) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_fatalWindow == window) {
        m_fatalWindow = nullptr;
        m_fatalWindowWanted = false;
    }
}
