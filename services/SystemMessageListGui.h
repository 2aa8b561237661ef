#pragma once
// The GUI thread's side of the message list: the owner of the pop-up, the fatal-error window and
// the confirmation list window, and of the confirmation entries. Everything here runs on the GUI
// thread alone and takes no lock; the reporting threads reach it only through the queue
// (SystemMessageListQueue) and a kit command that makes the GUI thread look at it (Process).
// The windows hold a weak reference for what they post, so a command that runs after the list
// is gone does nothing.

#include "platform/kit/gfx/CGfxWrap.h"
#include "services/SystemMessageListQueue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGUICompositeObject;
class CGUIObject;
class CGUIRect;
class SystemMessageList;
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

class SystemMessageListGui final : public std::enable_shared_from_this<SystemMessageListGui> {
public:
    static constexpr size_t ConfirmCapacity = 20;

    // The list provides the project's settings and lookups; it owns this object and outlives it.
    SystemMessageListGui(const SystemMessageList& list, SystemMessageListQueue& queue);
    ~SystemMessageListGui();
    SystemMessageListGui(const SystemMessageListGui&) = delete;
    SystemMessageListGui& operator=(const SystemMessageListGui&) = delete;

    // Any thread: a kit command that runs Process on the GUI thread, unless the list is gone.
    static void PostProcess(std::weak_ptr<SystemMessageListGui> gui);

    // What the reporting threads asked for since the last time: the pop-up follows an emptied
    // queue, the fatal-error window opens, a pop-up opens for a queue that has records.
    void Process();

    void SetFont(int32_t fontId, int32_t size, uint32_t style);
    const SystemMessageFontKey& FontKey() const { return m_fontKey; }
    bool OpenWindow(CGUICompositeObject* parent);
    void OpenPopup();
    void Clear();
    void DropOwned(const void* owner);

    void AddToConfirmList(uint16_t id, const std::string& text, int32_t level, uint64_t serial);
    // A message of the start-up, which no band showed: the list keeps it whatever its id.
    void KeepInConfirmList(const std::string& text, int32_t level, bool startUp = false);
    // Once, after the first screen: one band names the oldest start-up message still waiting in
    // the confirmation list and how many wait. The band's record does not enter the list again.
    void AnnounceStartUpMessages(CGUICompositeObject* parent);
    bool GetConfirmEntry(size_t index, std::string& text, int32_t& level) const;
    void RemoveConfirmEntry(size_t index);
    size_t GetConfirmCount() const { return m_confirm.size(); }

    // --- for the windows ---
    SystemMessageListQueue& Queue() { return m_queue; }
    uint16_t PopupSeconds() const;
    FontResource_t LookUpFont(const SystemMessageFontKey& key) const;
    ImageResource_t LookUpImage(uint32_t resourceId) const;
    // A window's key showing the project's standard picture `standard`: the project's maker's
    // picture key, else a plain key with the image of that resource id.
    CGUIObject* MakePictureKey(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t standard,
                               std::function<void()> onRelease) const;
    // A window's key with a text in the font of `font`: the maker's text key, else a plain key.
    CGUIObject* MakeTextKey(CGUICompositeObject* parent, const CGUIRect& rect, const std::string& text,
                            const SystemMessageFontKey& font, std::function<void()> onRelease) const;
    void RunShutdown() const;
    SystemMessagePopup* GetPopup() const { return m_popup; }
    SystemMessageListWindow* GetListWindow() const { return m_listWindow; }
    SystemMessageFatalWindow* GetFatalWindow() const { return m_fatalWindow; }
    // The windows tell the owner when they go.
    void PopupClosed(SystemMessagePopup* popup);
    void ListWindowClosed(SystemMessageListWindow* window);
    void FatalWindowClosed(SystemMessageFatalWindow* window);

private:
    struct ConfirmEntry {
        std::string text;
        int32_t level = 0;
        bool startUp = false;
    };

    void ShowPopupFor(const SystemMessageRecord& record);

    const SystemMessageList& m_list;
    SystemMessageListQueue& m_queue;
    SystemMessageFontKey m_fontKey;
    std::vector<ConfirmEntry> m_confirm; // newest first
    uint64_t m_lastConfirmed = 0;        // serial of the last record offered to the confirmation list
    uint64_t m_announcement = 0;         // serial of the start-up messages' band (0: none yet)
    SystemMessagePopup* m_popup = nullptr;
    SystemMessageFatalWindow* m_fatalWindow = nullptr;
    SystemMessageListWindow* m_listWindow = nullptr;
};
