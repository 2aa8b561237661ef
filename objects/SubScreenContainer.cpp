/*
 * Lays pages end to end along one axis and scrolls so that one of them is the current page. Start,
 * page hiding, the page commands and the position tag all work on the same state: m_hidden filters
 * m_pages into m_visible, LayoutPages derives positions and m_extent from it, and m_current
 * indexes m_visible. Most moves end in ShowVisible, which scrolls and then reports to the tags.
 * Hidden flags must be refreshed before a layout, and a layout must precede any scrolling.
 * Positions are 16.16 fixed point; tags and saved positions hold whole pixels.
 */
#include "objects/SubScreenContainer.h"

#include "objects/BackgroundComposite.h"
#include "objects/ObjectCanvas.h"
#include "objects/ScreenServices.h"
#include "objects/SubScreenRegistry.h"
#include "project/RecordParts.h"
#include "tags/TagValue.h"

#include <algorithm>

namespace {

// One pixel in 16.16 fixed point: 800 pixels are 800 * 0x10000, and a shift right by 16 gives 800
// again.
constexpr int32_t kSubScreenOne = 0x10000;

} // namespace

// The tag ids are stored unsigned and cast to signed, so 0xFFFFFFFF becomes -1, the value the
// fields also default to.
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

SubScreenContainer::SubScreenContainer(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                       const ObjectHeader& header, const SubScreenRecordValues& record,
                                       SubScreenRegistry* registry)
    : CGUITouchScrollView(parent, header.Rect()), m_common(this, tagBinder), m_registry(registry),
      m_id(header.objectId), m_colour(record.colour), m_vertical(record.Vertical()), m_snap(record.Snap()),
      m_keepPage(record.KeepPage()), m_rangeTagId(record.rangeTag), m_positionTagId(record.positionTag)
{
    SetHorizontalScrollBarPolicy(2);
    SetVerticalScrollBarPolicy(2);
    m_common.SetReaction([this](DataModel::DataAbs* changed) { OnTagChanged(changed); });
    m_common.SetScreenHooks([this] { RestorePage(); }, [this] { SaveState(); });
    // Register refuses an id that is already taken. m_registered remembers the answer, so only a
    // container that got in takes itself out. The registry is held by plain pointer and must
    // outlive the container.
    if (m_registry != nullptr) {
        m_registered = m_registry->Register(m_id, *this);
    }
}

SubScreenContainer::~SubScreenContainer()
{
    m_common.Detach();
    // A button or special function may look the container up until the next screen change.
    if (m_registered) {
        m_registry->Unregister(m_id, *this);
    }
    m_common.UnbindTag(m_rangeTag);
    m_common.UnbindTag(m_positionTag);
}

// m_pages and m_hidden grow together and share one index. The page counts as visible until Start
// evaluates its conditions, and it gets its place only in LayoutPages.
void SubScreenContainer::AddPage(BackgroundComposite& page)
{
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
        // Releases whichever of the two was bound, so m_rangeTag and m_positionTag are either both
        // set or both null.
        m_common.UnbindTag(range);
        m_common.UnbindTag(position);
    }
    // The order matters: the layout reads the hidden flags, and showing a page needs its start and
    // the extent for the range tag.
    UpdateHiddenPages();
    LayoutPages();
    ShowVisible(0);
}

BackgroundComposite* SubScreenContainer::CurrentPageObject() const
{
    // Two lookups: with pages 0, 1, 2 and page 1 hidden, m_visible is {0, 2}, so m_current 1 means
    // page 2.
    return m_current < m_visible.size() ? m_pages[m_visible[m_current]] : nullptr;
}

bool SubScreenContainer::UpdateHiddenPages()
{
    bool changed = false;
    // The loop runs to the end even after a change is found, because every flag has to be current
    // for the layout.
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        const bool hidden = m_pages[i]->Common().IsHiddenByConditions();
        changed = changed || hidden != m_hidden[i];
        m_hidden[i] = hidden;
    }
    return changed;
}

