/*
 * Drives a screen object from its tags: conditions disable or hide it, position and size tags move
 * it, and its items and decorations are painted on request. LoadItems binds the tags of a binding
 * record and applies them once by force; after that, Refresh works through geometry, states and
 * visibility for the data that changed. The items lie in one vector cut into pages of equal size,
 * and the index of the shown page's first item decides which of them are active and drawn. The
 * owner may be null, in which case no kit object is touched.
 */
#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/FixedPoint.h"

#include "objects/core/ScreenItemInterface.h"
#include "objects/core/ScreenServices.h"
#include "objects/core/TagBinderAbs.h"
#include "objects/style/FrameStyles.h"
#include "objects/style/ObjectCanvas.h"
#include "objects/style/StatePainter.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tags/DisplayableValue.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <algorithm>

namespace {


// Keeps whole pixels in the range that the integer part of a 32-bit 16.16 value can hold: 40000
// becomes 32767.
int32_t Clamp16(int32_t v) { return std::clamp<int32_t>(v, -32768, 32767); }

// Compares the data behind the tag, not the tag itself, so several tags on the same data all react
// to one change.
bool Concerns(const TagValue* tag, const DataModel::DataAbs* changed)
{
    return tag != nullptr && tag->GetData() == changed;
}

} // namespace

// The condition is met when the tag equals the flag. With invert false, a tag that reads false
// meets it, so the object is disabled or hidden while the tag is false.
bool ConditionHolds(const TagValue& tag, bool invert) { return tag.AsBool() == invert; }

ScreenObjectCommon::ScreenObjectCommon(CGUIObject* owner, TagBinderAbs* tagBinder, bool touchable, bool longClickMode,
                                       bool doubleClickMode)
    : m_owner(owner), m_tagBinder(tagBinder), m_touchable(touchable), m_longClickMode(longClickMode),
      m_doubleClickMode(doubleClickMode)
{
}

ScreenObjectCommon::~ScreenObjectCommon()
{
    BeginDestruction();
    m_decorations.clear();
    m_statePainters.clear();
    m_items.clear();
    // One removal for each condition, matching the single BindTag call that LoadItems made for it.
    for (const StateCondition& c : m_stateConditions) {
        UnbindTag(c.tag);
    }
    for (const VisibilityCondition& c : m_visibilityConditions) {
        UnbindTag(c.tag);
    }
    UnbindTag(m_xTag);
    UnbindTag(m_yTag);
    UnbindTag(m_heightTag);
    UnbindTag(m_widthTag);
    m_helper.reset();
}

// Hands the tag back even without a binder, so it can still be stored and evaluated; it just
// brings no change notifications.
TagValue* ScreenObjectCommon::BindTag(TagValue* tag)
{
    if (tag != nullptr && m_tagBinder != nullptr) {
        m_tagBinder->AddTagObserver(tag, this);
    }
    return tag;
}

void ScreenObjectCommon::UnbindTag(TagValue* tag)
{
    if (tag != nullptr && m_tagBinder != nullptr) {
        m_tagBinder->RemoveTagObserver(tag, this);
    }
}

// An id of -1 means that no tag is configured. Callers treat that and a failed lookup alike, as
// null.
TagValue* ScreenObjectCommon::BindTagById(int32_t id)
{
    if (id == -1) {
        return nullptr;
    }
    return BindTag(TagRegistry::Instance().Find(static_cast<uint32_t>(id)));
}

void ScreenObjectCommon::BindTagRef(DisplayableValue* holder)
{
    if (holder != nullptr) {
        BindTag(holder->GetValue());
    }
}

// Asks the holder for its tag again, so the holder must still give the tag it gave to BindTagRef,
// or the old observer stays registered.
void ScreenObjectCommon::UnbindTagRef(DisplayableValue* holder)
{
    if (holder != nullptr) {
        UnbindTag(holder->GetValue());
    }
}

