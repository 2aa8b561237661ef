/*
 * Scrolls a row or column of page composites through a view and keeps the current page, the
 * navigation buttons and two scroll tags in step with it. Pages are added while the screen is
 * read; Start then binds the tags and makes the first layout. After that drags, flicks, page
 * functions and tag writes move the view, and OnScrollEnd works the current page out from its
 * position. m_visible holds indexes into m_pages and m_current is an index into m_visible, so both
 * depend on the latest layout. Postponed work goes through the request queue, two one-shot timers
 * and flags that DoDraw consumes.
 */
#include "objects/containers/SubScreenContainer.h"

#include "objects/scroll/FlickGesture.h"
#include "objects/containers/BackgroundComposite.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/core/ScreenServices.h"
#include "objects/containers/SubScreenScrollBar.h"
#include "gui/GuiRequestHandlers.h"
#include "platform/kit/CGUITimer.h"
#include "platform/kit/FixedPoint.h"
#include "project/RecordParts.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// One pixel in 16.16, the unit of the positions and sizes in this code; the tags and saved offsets
// hold whole pixels instead.
constexpr int32_t kSubScreenOne = 0x10000;
constexpr int32_t kSubScreenLowInertia = 5 * kSubScreenOne;
constexpr int32_t kSubScreenLowSpeed = 3 * kSubScreenOne;
constexpr int32_t kSubScreenStallSteps = 3;
constexpr uint8_t kSubScreenBarAlpha = 166;

} // namespace

// Runs its work once, the given time after it is armed; arming again restarts the time.
class SubScreenContainer::OneShot final : public CTimerCallback {
public:
    OneShot(uint32_t delayMs, std::function<void()> work) : m_delayMs(delayMs), m_work(std::move(work)) {}
    // The timer holds a plain pointer to this object, so it must be taken out before the object
    // goes.
    ~OneShot() override { Stop(); }
    void Arm()
    {
        CGUITimer::GetInstance().RemoveCallback(this);
        CGUITimer::GetInstance().AddCallback(m_delayMs, this);
    }
    void Stop() { CGUITimer::GetInstance().RemoveCallback(this); }
    bool IsArmed() const { return CGUITimer::GetInstance().IsRegistered(this); }
    void DoCallback() override
    {
        // Stopped before the work runs, so the work may arm the same timer again without losing
        // it.
        Stop();
        m_work();
    }

private:
    uint32_t m_delayMs;
    std::function<void()> m_work;
};

// What the GUI request queue calls on the container: the scroll end and the page shown again.
class SubScreenContainer::RequestTarget final : public GuiRequestTarget {
public:
    explicit RequestTarget(SubScreenContainer& container) : m_container(container) {}
    void SubScreenScrollEnd() override { m_container.OnScrollEndRequest(); }
    void ShowPage(bool keep) override { m_container.ShowPage(keep); }
    // These three requests have no meaning for a container and do nothing.
    void RefreshTable(bool, int32_t) override {}
    void ShowNativeControls(int32_t) override {}
    void OpenVideo() override {}
    // The object word of the container's requests.
    void* Word() { return static_cast<GuiRequestTarget*>(this); }

private:
    SubScreenContainer& m_container;
};

// Reads up to byte 15, so kSize must be at least 16.
SubScreenRecordValues SubScreenRecordValues::Decode(const uint8_t (&bytes)[kSize])
{
    SubScreenRecordValues values;
    values.colour = LoadU32(bytes);
    values.flags = LoadU16(bytes + 4);
    values.childCount = LoadU16(bytes + 6);
    values.rangeTag = static_cast<int32_t>(LoadU32(bytes + 8));
    values.positionTag = static_cast<int32_t>(LoadU32(bytes + 12));
    return values;
}

void SubScreenContainer::GestureReceiver::Activate(CGUIObject*)
{
    // The container is focussable just while its gestures are active: Deactivate takes this back.
    m_container.SetFocussable(true);
    m_container.RequestFocus();
}

void SubScreenContainer::GestureReceiver::Deactivate() { m_container.SetFocussable(false); }

CGUIObject* SubScreenContainer::GestureReceiver::GetTarget() const { return &m_container; }

