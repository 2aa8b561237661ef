/*
 * Ties the life of a screen's objects to the screen's tag subscriptions. Activate tells the
 * objects first and then starts the subscriptions; Deactivate announces the closing, stops the
 * subscriptions and then tells the objects; Close does this a last time if needed, detaches the
 * observers and deletes the children. Broadcasts and look-ups go through the directory in which
 * the objects are filed by type, and several look-ups let the open pop-up answer before the screen
 * itself.
 */
#include "objects/containers/SubscribedControl.h"

#include "objects/containers/SubScreenContainer.h"
#include "objects/core/ScreenObjectInterface.h"
#include "objects/core/ScreenServices.h"
#include "objects/style/ObjectCanvas.h"
#include "project/ScreenObjectTypes.h"
#include "utility/GuiCallQueue.h"

namespace {

constexpr uint16_t kValuePicture = ScreenObjectDirectory::kValuePictureKey;
constexpr uint16_t kInputPicture = 1010;
constexpr uint16_t kTrendGraph = 1007;
constexpr uint16_t kParameterList = 1014;
constexpr uint16_t kAnimatedPicture = 8;
constexpr uint16_t kAlarmList = 1009;

} // namespace

SubscribedControl::SubscribedControl(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                     uint16_t id, uint16_t kind, SubscriptionReadsAbs* reads)
    : CompositeScreenObjectBase(parent, rect), m_subscriptions(this, kind == kStandalone, reads),
      m_projectRoot(projectRoot), m_id(id), m_kind(kind)
{
    // While the owner is invisible, Subscriptions::Add defers each new pair, so objects read into
    // this screen hold their updates back until the end of deferral that follows activation.
    if (kind != kStandalone) {
        SetInvisible(true);
    }
}

// The derived part is gone here, so virtual calls inside Close reach this class's versions; a
// screen whose own NotifyClosing must run has to be closed before it is deleted.
SubscribedControl::~SubscribedControl()
{
    if (!m_closed) {
        Close();
    }
}

void SubscribedControl::SetEventScripts(uint16_t open, uint16_t close)
{
    SetOpenScript(open);
    SetCloseScript(close);
}

void SubscribedControl::ApplyHeader(const ScreenFileHeader& header)
{
    SetAuxWord(header.settingWordA);
    SetBackgroundColour(header.colour.ToArgb());
    SetEventScripts(header.openScript, header.closeScript);
    // These setters do nothing in this class; SubscribedComposite overrides them and keeps the
    // minutes as milliseconds, so 5 becomes 300000.
    SetScreenSaverScreen(header.screenSaverScreenId);
    SetScreenSaverTimeoutMinutes(header.screenSaverMinutes);
    SetTouchLockTimeoutMinutes(header.touchLockMinutes);
    m_settingWordD = header.settingWordD;
    SetHeaderFlag(header.screenFlag);
}

void SubscribedControl::SetTextList(std::size_t index, ItemTextList list)
{
    // Lists may come in any order: index 3 on an empty table makes four entries, and 0 to 2 stay
    // default-made until they are set.
    if (m_textLists.size() < index + 1) {
        m_textLists.resize(index + 1);
    }
    m_textLists[index] = std::move(list);
}

void SubscribedControl::SetLinkedScreens(const LinkedScreens& linked)
{
    m_previousPriority = linked.previousPriority.value_or(0);
    m_preloadList.clear();
    for (const PreloadItem& item : linked.items) {
        m_preloadList.push_back({item.screenId, item.kind, item.priority});
    }
}

void SubscribedControl::DeleteChildren()
{
    DeleteAllObjects();
    m_directory.Clear();
}

ScreenObjectInterface* SubscribedControl::FindPopupFirst(
    const std::function<ScreenObjectInterface*(const ScreenObjectDirectory&)>& find) const
{
    // The pop-up's directory is searched directly, not through its own FindPopupFirst, so the
    // search ends after two directories at most. The result may be null.
    const SubscribedControl* popup = ScreenServicesSlot::Get().GetCurrentPopup();
    if (popup != nullptr && popup != this) {
        if (ScreenObjectInterface* found = find(popup->m_directory)) {
            return found;
        }
    }
    return find(m_directory);
}

