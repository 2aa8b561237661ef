#pragma once
// The root of every screen, pop-up screen, keyboard screen and print page: a kit composite whose
// children are the screen's objects. It is the tag binder of those objects (their tags are
// subscribed while the screen is shown), files them by type in its directory for the look-ups of
// the special functions, and passes the screen's events on to them. GUI thread only.

#include "objects/containers/ScreenObjectDirectory.h"
#include "objects/containers/Subscriptions.h"
#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/core/TagBinderAbs.h"
#include "project/ItemTextList.h"
#include "project/ScreenObjectFactoryAbs.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ProjectRoot;

// An entry of the screen's prefetch list.
struct PreloadEntry {
    uint16_t screenId = 0;
    uint8_t a = 0;
    uint8_t b = 0;
};

class SubscribedControl : public CompositeScreenObjectBase, public TagBinderAbs, public ScreenContainerAbs {
public:
    static constexpr uint16_t kStandalone = 1;
    static constexpr uint16_t kKeyboard = 6;
    static constexpr uint16_t kScrollable = 34;
    static constexpr uint16_t kModalPopup = 35;

    // Every kind but 1 starts invisible: the screen manager shows it. `reads` (borrowed, may be
    // null) is where a stand-alone screen reads its tags.
    SubscribedControl(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect, uint16_t id,
                      uint16_t kind, SubscriptionReadsAbs* reads = nullptr);
    ~SubscribedControl() override;

    // --- primary interface ---
    bool GetHeaderFlag() const override { return m_headerFlag; }
    uint16_t GetTypeId() const override { return 0; }
    int32_t GetObjectId() const override { return -1; }

    // --- properties ---
    ProjectRoot* GetProjectRoot() const { return m_projectRoot; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) override { m_name = std::move(name); }
    uint32_t GetBackgroundColour() const { return m_backgroundColour; }
    void SetBackgroundColour(uint32_t colour) { m_backgroundColour = colour; }
    bool HasTranslucentBackground() const { return (m_backgroundColour >> 24) != 0xFF; }
    ScreenObjectInterface* GetEditedObject() const { return m_editedObject; }
    void SetEditedObject(ScreenObjectInterface* object) { m_editedObject = object; }
    virtual bool IsKeyboard() const { return false; }
    virtual bool IsModal() const { return false; }
    bool IsStandalone() const { return m_kind == kStandalone; }
    virtual bool IsDraggable() const { return false; }
    uint16_t GetAuxWord() const { return m_auxWord; }
    void SetAuxWord(uint16_t value) { m_auxWord = value; }
    uint16_t GetOpenScript() const { return m_openScript; }
    void SetOpenScript(uint16_t script) { m_openScript = script; }
    uint16_t GetCloseScript() const { return m_closeScript; }
    void SetCloseScript(uint16_t script) { m_closeScript = script; }
    void SetEventScripts(uint16_t open, uint16_t close);
    uint16_t GetKind() const { return m_kind; }
    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    uint16_t GetHelpScreenId() const { return m_helpScreenId; }
    void SetHelpScreenId(uint16_t id) { m_helpScreenId = id; }
    uint8_t GetPopupFlag() const { return m_popupFlag; }
    void SetPopupFlag(uint8_t flag) { m_popupFlag = flag; }
    bool HasPrefetchFlag() const { return m_prefetchFlag != 0; }
    uint8_t GetPrefetchFlag() const { return m_prefetchFlag; }
    void SetPrefetchFlag(uint8_t flag) { m_prefetchFlag = flag; }
    void SetHeaderFlag(bool flag) { m_headerFlag = flag; }
    const std::vector<PreloadEntry>& GetPrefetchList() const { return m_preloadList; }
    PreloadEntry& GetPrefetchEntry(std::size_t index) { return m_preloadList.at(index); }
    void ResizePrefetchList(std::size_t count) { m_preloadList.resize(count); }
    // --- as a pop-up: the screen manager's pop-up stack calls these in its fixed order; a
    // dialog or keyboard screen overrides what it needs, a main screen keeps the defaults ---
    virtual bool IsDialog() const { return false; }
    // Kept when closed (shown again at the next opening) instead of deleted.
    virtual bool IsPersistent() const { return false; }
    // A keyboard that leaves the pop-ups below it active while it is open.
    virtual bool KeepsPopupsBelowActive() const { return false; }
    // A keyboard that is closed (its entry dropped) when another pop-up opens over it.
    virtual bool ClosesWhenPopupOpens() const { return false; }
    virtual void PrepareShow() {}
    virtual void Refresh() {}
    virtual void NotifyCovered() {}
    virtual void Reactivate() {}
    virtual void OnPopupClosedAbove() {}
    virtual void ReleaseFocus() {}
    // Called after a keyboard not read by the system reader is shown.
    virtual void AfterOpen() {}
    // False keeps the keyboard open (an entry that is not accepted yet).
    virtual bool CanClose(bool /*wait*/) { return true; }
    virtual void CommitEntry() {}
    virtual void DiscardEntry() {}

