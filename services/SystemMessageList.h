#pragma once
// The store behind everything the operator sees of system messages while the GUI runs. Every
// message (from SystemMessageToViewRouter, on the reporting thread) is routed by its action and
// the project's settings for its id: the native "Fatal Error" box (action 2), the fatal-error
// window (other non-zero actions), the pop-up band that shows informative messages one after
// the other, the list of messages the operator confirms, a bit tag, an alarm history entry and a
// line in the user action log. The windows (SystemMessagePopup, SystemMessageListWindow,
// SystemMessageFatalWindow) are made and used on the GUI thread only; the reporting threads
// reach them through kit commands.
//
// Threads: the pop-up queue, the confirmation list and the window pointers are guarded by the
// list's lock, which is never held while a system message is posted or a window is drawn.

#include "services/SystemMessageRecordsAbs.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "services/SystemMessageHistoryAbs.h"
#include "services/TagAccessAbs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CGUICompositeObject;
class SystemMessagePopup;
class SystemMessageFatalWindow;
class SystemMessageListWindow;

struct SystemMessageFontKey {
    int32_t fontId = -1; // the font registry's default
    uint8_t italic = 0;
    uint8_t bold = 0;
    uint8_t third = 0;
    int32_t size = 12;
};

struct SystemMessageRecord {
    CGUICompositeObject* parent = nullptr;
    uint16_t id = 0;
    std::string text;
    int32_t level = 0;   // 0 info, 1 warning, 2 error
    uint32_t action = 0; // SystemMessage::Action
    uint64_t serial = 0; // which message this is: the confirmation list takes each one once
};

// The project's settings for system messages: the pop-up display time and 8 bytes per id (tag
// id, flags: bit 0 history, bit 1 the tag's value, bit 2 confirmation list; history class).
struct SystemMessageListSettings {
    uint16_t popupSeconds = 0;
    std::vector<std::array<uint8_t, 8>> entries;
};

class SystemMessageList final : public SystemMessageHistoryAbs {
public:
    static constexpr size_t QueueCapacity = 20;
    static constexpr size_t ConfirmCapacity = 20;

    // What the list needs of the project and the GUI runtime.
    struct Context {
        std::shared_ptr<TagAccessAbs> tags;
        std::shared_ptr<Alarm::SystemMessageRecordsAbs> records;
        SystemMessageListSettings settings;
        // The GUI runner's clock, in sortable seconds.
        std::function<uint32_t()> sortableNow;
        // The font registry's font for a key; without one the kit's default sans font.
        std::function<FontResource_t(const SystemMessageFontKey&)> fontLookup;
        // The kit image of a project image resource id (9 confirm a row, 10 confirm all, 11 close).
        std::function<ImageResource_t(uint32_t resourceId)> imageLookup;
        // What the fatal-error window's "OK" runs; ShutdownCommand::Do when not set.
        std::function<void()> shutdown;
    };

    // The singleton, made on first use (start-up, main thread). It is the message history of
    // SystemMessageHistoryAbs while it lives.
    static SystemMessageList& Instance();
    // GUI runner's end: drops the communication manager's error observers, deletes the windows.
    static void DestroyInstance();

    void SetContext(Context context);
    // Once the screen manager exists: the parent of the windows and the font (style bit 0 bold,
    // bit 1 italic), loaded at once.
    void Configure(CGUICompositeObject* parent, int32_t fontId, int32_t size, uint32_t style);
    // Routes one message (reporting thread, under the dispatcher's lock).
    void Add(uint16_t id, const std::string& text, int32_t level, uint32_t action);

    // The special function that opens the confirmation list; false before Configure.
    bool OpenWindow();
    // After every screen change: the open pop-up comes to the front again.
    void OpenPopup();
    // Before the help pop-up closes: the queue is emptied and an open pop-up closes without
    // restoring the focus.
    void Clear();
    // The pop-up shows a record: once per record, an id marked for it enters the list.
    void AddToConfirmList(uint16_t id, const std::string& text, int32_t level, uint64_t serial);
    // The history step alone (messages kept by the start-up observer).
    void EnterInHistory(uint16_t id) override;

    bool GetConfirmEntry(size_t index, std::string& text, int32_t& level) const;
    void RemoveConfirmEntry(size_t index);
    size_t GetConfirmCount() const;

    // --- for the windows, GUI thread ---
    std::optional<SystemMessageRecord> QueueFront() const;
    void PopQueueFront();
    size_t QueueCount() const;
    uint16_t PopupSeconds() const;
    const SystemMessageFontKey& FontKey() const { return m_fontKey; }
    FontResource_t LookUpFont(const SystemMessageFontKey& key) const;
    ImageResource_t LookUpImage(uint32_t resourceId) const;
    void RunShutdown() const;
    SystemMessagePopup* GetPopup() const;
    SystemMessageListWindow* GetListWindow() const;
    SystemMessageFatalWindow* GetFatalWindow() const;
    // The windows tell the list when they come and go.
    void PopupClosed(SystemMessagePopup* popup);
    void ListWindowClosed(SystemMessageListWindow* window);
    void FatalWindowClosed(SystemMessageFatalWindow* window);

    ~SystemMessageList() override;

private:
    struct ConfirmEntry {
        std::string text;
        int32_t level = 0;
    };
    struct Settings {
        uint32_t tagId = 0xFFFFFFFF;
        uint8_t flags = 0;
        uint8_t historyClass = 0;
    };

    SystemMessageList();
    std::optional<Settings> SettingsOf(uint16_t id) const;
    void RecordTraces(const SystemMessageRecord& record);
    void EnterInHistoryUnlocked(uint16_t id, const Settings& settings);
    void ShowPopupFor(const SystemMessageRecord& record);
    void ShowFatalWindowFor(const SystemMessageRecord& record);
    void AdvancePopup();

    mutable std::recursive_mutex m_lock;
    std::vector<ConfirmEntry> m_confirm; // newest first
    std::array<SystemMessageRecord, QueueCapacity> m_queue;
    size_t m_first = 0;
    size_t m_count = 0;
    uint64_t m_nextSerial = 1;
    uint64_t m_lastConfirmed = 0; // serial of the last record offered to the confirmation list
    CGUICompositeObject* m_parent = nullptr;
    SystemMessageFontKey m_fontKey;
    Context m_context;
    SystemMessagePopup* m_popup = nullptr;
    SystemMessageFatalWindow* m_fatalWindow = nullptr;
    bool m_fatalWindowWanted = false; // asked for and not closed yet
    SystemMessageListWindow* m_listWindow = nullptr;
};