SubScreenContainer::SubScreenContainer(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                       const ObjectHeader& header, const SubScreenRecordValues& record,
                                       SubScreenRegistry* registry, SubScreenRegistry::ReadScreen screen)
    : CGUITouchScrollView(parent, header.Rect()), m_common(this, tagBinder), m_registry(registry),
      m_screen(screen), m_id(header.objectId), m_colour(record.colour), m_scrollMode(record.ScrollMode()),
      m_buttonMode(record.ButtonMode()), m_vertical(record.Vertical()), m_showScrollBar(record.ShowScrollBar()),
      m_snap(record.Snap()), m_animated(record.Animated()), m_keepPage(record.KeepPage()),
      m_rangeTagId(record.rangeTag), m_positionTagId(record.positionTag),
      m_scrollEnd(std::make_unique<OneShot>(kScrollEndMs,
                                            [this] {
                                                OnScrollEnd();
                                                WriteScrollTags();
                                            })),
      m_snapLater(std::make_unique<OneShot>(kSnapAfterPositionMs, [this] { SnapToClosestPage(); })),
      m_requestTarget(std::make_unique<RequestTarget>(*this)), m_gestures(*this)
{
    // Mode 0 gets no kinetic scrolling. Mode 1 follows the finger through DoDrag. Mode 2 refuses
    // drags and turns pages by flick in OnFlick.
    if (m_scrollMode == 1 || m_scrollMode == 2) {
        SetKineticScrolling(!m_vertical, m_vertical);
        if (m_scrollMode == 1) {
            BounceBackFactor = kBounceBack;
        }
    }
    ReplaceScrollBars();
    SetHorizontalScrollBarPolicy(SCROLLBAR_NEVER);
    SetVerticalScrollBarPolicy(SCROLLBAR_NEVER);
    ScrollToDirectChildrenOnly = true;
    TargetDirection = TARGET_NONE;
    TargetPosition = 0;
    m_common.SetReaction([this](DataModel::DataAbs* changed) { OnTagChanged(changed); });
    m_common.SetScreenHooks([this] { OnScreenActivating(); }, [this] { OnScreenDeactivated(); });
    m_common.SetLanguageHook([this] { OnLanguageChanged(); });
    TouchGestureRegistry::Instance().Add(&m_gestures);
    // Without a registry the container still runs: requests are carried out directly and each
    // activation begins at the first page.
    if (m_registry != nullptr) {
        // A main screen may be read ahead while another is shown: its containers join the shown
        // ones only when it is shown.
        if (!m_screen) {
            m_registered = m_registry->Register(m_id, *this);
        }
        // Buttons read before the container wait for it under its id.
        m_registry->AddContainer(m_id, *this, m_screen, m_registered);
    }
    // No page is shown yet, so the buttons start as on the first page. Setting m_atFirstPage as
    // well lets a later move to the last page show these two kinds again.
    ApplyButtonState(kFirstButtons, true);
    ApplyButtonState(kPreviousButtons, true);
    m_atFirstPage = true;
}

SubScreenContainer::~SubScreenContainer()
{
    // Comes first, so that a tag change or screen event can no longer start work on an object that
    // is being taken apart.
    m_common.Detach();
    // The work of both timers captures this container, so they go before the rest is released.
    m_scrollEnd.reset();
    m_snapLater.reset();
    TouchGestureRegistry::Instance().Remove(&m_gestures);
    // A button or special function may look the container up until the next screen change.
    if (m_registry != nullptr) {
        m_registry->Unregister(m_id, *this);
        m_registry->ForgetContainer(*this);
    }
    // Both kinds of request name the container: one that ran after it went would reach freed
    // memory.
    if (GuiRequestQueue* queue = Requests()) {
        // Cancelling goes by value: PostRequest is given 0 for a scroll end, but 0 or 1 for a page
        // request, hence three calls.
        queue->Cancel(GuiRequest::SubScreenScrollEnd, m_requestTarget->Word(), 0);
        queue->Cancel(GuiRequest::SubScreenShowPage, m_requestTarget->Word(), 0);
        queue->Cancel(GuiRequest::SubScreenShowPage, m_requestTarget->Word(), 1);
    }
    m_common.UnbindTag(m_rangeTag);
    m_common.UnbindTag(m_positionTag);
}

void SubScreenContainer::ReplaceScrollBars()
{
    for (CGUIScrollBar::Orientation orientation : {CGUIScrollBar::HORIZONTAL, CGUIScrollBar::VERTICAL}) {
        auto* bar = new SubScreenScrollBar(*this, orientation);
        // In mode 2 the bars only indicate the position, so they are disabled and drawn with their
        // own alpha.
        if (m_scrollMode == 2) {
            bar->SetDisabled(true);
            bar->SetAlpha(kSubScreenBarAlpha);
        }
        // The old bar is fetched before the view gets the new one and deleted afterwards, so the
        // view does not point to a deleted bar.
        CGUIScrollBar* old = orientation == CGUIScrollBar::HORIZONTAL ? GetHorizontalScrollBar() : GetVerticalScrollBar();
        if (orientation == CGUIScrollBar::HORIZONTAL) {
            SetHorizontalScrollBar(bar);
        } else {
            SetVerticalScrollBar(bar);
        }
        delete old;
    }
}

void SubScreenContainer::AddPage(BackgroundComposite& page)
{
    // The lists grow together, as m_hidden[i] describes m_pages[i]. A new page counts as visible
    // until Start evaluates its conditions; the third page added gets index 2.
    page.MakePageOf(*this);
    m_pages.push_back(&page);
    m_hidden.push_back(false);
    m_visible.push_back(static_cast<uint16_t>(m_pages.size() - 1));
}

void SubScreenContainer::Start()
{
    // Both scroll tags are bound only together.
    TagValue* range = m_common.BindTagById(m_rangeTagId);
    TagValue* position = m_common.BindTagById(m_positionTagId);
    if (range != nullptr && position != nullptr) {
        m_rangeTag = range;
        m_positionTag = position;
    } else {
        // If just one of the tags could be bound it is released again, as WriteScrollTags needs
        // the pair.
        m_common.UnbindTag(range);
        m_common.UnbindTag(position);
    }
    // The order matters: LayoutPages reads the hidden flags and fills m_visible, which ShowVisible
    // then indexes.
    UpdateHiddenPages();
    LayoutPages();
    ShowVisible(0);
}

BackgroundComposite* SubScreenContainer::CurrentPageObject() const
{
    // Null when no page is visible or when m_current lies beyond a list that has become shorter.
    return m_current < m_visible.size() ? m_pages[m_visible[m_current]] : nullptr;
}