    virtual uint32_t GetScreenSaverTimeout() const { return 0; }
    virtual uint16_t GetScreenSaverScreen() const { return 0; }
    virtual uint32_t GetTouchLockTimeout() const { return 0; }
    virtual void SetScreenSaverTimeoutMinutes(uint32_t) {}
    virtual void SetScreenSaverScreen(uint16_t) {}
    virtual void SetTouchLockTimeoutMinutes(uint32_t) {}

    // --- what the screen file reader sets ---
    void DeleteAllChildren() override { DeleteChildren(); }
    void ApplyHeader(const ScreenFileHeader& header) override;
    // The table grows to index + 1 entries; entry index takes the list.
    void SetTextList(std::size_t index, ItemTextList list) override;
    // Throws std::out_of_range for an index the screen file did not fill.
    const ItemTextList& GetTextList(std::size_t index) const { return m_textLists.at(index); }
    std::size_t TextListCount() const { return m_textLists.size(); }
    void SetLinkedScreens(const LinkedScreens& linked) override;
    // The priority with which the screen shown before this one is preloaded; 0: not preloaded.
    uint8_t GetPreviousPriority() const { return m_previousPriority; }
    bool PreloadsPrevious() const { return m_previousPriority != 0; }
    uint16_t GetSettingWordD() const { return m_settingWordD; }
    // The screen is one shown inside a container (its header's kind 1): a trend graph on it starts
    // without auto-scroll and without an end margin.
    bool GetContainerFlag() const { return m_kind == kStandalone; }

    // --- objects and look-ups ---
    void RegisterObject(uint16_t typeId, ScreenObjectInterface* object) { m_directory.Register(typeId, object); }
    const ScreenObjectDirectory& GetDirectory() const { return m_directory; }
    void DeleteChildren();
    // Asks the open pop-up first (unless it is this screen); its non-null answer wins.
    ScreenObjectInterface* FindPopupFirst(
        const std::function<ScreenObjectInterface*(const ScreenObjectDirectory&)>& find) const;
    ScreenObjectInterface* FindValuePicture(uint32_t tagId, bool preferDirect) const;
    ScreenObjectInterface* FindInputPicture(uint32_t tagId, bool preferDirect) const;
    ScreenObjectInterface* FindTrendGraph(int32_t objectId) const;
    ScreenObjectInterface* FindParameterList(int32_t objectId) const;
    ScreenObjectInterface* FindAnimatedPicture(int32_t objectId) const;
    ScreenObjectInterface* GetAlarmList() const;
    ScreenObjectInterface* FindListBox(int32_t objectId) const { return m_directory.FindByObjectId(1022, objectId); }
    ScreenObjectInterface* FindWebcam(int32_t objectId) const { return m_directory.FindByObjectId(1015, objectId); }
    ScreenObjectInterface* FindSubScreen(int32_t objectId) const { return m_directory.FindByObjectId(1020, objectId); }
    ScreenObjectInterface* FindHtmlViewer(uint32_t id) const { return m_directory.FindHtmlViewer(id); }
    ScreenObjectInterface* FindVideoPlayer(int32_t objectId) const { return m_directory.FindVideoPlayer(objectId); }
    // The first help screen object of that kind (not an object id: 4 is the video kind).
    ScreenObjectInterface* FindHelpScreen(uint16_t kind) const;
    bool HasHtmlViewer() const { return m_directory.HasKey(1023); }
    bool HasHelpScreen() const { return m_directory.HasKey(1013); }
    void CollectButtonTargets(std::vector<uint32_t>& targets) const { m_directory.CollectButtonTargets(targets); }
    void UpdateNavigationStates(uint16_t currentScreenId) const { m_directory.UpdateNavigationStates(currentScreenId); }
    // The screen's sub-screen containers and bit-state pictures, appended in registration order.
    void CollectSubScreens(std::vector<ScreenObjectInterface*>& objects) const;
    void CollectBitStatePictures(std::vector<ScreenObjectInterface*>& objects) const;
    // Before the screen is shown: each sub-screen container sets its scroll bars again and the
    // view lays them out.
    void UpdateSubScreenScrollBars();
    // Each sub-screen container keeps the page it shows (before the screen is read anew).
    void SaveSubScreenStates();