void ScreenObjectCommon::LoadItems(bool ignoreKinds, const BindingRecord& record, const GeometrySettings& settings)
{
    for (std::size_t i = 0; i < record.stateCount; ++i) {
        // Entries without a tag are dropped, so state indices count only the conditions kept: if
        // the record's first tag is missing, its second entry becomes state 0.
        if (TagValue* tag = BindTagById(record.stateTags[i])) {
            m_stateConditions.push_back(
                {tag, record.stateValues[i], ignoreKinds ? uint8_t{0} : record.stateKinds[i], record.StateInverted(i)});
        }
    }
    // Forced, because no data has changed yet and the tags' present values must take effect at
    // once.
    UpdateStates(nullptr, true);
    for (std::size_t i = 0; i < record.visibilityCount; ++i) {
        if (TagValue* tag = BindTagById(record.visibilityTags[i])) {
            m_visibilityConditions.push_back({tag, record.VisibilityInverted(i)});
        }
    }
    UpdateVisibility(nullptr, true);
    if (!m_geometryEnabled) {
        return;
    }
    m_xTag = BindTagById(record.xTag);
    m_yTag = BindTagById(record.yTag);
    m_heightTag = BindTagById(record.heightTag);
    m_widthTag = BindTagById(record.widthTag);
    m_noGeometryTags = !m_xTag && !m_yTag && !m_heightTag && !m_widthTag;
    m_sizeRelative = settings.sizeRelative;
    m_positionRelative = settings.positionRelative;
    if (m_owner != nullptr) {
        // The design rectangle must be taken before the forced update below moves the owner, since
        // relative tags are offsets from it. The edges are added in 16.16 before the shift, so
        // fractions carry: position 10.5 and width 20.5 give a right edge of 31, not 30.
        m_design = {m_owner->XPos >> 16, m_owner->YPos >> 16, (m_owner->XPos + m_owner->Width) >> 16,
                    (m_owner->YPos + m_owner->Height) >> 16};
    }
    UpdateGeometry(nullptr, true);
}

void ScreenObjectCommon::Refresh(DataModel::DataAbs* changed)
{
    UpdateGeometry(changed, false);
    UpdateStates(changed, false);
    UpdateVisibility(changed, false);
}

void ScreenObjectCommon::ClearSelected()
{
    if (!m_selected) {
        return;
    }
    if (m_owner != nullptr) {
        m_owner->Invalidate();
    }
    m_selected = false;
}

void ScreenObjectCommon::CallHelper(intptr_t a, intptr_t b)
{
    if (m_helper) {
        m_helper->Execute(a, b);
    }
}

// Besides reporting the kind, the -1 tells callers that m_currentState must not be used as an
// index; CurrentStateValue relies on this.
int ScreenObjectCommon::CurrentKind() const
{
    if (m_currentState == kNoState || m_currentState >= m_stateConditions.size()) {
        return -1;
    }
    return m_stateConditions[m_currentState].kind;
}

// Half opacity needs both a disabled owner and the kind 5 state; otherwise the object is fully
// opaque.
uint8_t ScreenObjectCommon::GetAlpha() const
{
    return m_owner != nullptr && m_owner->Disabled && IsStateKind5() ? 128 : 255;
}

// A colour with an empty top byte is returned as it is. Otherwise that byte is replaced by the
// object's alpha: at alpha 128, 0xFF336699 becomes 0x80336699.
uint32_t ScreenObjectCommon::ResolveColour(uint32_t c) const
{
    if (c < 0x1000000u) {
        return c;
    }
    return (c & 0xFFFFFFu) | (static_cast<uint32_t>(GetAlpha()) << 24);
}

int32_t ScreenObjectCommon::CurrentStateValue() const
{
    return CurrentKind() < 0 ? 0 : m_stateConditions[m_currentState].value;
}

bool ScreenObjectCommon::UpdateStates(DataModel::DataAbs* changed, bool forced)
{
    if (m_stateConditions.empty()) {
        return false;
    }
    if (!forced && std::none_of(m_stateConditions.begin(), m_stateConditions.end(),
                                [&](const StateCondition& c) { return Concerns(c.tag, changed); })) {
        return false;
    }
    // The first condition that holds wins, so the order of the record sets the priority when
    // several hold at once.
    int first = -1;
    for (std::size_t i = 0; i < m_stateConditions.size(); ++i) {
        if (ConditionHolds(*m_stateConditions[i].tag, m_stateConditions[i].invert)) {
            first = static_cast<int>(i);
            break;
        }
    }
    const bool active = first >= 0;
    const uint8_t state = active ? static_cast<uint8_t>(first) : kNoState;
    const bool disabled = m_owner != nullptr && m_owner->Disabled;
    // Even a forced update ends here when nothing differs, which saves rebuilding painters and
    // redrawing. With m_alwaysDisabled set this exit is not taken.
    if (disabled == active && m_currentState == state && !m_alwaysDisabled) {
        return false;
    }
    // The order matters: GetAlpha, used by ApplyStateAlpha, reads both the current state and the
    // owner's disabled flag, so both must be up to date first.
    SetCurrentState(first, active);
    SetOwnerDisabled(active || m_alwaysDisabled);
    ApplyStateAlpha(active);
    if (m_owner != nullptr) {
        m_owner->Invalidate();
    }
    return true;
}