bool SubScreenContainer::UpdateHiddenPages()
{
    bool changed = false;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const bool hidden = m_pages[i]->Common().IsHiddenByConditions();
        // The comparison must precede the assignment below. The loop does not stop at the first
        // difference, because each flag has to be stored. m_visible keeps its old content until
        // LayoutPages runs.
        changed = changed || hidden != m_hidden[i];
        m_hidden[i] = hidden;
    }
    return changed;
}

void SubScreenContainer::EvaluatePageVisibility(bool all)
{
    // The update stands first so that the flags are refreshed even when all forces the request.
    // The value 1 stands for keeping the scroll offset within the page.
    if (UpdateHiddenPages() || all) {
        PostRequest(GuiRequest::SubScreenShowPage, all ? 1 : 0);
    }
}

void SubScreenContainer::ShowPage(bool keep)
{
    UpdateHiddenPages();
    // The page shown stays shown when it is still visible.
    const BackgroundComposite* shown = CurrentPageObject();
    // Measured before the new layout moves the page. If it starts at 400 with the view at 430, the
    // offset is 30; when a hidden page of 200 before it drops out, it starts at 200 and the view
    // goes to 230. In mode 0 the offset survives only with keep.
    const int32_t offset = shown != nullptr && (keep || m_scrollMode != 0) ? ScrollPosition() - PageStart(*shown) : 0;
    LayoutPages();
    if (m_visible.empty()) {
        // With nothing to show this resets m_current to 0 and still writes the tags.
        ShowVisible(0);
        return;
    }
    const auto found = std::find_if(m_visible.begin(), m_visible.end(),
                                    [&](uint16_t index) { return m_pages[index] == shown; });
    if (found == m_visible.end()) {
        // The page shown has become hidden, so the one now at its position takes over, or the
        // last: with m_current 2 and two pages left, index 1 is shown.
        ShowVisible(std::min<std::size_t>(m_current, m_visible.size() - 1));
        return;
    }
    ShowVisible(static_cast<std::size_t>(found - m_visible.begin()));
    if (offset != 0) {
        ScrollWithin(PageStart(*shown) + offset);
        WriteScrollTags();
    }
}

void SubScreenContainer::ScrollWithin(int32_t position)
{
    const int32_t maximum = m_vertical ? GetMaxScrollY() : GetMaxScrollX();
    // The inner maximum guards std::clamp, whose upper bound must not be below the lower one.
    const int32_t within = std::clamp(position, 0, std::max(0, maximum));
    ScrollTo(m_vertical ? 0 : within, m_vertical ? within : 0);
}

GuiRequestQueue* SubScreenContainer::Requests() const
{
    return m_registry != nullptr ? m_registry->GetRequestQueue() : nullptr;
}

void SubScreenContainer::PostRequest(int32_t kind, int32_t value)
{
    GuiRequestQueue* queue = Requests();
    // Without a queue the work is finished before this method returns, so callers must not rely on
    // it happening later.
    if (queue == nullptr) {
        if (kind == GuiRequest::SubScreenScrollEnd) {
            OnScrollEndRequest();
        } else {
            ShowPage(value != 0);
        }
        return;
    }
    // The scroll end of a container is wanted once however often it is asked for; the flag says so.
    queue->Post(kind, kind == GuiRequest::SubScreenScrollEnd ? 1 : 0, static_cast<GuiRequestTarget&>(*m_requestTarget), value);
}

void SubScreenContainer::OnScrollEndRequest()
{
    OnScrollEnd();
    // Set by a language change. The page is not restored here but in the next DoDraw, which clears
    // both flags.
    if (m_restoreArmed) {
        m_restorePending = true;
        Invalidate();
    }
}

void SubScreenContainer::EnterRegistry()
{
    // Also brings in a container that was read ahead, which the constructor had left out.
    if (m_registry != nullptr) {
        m_registered = m_registry->Register(m_id, *this);
    }
}

void SubScreenContainer::FocusCurrentPage()
{
    if (m_visible.empty()) {
        return;
    }
    // The index may be beyond the list when pages were hidden since it was set.
    m_current = std::min<uint32_t>(m_current, static_cast<uint32_t>(m_visible.size() - 1));
    m_pages[m_visible[m_current]]->RequestFocus();
}

void SubScreenContainer::OnScreenActivating()
{
    // With a queue, the page request posted next waits while RestorePage works at once on the
    // latest layout. Its value of 1 then makes the later ShowPage keep the offset restored here.
    EnterRegistry();
    EvaluatePageVisibility(true);
    RestorePage();
    WriteScrollTags();
    PostRequest(GuiRequest::SubScreenScrollEnd, 0);
}

void SubScreenContainer::OnLanguageChanged()
{
    m_restoreArmed = true;
    // Joins the request of the activation that came with the reading anew, when it still waits.
    PostRequest(GuiRequest::SubScreenScrollEnd, 0);
}