ScreenObjectInterface* SubscribedControl::FindValuePicture(uint32_t tagId, bool preferDirect) const
{
    return FindPopupFirst([&](const ScreenObjectDirectory& d) { return d.FindTagPicture(kValuePicture, tagId, preferDirect); });
}

ScreenObjectInterface* SubscribedControl::FindInputPicture(uint32_t tagId, bool preferDirect) const
{
    return FindPopupFirst([&](const ScreenObjectDirectory& d) { return d.FindTagPicture(kInputPicture, tagId, preferDirect); });
}

ScreenObjectInterface* SubscribedControl::FindTrendGraph(int32_t objectId) const
{
    return FindPopupFirst([&](const ScreenObjectDirectory& d) { return d.FindByObjectId(kTrendGraph, objectId); });
}

ScreenObjectInterface* SubscribedControl::FindParameterList(int32_t objectId) const
{
    return FindPopupFirst([&](const ScreenObjectDirectory& d) { return d.FindByObjectId(kParameterList, objectId); });
}

ScreenObjectInterface* SubscribedControl::FindAnimatedPicture(int32_t objectId) const
{
    return FindPopupFirst([&](const ScreenObjectDirectory& d) { return d.FindByObjectId(kAnimatedPicture, objectId); });
}

ScreenObjectInterface* SubscribedControl::GetAlarmList() const
{
    return FindPopupFirst([](const ScreenObjectDirectory& d) {
        const auto& lists = d.ObjectsOf(kAlarmList);
        return lists.empty() ? nullptr : lists.front();
    });
}

ScreenObjectInterface* SubscribedControl::FindHelpScreen(uint16_t kind) const
{
    // Asks only this screen's directory, even while a pop-up is open, unlike the look-ups above.
    return m_directory.FindFirst(ScreenObjectType::HelpScreen,
                                 [kind](ScreenObjectInterface& o) { return o.GetHelpKind() == kind; });
}

void SubscribedControl::CollectSubScreens(std::vector<ScreenObjectInterface*>& objects) const
{
    m_directory.Collect(ScreenObjectType::SubScreen, objects);
}

void SubscribedControl::CollectBitStatePictures(std::vector<ScreenObjectInterface*>& objects) const
{
    m_directory.Collect(ScreenObjectType::BitStatePicture, objects);
}

namespace {

std::vector<SubScreenContainer*> SubScreensOf(const SubscribedControl& screen)
{
    std::vector<ScreenObjectInterface*> objects;
    screen.CollectSubScreens(objects);
    std::vector<SubScreenContainer*> containers;
    for (ScreenObjectInterface* object : objects) {
        // An entry whose kit object is null or of another class is skipped. Callers loop over this
        // copy, not over the directory.
        if (auto* container = dynamic_cast<SubScreenContainer*>(object->GetKitObject())) {
            containers.push_back(container);
        }
    }
    return containers;
}

} // namespace

void SubscribedControl::UpdateSubScreenScrollBars()
{
    for (SubScreenContainer* container : SubScreensOf(*this)) {
        container->UpdateScrollBars();
        container->UpdateLayout();
    }
}

void SubscribedControl::SaveSubScreenStates()
{
    for (SubScreenContainer* container : SubScreensOf(*this)) {
        container->SaveState();
    }
}

void SubscribedControl::NotifyUncovered()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.OnScreenUncovered(); });
}

void SubscribedControl::NotifyLanguageChanged()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.OnLanguageChanged(); });
}

void SubscribedControl::NotifyScreenChanged()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.OnScreenChanged(); });
}

void SubscribedControl::BeginDeferralAll()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.BeginDeferral(); });
}

void SubscribedControl::EndDeferralAll()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.EndDeferral(); });
}

void SubscribedControl::NotifyConversionChanged()
{
    m_directory.ForEach([](ScreenObjectInterface& o) { o.RunHelperIfVisible(0, 0); });
}