// A disabled owner refuses entry before the access function is asked; without such a function
// every value is accepted.
bool ScreenObjectCommon::TakesEntry(const DisplayableValue& value) const
{
    if (m_owner != nullptr && m_owner->Disabled) {
        return false;
    }
    return !m_entryAccess || m_entryAccess(value);
}

void ScreenObjectCommon::SetOwnerDisabled(bool disabled)
{
    if (m_owner == nullptr) {
        return;
    }
    if (m_owner->IsCompositeObject()) {
        static_cast<CGUICompositeObject*>(m_owner)->SetDisabledRecursive(disabled);
    } else {
        m_owner->SetDisabled(disabled);
    }
}

void ScreenObjectCommon::SetCurrentState(int index, bool active)
{
    // Painters of the previous state go first, so at most one state painter exists. Only kinds 3
    // and 4 get one.
    m_statePainters.clear();
    if (!active || index < 0) {
        m_currentState = kNoState;
    } else {
        m_currentState = static_cast<uint8_t>(index);
        const StateCondition& c = m_stateConditions[static_cast<std::size_t>(index)];
        if (c.kind == 3 || c.kind == 4) {
            m_statePainters.push_back(std::make_unique<StatePainter>(this, m_framePainter, c.kind, c.value));
        }
    }
    if (m_owner != nullptr) {
        m_owner->Invalidate();
    }
}

void ScreenObjectCommon::ApplyStateAlpha(bool active)
{
    const uint8_t alpha = active ? GetAlpha() : 255;
    // Only items of complete pages are changed: with 7 items and a page size of 3, the first 6 get
    // the alpha and the seventh keeps its own.
    const std::size_t complete = static_cast<std::size_t>(PageCount()) * m_pageSize;
    for (std::size_t i = 0; i < complete && i < m_items.size(); ++i) {
        m_items[i]->SetAlpha(alpha);
    }
    for (const auto& painter : m_decorations) {
        painter->SetAlpha(alpha);
    }
}

bool ScreenObjectCommon::OwnerInvisible() const { return m_owner != nullptr && m_owner->Invisible; }

void ScreenObjectCommon::SetOwnerInvisible(bool invisible)
{
    if (m_owner == nullptr) {
        return;
    }
    m_owner->SetInvisible(invisible);
    if (m_owner->IsCompositeObject()) {
        static_cast<CGUICompositeObject*>(m_owner)->NotifyRecursive(invisible);
    }
}

bool ScreenObjectCommon::UpdateVisibility(DataModel::DataAbs* changed, bool forced)
{
    if (m_visibilityConditions.empty()) {
        return false;
    }
    if (!forced && std::none_of(m_visibilityConditions.begin(), m_visibilityConditions.end(),
                                [&](const VisibilityCondition& c) { return Concerns(c.tag, changed); })) {
        return false;
    }
    // One condition that holds is enough to hide the object.
    const bool hidden = std::any_of(m_visibilityConditions.begin(), m_visibilityConditions.end(),
                                    [](const VisibilityCondition& c) { return ConditionHolds(*c.tag, c.invert); });
    const bool before = OwnerInvisible();
    SetOwnerInvisible(hidden);
    // The helper runs after every evaluation, even when the visibility stays the same; only the
    // return value tells whether it changed.
    CallHelper();
    return before != OwnerInvisible();
}

// Evaluates the tags afresh instead of reading the owner's flag, which other code may have set.
bool ScreenObjectCommon::IsHiddenByConditions() const
{
    return std::any_of(m_visibilityConditions.begin(), m_visibilityConditions.end(),
                       [](const VisibilityCondition& c) { return ConditionHolds(*c.tag, c.invert); });
}