void SubScreenContainer::LayoutPages()
{
    m_visible.clear();
    m_extent = 0;
    const BackgroundComposite* first = nullptr;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        BackgroundComposite& page = *m_pages[i];
        if (m_hidden[i]) {
            // A hidden page takes no room: it is parked at the origin, adds nothing to the extent
            // and gets no entry in m_visible.
            page.SetXPos(0);
            page.SetYPos(0);
            continue;
        }
        m_visible.push_back(static_cast<uint16_t>(i));
        // The page is what takes the focus, not the objects on it.
        page.SetFocussable(true);
        for (CGUIObject* child : page.GetChildren()) {
            child->SetFocussable(false);
        }
        page.SetXPos(m_vertical ? 0 : m_extent);
        page.SetYPos(m_vertical ? m_extent : 0);
        // The extent so far is the start of the next visible page. Sizes of 300, hidden and 200
        // give starts of 0 and 300, an extent of 500 and m_visible {0, 2}.
        m_extent = Fixed16::Add(m_extent, PageSize(page));
        if (first == nullptr) {
            first = &page;
        } else if (page.GetWidth() != first->GetWidth()) {
            m_uniform = false;
        }
    }
    // Without a visible page a transparent container lets touches through.
    if (m_visible.empty()) {
        if (m_colour <= 0xFFFFFFu) {
            NotHitTestable = 1;
        }
    } else {
        NotHitTestable = 0;
    }
    // The filler is placed at the end of the pages, so the extent must be complete by now.
    AddFiller();
    // Forgets the last handled position, so that the next OnScrollEnd finds the current page anew
    // even if the view has not moved.
    m_lastHandledValue = -1;
    ApplyScrollSettings();
    UpdateLayout();
    Invalidate();
}

void SubScreenContainer::AddFiller()
{
    if (m_filler != nullptr) {
        delete m_filler;
        m_filler = nullptr;
    }
    if (!m_snap || !m_uniform || m_visible.empty()) {
        return;
    }
    // The last page can be scrolled to the view's start: the rest of the view stays empty.
    const int32_t pageSize = PageSize(*m_pages[m_visible.back()]);
    if (pageSize > ViewSize()) {
        return;
    }
    // With a view of 480 and a last page of 300 the filler measures 180, which makes the start of
    // the last page the farthest scroll position. A page as long as the view leaves 0 and needs no
    // filler.
    const int32_t along = ViewSize() - pageSize;
    const int32_t across = m_vertical ? Width : Height;
    if (along == 0 || across == 0) {
        return;
    }
    m_filler = new CGUICompositeObject(nullptr, m_vertical ? 0 : m_extent, m_vertical ? m_extent : 0,
                                       m_vertical ? across : along, m_vertical ? along : across);
    // The filler only takes up room: it must not receive touches or the focus.
    m_filler->Disabled = true;
    m_filler->NotHitTestable = 1;
    m_filler->SetFocussable(false);
    GetContainer()->AddObject(m_filler);
}

void SubScreenContainer::UpdateScrollBars()
{
    SetVerticalScrollBarPolicy(m_showScrollBar && m_vertical ? SCROLLBAR_WHEN_NEEDED : SCROLLBAR_NEVER);
    SetHorizontalScrollBarPolicy(m_showScrollBar && !m_vertical ? SCROLLBAR_WHEN_NEEDED : SCROLLBAR_NEVER);
}

void SubScreenContainer::ApplyScrollSettings()
{
    UpdateScrollBars();
    TargetDirection = TARGET_NONE;
    TargetPosition = 0;
    if (!m_visible.empty() && m_uniform) {
        ConfigureKinetic(true);
    }
}

void SubScreenContainer::SetSnapTarget()
{
    if (m_pages.empty()) {
        return;
    }
    // The target lies half of the first page's size into the view: 240 for a page of 480. With
    // fewer than two visible pages the existing target stays.
    const int32_t half = PageSize(*m_pages.front()) / 2;
    if (m_visible.size() > 1) {
        TargetDirection = m_vertical ? TARGET_VERTICAL : TARGET_HORIZONTAL;
        TargetPosition = half;
    }
}

void SubScreenContainer::ConfigureKinetic(bool arg)
{
    // Mode 0 switches kinetic scrolling and the target off. Otherwise snapping sets a target and
    // free scrolling clears it. With snapping on and arg false nothing changes.
    if (m_scrollMode == 0) {
        TargetDirection = TARGET_NONE;
        TargetPosition = 0;
        SetKineticScrolling(false, false);
    } else if (arg && m_snap) {
        SetKineticScrolling(!m_vertical, m_vertical);
        SetSnapTarget();
    } else if (!m_snap) {
        SetKineticScrolling(!m_vertical, m_vertical);
        TargetDirection = TARGET_NONE;
        TargetPosition = 0;
    }
}

void SubScreenContainer::ShowPageObject(BackgroundComposite& page, bool immediate)
{
    // A snap target is set for the scroll to the page in each mode; where the mode or free
    // scrolling keeps none, it is cleared again below.
    if (m_scrollMode != 0 && m_snap) {
        ConfigureKinetic(true);
    } else {
        SetSnapTarget();
    }
    StopKineticScrolling();
    if (!immediate && m_animated && m_snap) {
        ScrollToObject(&page, true);
    } else {
        ScrollToObject(&page, false);
        // A jump leaves its end-of-scroll handling to the next DoDraw.
        m_scrollPending = true;
    }
    if (m_scrollMode == 0) {
        TargetDirection = TARGET_NONE;
        TargetPosition = 0;
        SetKineticScrolling(false, false);
    } else if (!m_snap) {
        SetKineticScrolling(!m_vertical, m_vertical);
        TargetDirection = TARGET_NONE;
        TargetPosition = 0;
    }
    Invalidate();
}