void SubscribedControl::RemoveFromBlinking(const std::vector<CGUIObject*>& children)
{
    BlinkSetAbs& blink = ScreenServicesSlot::Get().GetBlinkSet();
    // Works depth first: what is nested in a composite leaves the blink set before the composite
    // itself. Removal is asked for each child, blinking or not.
    for (CGUIObject* child : children) {
        if (child->IsCompositeObject()) {
            RemoveFromBlinking(static_cast<CGUICompositeObject*>(child)->GetChildren());
        }
        blink.Remove(child);
    }
}

void SubscribedControl::StopBlinking(bool clearAll)
{
    // Clear empties the shared set, other screens' objects included; the other branch touches only
    // this screen's tree.
    if (clearAll) {
        ScreenServicesSlot::Get().GetBlinkSet().Clear();
    } else {
        RemoveFromBlinking(GetChildren());
    }
}

void SubscribedControl::Show()
{
    Activate();
    ShowSubScreens();
    Invalidate();
}

void SubscribedControl::ShowSubScreens()
{
    for (SubScreenContainer* container : SubScreensOf(*this)) {
        container->EnterRegistry();
        container->FocusCurrentPage();
    }
}

int SubscribedControl::Activate()
{
    if (!m_subscriptions.MayActivate()) {
        return 0;
    }
    if (m_subscriptions.IsActive()) {
        return 1; // shown already: its objects were told
    }
    // Tags an object binds during these calls are recorded without a use, because the
    // subscriptions are not active yet; the Activate call at the end takes the uses for all
    // process pairs together.
    OnActivating();
    m_directory.ForEach([](ScreenObjectInterface& o) {
        o.OnScreenActivating();
        o.NotifyItemsA();
    });
    return m_subscriptions.Activate();
}

int SubscribedControl::Deactivate()
{
    // Pressed objects are released even when the screen is not active and 0 is returned.
    ScreenServicesSlot::Get().ReleasePressedObjects(this);
    if (!m_subscriptions.MayActivate() || !m_subscriptions.IsActive()) {
        return 0;
    }
    // Closing is announced while the tag uses are still held; OnScreenDeactivated follows once
    // they are released.
    NotifyClosing();
    const int result = m_subscriptions.Deactivate();
    m_directory.ForEach([](ScreenObjectInterface& o) {
        o.OnScreenDeactivated();
        o.NotifyItemsB();
    });
    return result;
}

void SubscribedControl::NotifyClosing()
{
    // Sent once per activation: after an early call Deactivate does not repeat it. OnActivating
    // clears the flag, so an override of OnActivating has to call this class's version or the next
    // closing goes unannounced.
    if (m_closingNotified) {
        return;
    }
    m_directory.ForEach([](ScreenObjectInterface& o) { o.NotifyItemsC(); });
    m_closingNotified = true;
}

void SubscribedControl::Close()
{
    if (m_closed) {
        return;
    }
    // Set before the work, so a nested call returns at once.
    m_closed = true;
    if (m_subscriptions.IsActive()) {
        Deactivate();
    }
    // Calls still queued, such as the end of deferral posted by an activation, run while the
    // objects they use exist. The edited object and the blink entries are released before the
    // children go for the same reason.
    DetachAllObservers();
    GuiCallQueue::Instance().RunAll();
    ReleaseEditedObject();
    StopBlinking(false);
    // The directory goes with the children: a closed screen answers no look-up with a deleted
    // object.
    DeleteChildren();
}

void SubscribedControl::ReleaseEditedObject()
{
    if (m_editedObject != nullptr) {
        m_editedObject->ClearSelected();
    }
}

void SubscribedControl::BringChildToFront(CGUIObject* child)
{
    BringObjectToFront(child);
    if (child != nullptr) {
        child->Invalidate();
    }
}

bool SubscribedControl::DrawBackground(ObjectCanvas& canvas)
{
    // A colour up to 0xFFFFFF has alpha 0 and is not painted: 0x00FF0000 stops here, 0x80FF0000
    // goes on to FullScreenCheck. False tells the caller that nothing was filled.
    if (m_backgroundColour <= 0xFFFFFFu || !ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    const CGUIRect r = GetAbsRect();
    canvas.FillRect(r.GetX1(), r.GetY1(), r.GetX2(), r.GetY2(), m_backgroundColour);
    return true;
}

bool SubscribedControl::DoDraw()
{
    KitCanvas canvas;
    return DrawBackground(canvas);
}