bool ScreenObjectCommon::UpdateGeometry(DataModel::DataAbs* changed, bool forced)
{
    if (m_noGeometryTags || m_owner == nullptr) {
        return false;
    }
    // Tags describe the rectangle inside the outline margin, so the margin is taken off here and
    // put back when the new rectangle is built.
    const int32_t margin = m_outlineMargin;
    const int32_t marginPx = margin >> 16;
    const int32_t left = m_owner->XPos + margin;
    const int32_t top = m_owner->YPos + margin;
    const int32_t right = m_owner->XPos + m_owner->Width - margin;
    const int32_t bottom = m_owner->YPos + m_owner->Height - margin;
    const DesignRect d{m_design.left + marginPx, m_design.top + marginPx, m_design.right - marginPx,
                       m_design.bottom - marginPx};

    // Tags that are not applied this time keep values recovered from the owner's rectangle. That
    // rectangle is stored with sorted edges, so the mirror flags restore the direction: x 100 with
    // width -30 is stored as 70 to 100 and read back as x 100 and width -30.
    int32_t x = (m_xMirrored ? right : left) >> 16;
    int32_t y = (m_yMirrored ? bottom : top) >> 16;
    int32_t width = 0;
    int32_t height = 0;
    // In this mode width and height hold the coordinates of the opposite corner, not lengths.
    if (m_sizeTagsGiveCorner) {
        width = (m_xMirrored ? left : right) >> 16;
        height = (m_yMirrored ? top : bottom) >> 16;
    } else {
        width = ((right - left) >> 16) * (m_xMirrored ? -1 : 1);
        height = ((bottom - top) >> 16) * (m_yMirrored ? -1 : 1);
    }
    if (!forced && changed == nullptr) {
        return false;
    }
    // A forced update applies every bound tag, a normal one only those on the changed data.
    const auto applies = [&](const TagValue* tag) { return tag != nullptr && (forced || tag->GetData() == changed); };
    bool applied = false;
    if (applies(m_xTag)) {
        // Relative positions count from the design rectangle: a tag value of 5 with a design left
        // of 40 gives 45.
        x = m_xTag->AsInt16() + (m_positionRelative ? d.left : 0);
        applied = true;
    }
    if (applies(m_yTag)) {
        y = m_yTag->AsInt16() + (m_positionRelative ? d.top : 0);
        applied = true;
    }
    if (applies(m_widthTag)) {
        // A relative size is added to the design width, so 10 on a width of 80 gives 90. In corner
        // mode it is added to the design right edge instead.
        width = m_widthTag->AsInt16() + (m_sizeRelative ? (m_sizeTagsGiveCorner ? d.right : d.right - d.left) : 0);
        applied = true;
    }
    if (applies(m_heightTag)) {
        height = m_heightTag->AsInt16() + (m_sizeRelative ? (m_sizeTagsGiveCorner ? d.bottom : d.bottom - d.top) : 0);
        applied = true;
    }
    if (!applied) {
        return false;
    }
    x = Clamp16(x);
    y = Clamp16(y);
    // The far edge is limited too, which shortens the object instead of letting it overflow: x
    // 32760 with width 20 ends at 32767.
    const int32_t r = Clamp16(m_sizeTagsGiveCorner ? width : x + width);
    const int32_t b = Clamp16(m_sizeTagsGiveCorner ? height : y + height);
    // Remembers the direction before the edges are sorted below; the next partial update needs it.
    m_xMirrored = r < x;
    m_yMirrored = b < y;
    const CGUIRect rect(std::min(x, r) * Fixed16::kOne - margin, std::min(y, b) * Fixed16::kOne - margin,
                        std::max(x, r) * Fixed16::kOne + margin, std::max(y, b) * Fixed16::kOne + margin);
    SetObjectRect(*m_owner, rect);
    // Runs after the rectangle is set, so items that read the owner see its new place.
    ForCurrentPage([](BoundItem& item) { item.OnGeometryChanged(); });
    OnGeometryChanged();
    m_owner->Invalidate();
    return true;
}