void SubScreenContainer::OnPageVisibilityChanged()
{
    if (!UpdateHiddenPages()) {
        return;
    }
    // The page shown stays shown when it is still visible.
    const BackgroundComposite* shown = CurrentPageObject();
    // The shown page is taken before this call, since the layout rebuilds m_visible and m_current
    // would then index a different list.
    LayoutPages();
    const auto found = std::find_if(m_visible.begin(), m_visible.end(),
                                    [&](uint16_t index) { return m_pages[index] == shown; });
    // If the shown page went away, the index is kept but limited: from {0, 1, 2} at index 2,
    // hiding page 2 gives index 1. With no visible page, size() - 1 wraps to the largest value,
    // m_current passes through, and ShowVisible resets it to 0.
    ShowVisible(found == m_visible.end() ? std::min<std::size_t>(m_current, m_visible.size() - 1)
                                         : static_cast<std::size_t>(found - m_visible.begin()));
}

// Hidden pages take no room: three pages 800 pixels wide with the middle one hidden start at 0 and
// 800, with an extent of 1600. The 16.16 sum must stay below 32768 pixels to fit m_extent.
void SubScreenContainer::LayoutPages()
{
    m_visible.clear();
    m_extent = 0;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        BackgroundComposite& page = *m_pages[i];
        if (m_hidden[i]) {
            page.SetXPos(0);
            page.SetYPos(0);
            continue;
        }
        m_visible.push_back(static_cast<uint16_t>(i));
        page.SetXPos(m_vertical ? 0 : m_extent);
        page.SetYPos(m_vertical ? m_extent : 0);
        m_extent += PageSize(page);
    }
    // Without a visible page a transparent container lets touches through.
    if (m_visible.empty()) {
        // A colour up to 0xFFFFFF has a zero top byte, the same test for transparency that DoDraw
        // makes on the resolved colour.
        if (m_colour <= 0xFFFFFFu) {
            NotHitTestable = 1;
        }
    } else {
        NotHitTestable = 0;
    }
    UpdateLayout();
    Invalidate();
}

int32_t SubScreenContainer::PageStart(const BackgroundComposite& page) const
{
    return m_vertical ? page.GetRelYPos() : page.GetRelXPos();
}

int32_t SubScreenContainer::PageSize(const BackgroundComposite& page) const
{
    return m_vertical ? page.GetHeight() : page.GetWidth();
}

int32_t SubScreenContainer::ScrollPosition() const { return m_vertical ? GetScrollPosY() : GetScrollPosX(); }

int32_t SubScreenContainer::ViewSize() const { return m_vertical ? Height : Width; }

// Takes an index into m_visible, not into m_pages. An index out of range resets m_current without
// scrolling, but still updates the tags. The tags are written after ScrollTo because their
// position is read back from the view.
void SubScreenContainer::ShowVisible(std::size_t visibleIndex)
{
    if (visibleIndex >= m_visible.size()) {
        m_current = 0;
        WriteScrollTags();
        return;
    }
    m_current = static_cast<uint32_t>(visibleIndex);
    const int32_t start = PageStart(*m_pages[m_visible[visibleIndex]]);
    ScrollTo(m_vertical ? 0 : start, m_vertical ? start : 0);
    WriteScrollTags();
    Invalidate();
}

bool SubScreenContainer::NextPage()
{
    if (m_visible.empty() || m_current + 1 >= m_visible.size()) {
        return false;
    }
    ShowVisible(m_current + 1);
    return true;
}

bool SubScreenContainer::PreviousPage()
{
    if (m_visible.empty()) {
        return false;
    }
    // Limits the index so that the page lookup below stays inside m_visible.
    const std::size_t current = std::min<std::size_t>(m_current, m_visible.size() - 1);
    // A page scrolled partly out at its start is first aligned.
    if (ScrollPosition() > PageStart(*m_pages[m_visible[current]])) {
        ShowVisible(current);
        return true;
    }
    if (current == 0) {
        return false;
    }
    ShowVisible(current - 1);
    return true;
}

// A hidden page or an index beyond the pages answers false and leaves the view where it is.
bool SubScreenContainer::GotoPage(uint16_t index)
{
    const auto found = std::find(m_visible.begin(), m_visible.end(), index);
    if (found == m_visible.end()) {
        return false;
    }
    ShowVisible(static_cast<std::size_t>(found - m_visible.begin()));
    return true;
}

bool SubScreenContainer::FirstPage()
{
    if (m_visible.empty()) {
        return false;
    }
    ShowVisible(0);
    return true;
}

bool SubScreenContainer::LastPage()
{
    if (m_visible.empty()) {
        return false;
    }
    ShowVisible(m_visible.size() - 1);
    return true;
}