int32_t SubScreenContainer::PageStart(const CGUIObject& page) const
{
    return m_vertical ? page.GetRelYPos() : page.GetRelXPos();
}

int32_t SubScreenContainer::PageSize(const CGUIObject& page) const
{
    return m_vertical ? page.GetHeight() : page.GetWidth();
}

int32_t SubScreenContainer::ScrollPosition() const { return m_vertical ? GetScrollPosY() : GetScrollPosX(); }

int32_t SubScreenContainer::ViewSize() const { return m_vertical ? Height : Width; }

CGUIScrollBar* SubScreenContainer::DirectionBar() const
{
    return m_vertical ? GetVerticalScrollBar() : GetHorizontalScrollBar();
}

void SubScreenContainer::ShowVisible(std::size_t visibleIndex)
{
    // The index counts visible pages: with m_visible {0, 2}, index 1 shows page 2. An index out of
    // range, as with an empty list, only resets m_current and writes the tags.
    if (visibleIndex >= m_visible.size()) {
        m_current = 0;
        WriteScrollTags();
        return;
    }
    m_current = static_cast<uint32_t>(visibleIndex);
    ShowPageObject(*m_pages[m_visible[visibleIndex]], true);
    UpdateNavigationButtons(m_current);
    WriteScrollTags();
}

bool SubScreenContainer::NextPage()
{
    if (m_visible.empty()) {
        return false;
    }
    // A snap still waiting after a write to the position tag would otherwise move the view again
    // after the page change.
    m_snapLater->Stop();
    if (m_current + 1 >= m_visible.size()) {
        return false;
    }
    ShowPageObject(*m_pages[m_visible[m_current + 1]], false);
    UpdateNavigationButtons(m_current + 1);
    ++m_current;
    WriteScrollTags();
    return true;
}

bool SubScreenContainer::PreviousPage()
{
    if (m_visible.empty()) {
        return false;
    }
    m_snapLater->Stop();
    // Clamped because pages may have been hidden since m_current was set.
    const std::size_t current = std::min<std::size_t>(m_current, m_visible.size() - 1);
    BackgroundComposite& page = *m_pages[m_visible[current]];
    // A page scrolled partly out at its start is first aligned.
    if (ScrollPosition() > PageStart(page)) {
        // With page 1 starting at 480 and the view at 500, this goes back to 480 and page 1 stays
        // current; the next call shows page 0.
        ShowPageObject(page, false);
        UpdateNavigationButtons(static_cast<uint32_t>(current));
        m_current = static_cast<uint32_t>(current);
        WriteScrollTags();
        return true;
    }
    if (current == 0) {
        return false;
    }
    ShowPageObject(*m_pages[m_visible[current - 1]], false);
    UpdateNavigationButtons(static_cast<uint32_t>(current - 1));
    m_current = static_cast<uint32_t>(current - 1);
    WriteScrollTags();
    return true;
}

bool SubScreenContainer::GotoPage(uint16_t index)
{
    if (m_visible.empty()) {
        return false;
    }
    m_snapLater->Stop();
    // The index counts hidden pages too, and a hidden or unknown page is refused. With m_visible
    // {0, 2}, index 2 is found at position 1, while index 1 returns false.
    const auto found = std::find(m_visible.begin(), m_visible.end(), index);
    if (found == m_visible.end()) {
        return false;
    }
    const auto position = static_cast<uint32_t>(found - m_visible.begin());
    ShowPageObject(*m_pages[index], false);
    WriteScrollTags();
    UpdateNavigationButtons(position);
    m_current = position;
    return true;
}

bool SubScreenContainer::FirstPage(bool immediate)
{
    if (m_visible.empty()) {
        return false;
    }
    m_snapLater->Stop();
    ShowPageObject(*m_pages[m_visible.front()], immediate);
    ApplyAtFirstPageState();
    m_current = 0;
    WriteScrollTags();
    return true;
}

bool SubScreenContainer::LastPage()
{
    if (m_visible.empty()) {
        return false;
    }
    m_snapLater->Stop();
    ShowPageObject(*m_pages[m_visible.back()], false);
    ApplyAtLastPageState();
    m_current = static_cast<uint32_t>(m_visible.size() - 1);
    WriteScrollTags();
    return true;
}

void SubScreenContainer::SaveState()
{
    // The page is stored only for a forward change, a container that keeps its page, or a reload.
    if (m_registry == nullptr || !(m_registry->forwardChange || m_keepPage || m_registry->reloading)) {
        return;
    }
    SubScreenRegistry::SavedPage saved;
    if (!m_visible.empty()) {
        // Saves the index among all pages, not the position in m_visible, together with the offset
        // into that page. Page 2 starting at 600 with the view at 620 is saved as page 2, offset
        // 20.
        saved.page = m_visible[FirstShownPage()];
        saved.position = (ScrollPosition() - PageStart(*m_pages[saved.page])) >> 16;
    }
    m_registry->SavePage(m_id, saved);
}

void SubScreenContainer::RestorePage()
{
    if (m_registry == nullptr || !(m_registry->returning || m_keepPage || m_registry->reloading)) {
        // A fresh visit starts at the first page and overwrites the saved entry, so that an older
        // position does not return later.
        FirstPage(true);
        if (m_registry != nullptr) {
            m_registry->SavePage(m_id, {});
        }
        return;
    }
    RestoreSavedPage();
}