    // --- broadcasts ---
    void NotifyUncovered();
    void NotifyLanguageChanged();
    void NotifyScreenChanged();
    void BeginDeferralAll();
    void EndDeferralAll();
    void NotifyConversionChanged();
    void StopBlinking(bool clearAll);

    // --- showing and hiding ---
    // Activates the screen; its sub-screen containers enter the registry again and focus their
    // current pages.
    void Show();
    void ShowSubScreens();
    int Activate();
    int Deactivate();
    void ReadTagsNow() { m_subscriptions.ReadAllNow(); }
    virtual void OnActivating() { m_closingNotified = false; }
    virtual void NotifyClosing();
    void Close();
    bool IsClosed() const { return m_closed; }
    void ReleaseEditedObject();
    void BringChildToFront(CGUIObject* child);

    // --- tag binding ---
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override { m_subscriptions.Add(tag, observer); }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override { m_subscriptions.Remove(tag, observer); }
    std::shared_ptr<ActivateRestrictedDataModelAccess> RestrictDataAccess()
    {
        return m_subscriptions.CreateRestrictedAccess();
    }
    void ReattachObservers() { m_subscriptions.Reattach(); }
    void DetachObservers() { m_subscriptions.Detach(); }
    void DetachAllObservers() { m_subscriptions.DetachAll(); }
    KTN::Controls::Subscriptions& GetSubscriptions() { return m_subscriptions; }

    // --- kit ---
    bool DoDraw() override;
    // The background fill; false when transparent.
    bool DrawBackground(ObjectCanvas& canvas);

protected:
    bool m_closingNotified = false;

private:
    void RemoveFromBlinking(const std::vector<CGUIObject*>& children);

    bool m_closed = false;
    KTN::Controls::Subscriptions m_subscriptions;
    ProjectRoot* m_projectRoot;
    std::string m_name;
    uint32_t m_backgroundColour = 0;
    uint16_t m_id;
    uint16_t m_helpScreenId = 0xFFFF;
    uint16_t m_auxWord = 0;
    uint16_t m_openScript = 0xFFFF;
    uint16_t m_closeScript = 0xFFFF;
    uint16_t m_kind;
    bool m_headerFlag = false;
    ScreenObjectInterface* m_editedObject = nullptr;
    std::vector<PreloadEntry> m_preloadList;
    uint8_t m_prefetchFlag = 0;
    uint8_t m_popupFlag = 0;
    uint8_t m_previousPriority = 0;
    uint16_t m_settingWordD = 0;
    std::vector<ItemTextList> m_textLists;
    ScreenObjectDirectory m_directory{this};
};

// The ordinary screen, with its screen-saver and touch-lock settings.
class SubscribedComposite : public SubscribedControl {
public:
    using SubscribedControl::SubscribedControl;

    uint32_t GetScreenSaverTimeout() const override { return m_screenSaverTimeout; }
    uint16_t GetScreenSaverScreen() const override { return m_screenSaverScreen; }
    uint32_t GetTouchLockTimeout() const override { return m_touchLockTimeout; }
    void SetScreenSaverTimeoutMinutes(uint32_t minutes) override { m_screenSaverTimeout = minutes * 60000u; }
    void SetScreenSaverScreen(uint16_t screen) override { m_screenSaverScreen = screen; }
    void SetTouchLockTimeoutMinutes(uint32_t minutes) override { m_touchLockTimeout = minutes * 60000u; }

private:
    uint32_t m_screenSaverTimeout = 0;
    uint16_t m_screenSaverScreen = 0;
    uint32_t m_touchLockTimeout = 0;
};