void SubScreenContainer::SaveState()
{
    if (m_registry == nullptr || !(m_registry->forwardChange || m_keepPage)) {
        return;
    }
    SubScreenRegistry::SavedPage saved;
    // Without a visible page the defaults, page 0 and position 0, are saved.
    if (CurrentPageObject() != nullptr) {
        saved.page = m_visible[m_current];
        saved.position = ScrollPosition() >> 16;
    }
    m_registry->SavePage(m_id, saved);
}

void SubScreenContainer::RestorePage()
{
    if (m_registry == nullptr || !(m_registry->returning || m_keepPage)) {
        FirstPage();
        if (m_registry != nullptr) {
            // Overwrites what an earlier visit saved, so a later return cannot bring that old page
            // back.
            m_registry->SavePage(m_id, {});
        }
        return;
    }
    const auto saved = m_registry->FindSavedPage(m_id);
    // The saved index counts every page, hidden ones too: the page is found among the pages
    // shown now, so a page hidden before it does not shift the page restored.
    if (!saved || !GotoPage(saved->page)) {
        FirstPage();
        return;
    }
    // GotoPage has aligned the page to its start; this second scroll brings back an offset within
    // it, and the tags are written again to match.
    const int32_t position = saved->position * kSubScreenOne;
    ScrollTo(m_vertical ? 0 : position, m_vertical ? position : 0);
    WriteScrollTags();
}

void SubScreenContainer::OnTagChanged(DataModel::DataAbs* changed)
{
    // Only the position tag moves the view; the range tag is output.
    if (m_positionTag != nullptr && m_positionTag->GetData() == changed) {
        ApplyPosition(m_positionTag->AsInt32());
    }
}

void SubScreenContainer::ApplyPosition(int32_t pixels)
{
    if (m_visible.empty()) {
        return;
    }
    // Computed in 64 bits because the tag can hold any 32-bit number: 40000 pixels times 0x10000
    // already exceeds int32_t.
    const int64_t position = int64_t{pixels} * kSubScreenOne;
    // The page that covers the position; the last one beyond them all.
    std::size_t index = m_visible.size() - 1;
    for (std::size_t i = 0; i < m_visible.size(); ++i) {
        const BackgroundComposite& page = *m_pages[m_visible[i]];
        // With two pages of 800 pixels, position 900 fails against 800 and passes against 1600,
        // giving index 1. Snapping then scrolls to 800 and writes 800 to the tag; otherwise the
        // view goes to 900. A negative position falls on the first page.
        if (position < int64_t{PageStart(page)} + PageSize(page)) {
            index = i;
            break;
        }
    }
    if (m_snap) {
        ShowVisible(index);
        return;
    }
    m_current = static_cast<uint32_t>(index);
    const int32_t clamped = static_cast<int32_t>(std::clamp<int64_t>(position, 0, m_extent));
    ScrollTo(m_vertical ? 0 : clamped, m_vertical ? clamped : 0);
    Invalidate();
}

void SubScreenContainer::WriteScrollTags()
{
    if (m_rangeTag == nullptr || m_positionTag == nullptr) {
        return;
    }
    // The distance the view can travel: 2400 pixels of pages in an 800 pixel view give 1600. Pages
    // shorter than the view give 0.
    const int32_t range = std::max(0, m_extent - ViewSize()) >> 16;
    const int32_t position = ScrollPosition() >> 16;
    // Writing only a differing value keeps a tag change that leads back here through ApplyPosition
    // from repeating itself.
    if (m_rangeTag->AsInt32() != range) {
        m_rangeTag->SetFromInt64(range);
    }
    if (m_positionTag->AsInt32() != position) {
        m_positionTag->SetFromInt64(position);
    }
}

bool SubScreenContainer::DoDraw()
{
    if (!ScreenServicesSlot::Get().FullScreenCheck(*this)) {
        return false;
    }
    KitCanvas canvas;
    const uint32_t colour = m_common.ResolveColour(m_colour);
    // The top byte is tested after resolving, so the resolved colour decides whether the area is
    // filled. The decorations come afterwards to lie over the fill.
    if ((colour >> 24) != 0) {
        const CGUIRect area = GetAbsRect();
        canvas.FillRect(area.x1, area.y1, area.x2, area.y2, colour);
    }
    m_common.DrawDecorations(canvas);
    return true;
}