void SubScreenContainer::RestoreSavedPage()
{
    const auto saved = m_registry != nullptr ? m_registry->FindSavedPage(m_id) : std::nullopt;
    // The saved index counts every page, hidden ones too: the page is found among the pages
    // shown now, so a page hidden before it does not shift the page restored.
    const auto found = saved ? std::find(m_visible.begin(), m_visible.end(), saved->page) : m_visible.end();
    // Taken when nothing was saved and also when the saved page is hidden now.
    if (found == m_visible.end()) {
        FirstPage(true);
        return;
    }
    // Aligns the page and sets the buttons before the saved offset is added. For page 2 with
    // offset 20, now starting at 300, the view ends at 320 if the content reaches that far.
    ShowVisible(static_cast<std::size_t>(found - m_visible.begin()));
    // The offset into the page: pages hidden or shown before it since move it in the content.
    ScrollWithin(PageStart(*m_pages[saved->page]) + saved->position * kSubScreenOne);
    WriteScrollTags();
    FocusCurrentPage();
}

// --- navigation buttons ---

namespace {

// The results index m_buttons, so they must agree with the ButtonList values that ApplyButtonState
// uses.
std::size_t SubScreenButtonList(SubScreenFunction function)
{
    switch (function) {
    case SubScreenFunction::Next:
        return 0;
    case SubScreenFunction::Previous:
        return 1;
    case SubScreenFunction::First:
        return 2;
    default:
        return 3;
    }
}

} // namespace

void SubScreenContainer::AddNavigationButton(CGUIObject& button, SubScreenFunction function)
{
    // A button for a fixed page is not hidden at either end; without this return it would land in
    // the default list, number 3.
    if (function == SubScreenFunction::Goto) {
        return;
    }
    m_buttons[SubScreenButtonList(function)].push_back(&button);
}

void SubScreenContainer::ForgetNavigationButton(const CGUIObject& button)
{
    // The lists hold plain pointers, so a button must be removed before it is destroyed, or the
    // next state change would use freed memory.
    for (auto& list : m_buttons) {
        std::erase(list, &button);
    }
}

void SubScreenContainer::ApplyButtonState(ButtonList list, bool hidden)
{
    // Only button mode 2 hides buttons, but the callers keep their first and last page flags in
    // the other modes too.
    if (m_buttonMode != 2) {
        return;
    }
    for (CGUIObject* button : m_buttons[list]) {
        button->SetInvisible(hidden);
    }
}

void SubScreenContainer::ApplyAtFirstPageState()
{
    ApplyButtonState(kFirstButtons, true);
    ApplyButtonState(kPreviousButtons, true);
    m_atFirstPage = true;
    // The opposite pair is shown again only when the last page had hidden it. Coming from a page
    // in the middle, it is visible already.
    if (m_atLastPage) {
        ApplyButtonState(kLastButtons, false);
        ApplyButtonState(kNextButtons, false);
        m_atLastPage = false;
    }
}

void SubScreenContainer::ApplyAtLastPageState()
{
    ApplyButtonState(kLastButtons, true);
    ApplyButtonState(kNextButtons, true);
    m_atLastPage = true;
    if (m_atFirstPage) {
        ApplyButtonState(kFirstButtons, false);
        ApplyButtonState(kPreviousButtons, false);
        m_atFirstPage = false;
    }
}

void SubScreenContainer::UpdateNavigationButtons(uint32_t visibleIndex)
{
    // With three visible pages, index 0 hides first and previous, index 2 hides last and next, and
    // index 1 shows them all. A single page or an invisible container hides all four kinds.
    if (Invisible || m_visible.size() == 1) {
        for (std::size_t list = 0; list < kButtonLists; ++list) {
            ApplyButtonState(static_cast<ButtonList>(list), true);
        }
        // Both flags are set so that the next move to either end shows the opposite pair again.
        m_atFirstPage = true;
        m_atLastPage = true;
    } else if (visibleIndex == 0) {
        ApplyAtFirstPageState();
    } else if (visibleIndex + 1 == m_visible.size()) {
        ApplyAtLastPageState();
    } else {
        for (std::size_t list = 0; list < kButtonLists; ++list) {
            ApplyButtonState(static_cast<ButtonList>(list), false);
        }
        m_atFirstPage = false;
        m_atLastPage = false;
    }
}

// --- scrolling ---

std::size_t SubScreenContainer::FirstShownPage() const
{
    // In 64 bits: a page placed and sized near the limit of 16.16 would overflow the sums.
    const int64_t viewRight = Width;
    const int64_t viewBottom = Height;
    for (std::size_t i = 0; i < m_visible.size(); ++i) {
        const BackgroundComposite& page = *m_pages[m_visible[i]];
        const int64_t x = int64_t{page.GetRelXPos()} - GetScrollPosX();
        const int64_t y = int64_t{page.GetRelYPos()} - GetScrollPosY();
        // A margin of one pixel on each side ignores a page that shows by a single pixel. With
        // pages 480 wide and the view at 479, the right edge of page 0 comes to 0 and page 1 is
        // chosen; at 478 it comes to 1 and page 0 still counts.
        const int64_t left = x + kSubScreenOne;
        const int64_t top = y + kSubScreenOne;
        const int64_t right = x + page.GetWidth() - kSubScreenOne;
        const int64_t bottom = y + page.GetHeight() - kSubScreenOne;
        if (left < viewRight && 0 < right && top < viewBottom && 0 < bottom) {
            return i;
        }
    }
    // Also the result for an empty list, so callers check that a page is visible before using it
    // as an index.
    return 0;
}