void ScreenObjectCommon::SetFramePainter(std::unique_ptr<FrameStylePainter> painter)
{
    // The raw pointer serves the state painters, while the decorations own the object. It must be
    // read before the move, which empties the unique_ptr.
    m_framePainter = painter.get();
    if (painter) {
        m_decorations.push_back(std::move(painter));
    }
}

void ScreenObjectCommon::AddDecoration(std::unique_ptr<ObjectPainter> painter)
{
    if (painter) {
        m_decorations.push_back(std::move(painter));
    }
}

// Reaches only the decorations present now; one added later is not told.
void ScreenObjectCommon::SetPressedLookSuppressed(bool suppressed)
{
    for (const auto& painter : m_decorations) {
        painter->SetPressedLookSuppressed(suppressed);
    }
}

bool ScreenObjectCommon::DrawDecorations(ObjectCanvas& canvas)
{
    bool drew = false;
    for (const auto& painter : m_statePainters) {
        // Draw stands before the || so that it runs for each painter; the other way round,
        // painting would stop after the first success.
        drew = painter->Draw(canvas) || drew;
    }
    for (const auto& painter : m_decorations) {
        drew = painter->Draw(canvas) || drew;
    }
    return drew;
}

bool ScreenObjectCommon::Draw(ObjectCanvas& canvas)
{
    // Returns true although nothing is painted when there is no owner or the full-screen check
    // refuses.
    if (m_owner == nullptr || !ScreenServicesSlot::Get().FullScreenCheck(*m_owner)) {
        return true;
    }
    const bool composite = m_owner->IsCompositeObject();
    bool drew = false;
    bool hatchDrawn = false;
    if (m_firstOfPage >= 0) {
        const std::size_t first = static_cast<std::size_t>(m_firstOfPage);
        const std::size_t end = std::min(m_items.size(), first + std::max<uint32_t>(m_pageSize, 1));
        for (std::size_t i = first; i < end; ++i) {
            BoundItem& item = *m_items[i];
            // When a plain object's page ends with a text, the kind 3 painter goes under that
            // text, so it does not cover it. The flag then keeps the loop below from drawing it
            // again.
            if (i + 1 == end && item.IsText() && !composite) {
                for (const auto& painter : m_statePainters) {
                    // The cast relies on SetCurrentState putting nothing but StatePainter objects
                    // in this list.
                    if (static_cast<StatePainter*>(painter.get())->GetKind() == 3) {
                        drew = painter->Draw(canvas) || drew;
                        hatchDrawn = true;
                    }
                }
            }
            drew = item.Draw(canvas) || drew;
        }
    }
    // A composite gets its painters through a separate call to DrawDecorations.
    if (!composite) {
        for (const auto& painter : m_statePainters) {
            if (!(hatchDrawn && static_cast<StatePainter*>(painter.get())->GetKind() == 3)) {
                drew = painter->Draw(canvas) || drew;
            }
        }
        for (const auto& painter : m_decorations) {
            drew = painter->Draw(canvas) || drew;
        }
    }
    return drew;
}

template <class Fn>
void ScreenObjectCommon::ForCurrentPage(Fn fn) const
{
    if (m_firstOfPage < 0) {
        return;
    }
    const std::size_t first = static_cast<std::size_t>(m_firstOfPage);
    // The end is cut to the item count: with 5 items and a page size of 3, the second page visits
    // items 3 and 4, and a page past the end visits none.
    const std::size_t end = std::min(m_items.size(), first + m_pageSize);
    for (std::size_t i = first; i < end; ++i) {
        fn(*m_items[i]);
    }
}

void ScreenObjectCommon::AddBoundItem(std::unique_ptr<BoundItem> item)
{
    if (!item) {
        return;
    }
    if (m_items.empty() && m_pageSize >= 2) {
        // Paged objects mostly have three pages (a value's ranges): one allocation instead of
        // one per doubling.
        m_items.reserve(3 * std::size_t{m_pageSize});
    }
    m_items.push_back(std::move(item));
    if (m_firstOfPage == -1) {
        m_firstOfPage = 0;
    }
    // Without a page size set beforehand, each item becomes a page of its own.
    if (m_pageSize == 0) {
        m_pageSize = 1;
    }
    const auto index = static_cast<int64_t>(m_items.size() - 1);
    // A page may be chosen before its items are added; an item becomes active on arrival if it
    // falls in the shown range. The 64-bit sum cannot overflow when the first index is at its
    // limit.
    if (m_firstOfPage <= index && index < int64_t{m_firstOfPage} + m_pageSize) {
        m_items.back()->SetActive(true);
        ResetPageItems();
    }
    // An item of a page not shown leaves the shown page's items, and so the object's blinking,
    // as they are: the object's pages are read one item after another.
}

