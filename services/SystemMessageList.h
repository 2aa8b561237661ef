#pragma once
// The store behind everything the operator sees of system messages while the GUI runs. Every
// message (from SystemMessageToViewRouter, on the reporting thread) is routed by its action and
// the project's settings for its id: the native "Fatal Error" box (action 2), the fatal-error
// window (other non-zero actions), the pop-up band that shows informative messages one after
// the other, the list of messages the operator confirms, a bit tag, an alarm history entry and a
// line in the user action log.
//
// Threads: the list is two halves. Reporting threads only append to the queue
// (SystemMessageListQueue, its own short lock) and post a kit command that makes the GUI thread
// look at it; the windows and the confirmation entries belong to the GUI thread's half
// (SystemMessageListGui), which no other thread touches. The project's context is replaced as a
// whole under the list's lock and read as a snapshot; no lock is held while the list calls out
// (tags, history, log, lookups, windows).

#include "platform/os/Replaceable.h"
#include "services/MessageWindowKeysAbs.h"
#include "services/SystemMessageHistoryAbs.h"
#include "services/SystemMessageListGui.h"
#include "services/SystemMessageListQueue.h"
#include "services/SystemMessageRecordsAbs.h"
#include "services/TagAccessAbs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The project's settings for system messages: the pop-up display time and 8 bytes per id (tag
// id, flags: bit 0 history, bit 1 the tag's value, bit 2 confirmation list; history class).
struct SystemMessageListSettings {
    uint16_t popupSeconds = 0;
    std::vector<std::array<uint8_t, 8>> entries;
};

class SystemMessageList final : public SystemMessageHistoryAbs {
public:
    static constexpr size_t QueueCapacity = SystemMessageListQueue::Capacity;
    static constexpr size_t ConfirmCapacity = SystemMessageListGui::ConfirmCapacity;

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
        // The maker of the windows' picture and text keys; without one the windows make plain
        // keys with the images of imageLookup.
        std::shared_ptr<MessageWindowKeysAbs> keys;
    };

    // The project's settings of one id.
    struct IdSettings {
        uint32_t tagId = 0xFFFFFFFF;
        uint8_t flags = 0;
        uint8_t historyClass = 0;
    };

    // The list, made on first use (start-up, main thread) and installed in SystemMessageListSlot
    // and as the message history (SystemMessageHistorySlot) while it lives.
    static SystemMessageList& Instance();
    // GUI runner's end, on the main thread, after the router has left the dispatcher: drops the
    // communication manager's error observers, leaves the slots, deletes the windows.
    static void DestroyInstance();

    ~SystemMessageList() override;
    SystemMessageList(const SystemMessageList&) = delete;
    SystemMessageList& operator=(const SystemMessageList&) = delete;

    // --- any thread ---
    void SetContext(Context context);
    std::shared_ptr<const Context> ContextNow() const;
    // None for an id beyond the project's settings.
    std::optional<IdSettings> SettingsOf(uint16_t id) const;
    // Routes one message (reporting thread, under the dispatcher's lock). An informative message
    // that finds the pop-up queue full is not shown; it is counted and logged, and its tag,
    // history and log traces are still made.
    void Add(uint16_t id, const std::string& text, int32_t level, uint32_t action);
    // The history step alone (messages of start-up that stopped the runtime).
    void EnterInHistory(uint16_t id) override;
    // A message kept by the start-up observer (GUI thread): its traces as for any message, and a
    // place in the confirmation list, where the operator reads what the boot error log said. No
    // band shows it while the first screen is built.
    void TakeBootMessage(uint16_t id, const std::string& text, int32_t level) override;
    // GUI thread, once the first screen is shown: one band (once per run) says that start-up
    // messages wait in the confirmation list, with the oldest one's text and their count.
    void AnnounceStartUpMessages();
    uint64_t DroppedCount() const { return m_queue.DroppedCount(); }
    // The messages that `post` reports on the calling thread are the owner's (an open keyboard's
    // word on its entry): the band shows such a message once while it stands or waits, and
    // DropOwned takes them away. Every other message keeps its place in the queue.
    void PostOwned(const void* owner, const std::function<void()>& post);

    // --- GUI thread ---
    // Once the screen manager exists: the parent of the windows and the font (style bit 0 bold,
    // bit 1 italic), loaded at once.
    void Configure(CGUICompositeObject* parent, int32_t fontId, int32_t size, uint32_t style);
    // The special function that opens the confirmation list; false before Configure.
    bool OpenWindow();
    // After every screen change: the open pop-up comes to the front again.
    void OpenPopup() { m_gui->OpenPopup(); }
    // Before the help pop-up closes: the queue is emptied and an open pop-up closes without
    // restoring the focus.
    void Clear() { m_gui->Clear(); }
    // The owner went: its waiting messages are dropped and a band that shows one moves on.
    void DropOwned(const void* owner) { m_gui->DropOwned(owner); }
    // The pop-up shows a record: once per record, an id marked for it enters the list.
    void AddToConfirmList(uint16_t id, const std::string& text, int32_t level, uint64_t serial)
    {
        m_gui->AddToConfirmList(id, text, level, serial);
    }
    bool GetConfirmEntry(size_t index, std::string& text, int32_t& level) const
    {
        return m_gui->GetConfirmEntry(index, text, level);
    }
    void RemoveConfirmEntry(size_t index) { m_gui->RemoveConfirmEntry(index); }
    size_t GetConfirmCount() const { return m_gui->GetConfirmCount(); }
    SystemMessageListGui& Gui() { return *m_gui; }
    std::optional<SystemMessageRecord> QueueFront() const { return m_queue.Front(); }
    size_t QueueCount() const { return m_queue.Count(); }
    SystemMessagePopup* GetPopup() const { return m_gui->GetPopup(); }
    SystemMessageListWindow* GetListWindow() const { return m_gui->GetListWindow(); }
    SystemMessageFatalWindow* GetFatalWindow() const { return m_gui->GetFatalWindow(); }

private:
    SystemMessageList();
    CGUICompositeObject* Parent() const;
    static std::optional<IdSettings> SettingsIn(const Context& context, uint16_t id);
    void RecordTraces(const SystemMessageRecord& record);
    static void AppendHistoryEntry(uint16_t id, const IdSettings& settings, const Context& context);
    const void* OwnerOfThisPost() const;

    // Who reports the messages of a PostOwned now, and on which thread.
    struct Posting {
        std::thread::id thread;
        const void* owner = nullptr;
    };

    mutable std::mutex m_lock; // the context and the parent
    std::shared_ptr<const Context> m_context;
    CGUICompositeObject* m_parent = nullptr;
    std::optional<Posting> m_posting; // under m_lock
    SystemMessageListQueue m_queue;
    std::shared_ptr<SystemMessageListGui> m_gui; // made once, used on the GUI thread
};

// The list in use while it lives; the router hands messages to it and to nobody else.
using SystemMessageListSlot = Os::Replaceable<SystemMessageList>;