bool SubScreenContainer::OnScrollEnd()
{
    if (m_visible.empty()) {
        return false;
    }
    m_scrollEnd->Stop();
    // The view's own offset, which animations move without the bars.
    const int32_t value = Fixed16::ToPixels(ScrollPosition());
    // Drags, timers, requests and draws all end here; an unchanged pixel position means the work
    // is done already.
    if (value == m_lastHandledValue) {
        return false;
    }
    m_lastHandledValue = value;
    m_current = static_cast<uint32_t>(FirstShownPage());
    // The layout itself is left to the next DoDraw.
    m_relayoutPending = true;
    UpdateNavigationButtons(m_current);
    return true;
}

void SubScreenContainer::OnScrollBarReleased()
{
    // A bar released where it was grabbed needs no work.
    if (Fixed16::ToPixels(ScrollPosition()) == m_lastHandledValue) {
        return;
    }
    OnScrollEnd();
    if (m_scrollMode == 0 || !m_snap) {
        SetSnapTarget();
    }
    WriteScrollTags();
}

void SubScreenContainer::AdjustKineticSpeedOnRelease()
{
    // A release soon after the last drag step counts as a fling and doubles the speed. After a
    // longer rest the speed becomes 0, so the content does not glide on.
    if (CGUITimer::GetInstance().GetTime() - m_lastDragTime <= kFlingWindowMs) {
        KineticSpeed *= 2;
    } else {
        KineticSpeed = 0;
    }
}

bool SubScreenContainer::OnButtonDown(int32_t x, int32_t y)
{
    // Paging by flick leaves the content where it is.
    if (m_scrollMode == 2) {
        return true;
    }
    return CGUITouchScrollView::OnButtonDown(x, y);
}

bool SubScreenContainer::DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY)
{
    if (m_scrollMode != 1) {
        return false;
    }
    m_lastDragTime = CGUITimer::GetInstance().GetTime();
    // Slow drags get a minimum of momentum. An inertia below 5.0 becomes 2.0; a speed of 0 becomes
    // 2.0, and one below 3.0 is doubled with its sign kept, so -1.0 turns into -2.0.
    if (std::abs(Inertia) < kSubScreenLowInertia) {
        Inertia = 2 * kSubScreenOne;
    }
    m_stallCounter = kSubScreenStallSteps;
    if (std::abs(KineticSpeed) < kSubScreenLowSpeed) {
        KineticSpeed = KineticSpeed == 0 ? 2 * kSubScreenOne : 2 * KineticSpeed;
    }
    ConfigureKinetic(m_snap);
    // Keeps the current page and the buttons up to date during the drag, not just after it.
    OnScrollEnd();
    // Armed after the scroll end above, which stops it: the scroll ends 500 ms after the last step.
    m_scrollEnd->Arm();
    // Only the movement along the scroll direction scrolls.
    const bool handled = CGUITouchScrollView::DoDrag(m_vertical ? 0 : dx, m_vertical ? dy : 0, absX, absY);
    WriteScrollTags();
    return handled;
}

bool SubScreenContainer::OnButtonUp(int32_t x, int32_t y)
{
    if (m_scrollMode == 2) {
        return false;
    }
    if (m_scrollMode == 1) {
        // Target and speed are settled before the base class handles the release.
        ConfigureKinetic(m_snap);
        AdjustKineticSpeedOnRelease();
    }
    return CGUITouchScrollView::OnButtonUp(x, y);
}

bool SubScreenContainer::DoClick(int32_t x, int32_t y)
{
    if (m_scrollMode == 1) {
        ConfigureKinetic(m_snap);
        AdjustKineticSpeedOnRelease();
    }
    TargetDirection = TARGET_NONE;
    TargetPosition = 0;
    OnScrollEnd();
    CGUITouchScrollView::DoClick(x, y);
    // A click on the container is never the parent's.
    return true;
}

bool SubScreenContainer::DoUserEvent(const CGUIEvent& event)
{
    // Anything but a finished flick is reported as not handled.
    const CGUIGestureRecord* record = FinishedFlick(event);
    if (record == nullptr) {
        return false;
    }
    return OnFlick(Fixed16::FromPixels(record->x), Fixed16::FromPixels(record->y), record->count,
                   Fixed16::FromPixels(record->value));
}

bool SubScreenContainer::OnFlick(int32_t, int32_t, int32_t direction, int32_t)
{
    // In the other modes a flick is reported as handled but turns no page.
    if (m_scrollMode != 2) {
        return true;
    }
    // Vertical containers go on with direction 1 and back with 3, horizontal ones with 4 and 2. A
    // flick across the scroll direction does nothing.
    const int32_t forward = m_vertical ? 1 : 4;
    const int32_t backward = m_vertical ? 3 : 2;
    if (direction == forward) {
        NextPage();
    } else if (direction == backward) {
        PreviousPage();
    }
    return true;
}