void ScreenObjectCommon::ShowPage(uint32_t page)
{
    const int64_t first = int64_t{page} * m_pageSize;
    if (m_firstOfPage == first) {
        return;
    }
    // Must come before m_firstOfPage changes, because ForCurrentPage finds the outgoing items
    // through it.
    ForCurrentPage([](BoundItem& item) { item.SetActive(false); });
    m_firstOfPage = static_cast<int32_t>(std::min<int64_t>(first, INT32_MAX));
    // RefreshPageItems skips pages that are not shown, so a text may be out of date and is
    // refreshed as its page appears.
    ForCurrentPage([](BoundItem& item) {
        item.SetActive(true);
        if (item.IsText()) {
            item.RefreshText();
        }
    });
    ResetPageItems();
    if (m_owner != nullptr) {
        m_owner->Invalidate();
    }
}

// Page 1 with a page size of 3 ends at index 5. A page that is not complete has no last item and
// gives null, as does a page size of 0.
BoundItem* ScreenObjectCommon::LastItemOfPage(uint32_t page) const
{
    const int64_t index = (int64_t{page} + 1) * m_pageSize - 1;
    return index >= 0 && index < static_cast<int64_t>(m_items.size()) ? m_items[static_cast<std::size_t>(index)].get()
                                                                       : nullptr;
}

bool ScreenObjectCommon::LastPageItemTransparent() const
{
    if (m_firstOfPage == -1) {
        return false;
    }
    const BoundItem* item = LastItemOfPage(CurrentPage());
    return item != nullptr && item->IsTransparent();
}

// No shown page counts as not transparent, but a shown page without items counts as transparent.
bool ScreenObjectCommon::PageItemsTransparent() const
{
    if (m_firstOfPage == -1) {
        return false;
    }
    if (m_pageSize == 0) {
        return true;
    }
    bool all = true;
    ForCurrentPage([&](const BoundItem& item) { all = all && item.IsTransparent(); });
    return all;
}

uint32_t ScreenObjectCommon::CurrentPage() const
{
    return m_pageSize == 0 || m_firstOfPage < 0 ? 0 : static_cast<uint32_t>(m_firstOfPage) / m_pageSize;
}

// Counts complete pages only: 7 items with a page size of 3 make 2.
uint32_t ScreenObjectCommon::PageCount() const
{
    return m_pageSize == 0 ? 0 : static_cast<uint32_t>(m_items.size() / m_pageSize);
}

void ScreenObjectCommon::ResetPageItems()
{
    if (m_owner != nullptr) {
        // Blinking is cleared before the items are told; in the reverse order, this would undo any
        // blinking they start for the owner.
        ScreenServicesSlot::Get().GetBlinkSet().Remove(m_owner);
    }
    ForCurrentPage([](BoundItem& item) { item.OnPageShown(); });
}

// The result tells whether the shown page holds a text at all, not whether a text changed.
bool ScreenObjectCommon::RefreshPageItems()
{
    bool any = false;
    ForCurrentPage([&](BoundItem& item) {
        if (item.IsText()) {
            item.RefreshText();
            any = true;
        }
    });
    return any;
}

void ScreenObjectCommon::SetHeaderValues(bool headerFlag, uint16_t typeId, int32_t objectId)
{
    m_headerFlag = headerFlag;
    m_typeId = typeId;
    m_objectId = objectId;
}

// This and the two methods below reach the items of all pages, not just the shown one.
void ScreenObjectCommon::NotifyItemsA()
{
    for (const auto& item : m_items) {
        item->OnOwnerActivated();
    }
}

void ScreenObjectCommon::NotifyItemsB()
{
    for (const auto& item : m_items) {
        item->OnOwnerDeactivated();
    }
}

void ScreenObjectCommon::NotifyItemsC()
{
    for (const auto& item : m_items) {
        item->OnOwnerClosing();
    }
}