void SubScreenContainer::KineticStep()
{
    // Keeps the delayed scroll end from running while the content still glides.
    m_scrollEnd->Stop();
    CGUITouchScrollView::KineticStep();
    WriteScrollTags();
    const int32_t value = Fixed16::ToPixels(ScrollPosition());
    // The counter drops only on a step that leaves the pixel position unchanged. From 3, two such
    // steps go on (2, then 1) and the third ends the glide; steps that move do not refill it.
    if (IsKineticScrollingRunning() && (value != m_lastKineticValue || --m_stallCounter > 0)) {
        m_lastKineticValue = value;
        return;
    }
    StopKineticScrolling();
    // Forgets the position, so that the first step of the next glide is not taken for a
    // standstill.
    m_lastKineticValue = -1;
    OnScrollEnd();
    m_stallCounter = kSubScreenStallSteps;
    if (m_scrollMode == 0) {
        TargetDirection = TARGET_NONE;
        TargetPosition = 0;
        SetKineticScrolling(false, false);
    }
}

void SubScreenContainer::SnapToClosestPage()
{
    if (!m_snap) {
        return;
    }
    // The target the pages snap to, also where the scroll mode keeps none between scrolls.
    const int32_t direction = TargetDirection;
    const int32_t position = TargetPosition;
    SetSnapTarget();
    if (CGUIObject* closest = FindClosestChildToTarget()) {
        ScrollToObject(closest, true);
    }
    // The target is put back because it was changed just for this search and scroll.
    TargetDirection = direction;
    TargetPosition = position;
    OnScrollEnd();
    // The tags follow once the snap has moved the view.
    m_scrollEnd->Arm();
}

bool SubScreenContainer::IsSnapPending() const { return m_snapLater->IsArmed(); }

bool SubScreenContainer::IsScrollEndPending() const { return m_scrollEnd->IsArmed(); }

// --- tags ---

void SubScreenContainer::OnTagChanged(DataModel::DataAbs* changed)
{
    if (m_positionTag != nullptr && m_positionTag->GetData() == changed) {
        // The view follows the tag at once, and the snap comes later. Each further write restarts
        // the delay, so a series of writes ends in one snap.
        if (m_snap && !m_showScrollBar) {
            m_snapLater->Arm();
        }
        ApplyPosition(m_positionTag->AsInt32());
    }
}

void SubScreenContainer::ApplyPosition(int32_t pixels)
{
    if (m_visible.empty()) {
        return;
    }
    // Multiplied in 64 bits, since a tag value above 32767 would overflow 16.16. With a maximum of
    // 600 pixels, a value of 40000 ends at 600 and a negative one at 0.
    const int64_t wanted = int64_t{pixels} * kSubScreenOne;
    const int32_t maximum = m_vertical ? GetMaxScrollY() : GetMaxScrollX();
    const int32_t position = static_cast<int32_t>(std::clamp<int64_t>(wanted, 0, maximum));
    StopKineticScrolling();
    ScrollTo(m_vertical ? 0 : position, m_vertical ? position : 0);
    // The page that covers the position; the last one beyond them all.
    std::size_t index = m_visible.size() - 1;
    for (std::size_t i = 0; i < m_visible.size(); ++i) {
        const BackgroundComposite& page = *m_pages[m_visible[i]];
        // The end of a page belongs to the next one: with two pages of 480, position 479 selects
        // page 0 and position 480 page 1.
        if (position < PageStart(page) + PageSize(page)) {
            index = i;
            break;
        }
    }
    m_current = static_cast<uint32_t>(index);
    UpdateNavigationButtons(m_current);
    WriteScrollTags();
    Invalidate();
}

void SubScreenContainer::WriteScrollTags()
{
    if (m_rangeTag == nullptr || m_positionTag == nullptr) {
        return;
    }
    const int32_t filler = m_filler != nullptr ? PageSize(*m_filler) : 0;
    // The largest scroll position in pixels: an extent of 900 plus a filler of 180 less a view of
    // 480 gives 600. Pages shorter than the view give 0.
    const int32_t range = std::max(0, m_extent - ViewSize() + filler) >> 16;
    const int32_t position = ScrollPosition() >> 16;
    if (m_rangeTag->AsInt32() != range) {
        m_rangeTag->SetFromInt64(range);
    }
    // Written only when different: a write may come back through OnTagChanged and ApplyPosition to
    // this method, and the equal value then ends the circle.
    if (m_positionTag->AsInt32() != position) {
        m_positionTag->SetFromInt64(position);
    }
}

bool SubScreenContainer::DoDraw()
{
    CGUITouchScrollView::DoDraw();
    // On this early return the pending flags stay set, so their work waits for a later draw.
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    const uint32_t colour = m_common.ResolveColour(m_colour);
    if ((colour >> 24) != 0) {
        const CGUIRect area = GetAbsRect();
        canvas.FillRect(area.x1, area.y1, area.x2, area.y2, colour);
    }
    m_common.DrawDecorations(canvas);
    // Comes before the plain scroll end because restoring makes a jump of its own, which sets
    // m_scrollPending again for the following draw.
    if (m_restorePending) {
        m_restorePending = false;
        m_restoreArmed = false;
        RestoreSavedPage();
        WriteScrollTags();
        OnScrollEnd();
    } else if (m_scrollPending) {
        m_scrollPending = false;
        OnScrollEnd();
    }
    // Stands last because the scroll end above may have just asked for this layout.
    if (m_relayoutPending) {
        m_relayoutPending = false;
        UpdateLayout();
    }
    return true;
}
