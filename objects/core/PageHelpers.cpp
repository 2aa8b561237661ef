/*
 * Chooses the page of a screen object from its tag, by a single bit, the value, the lowest set bit
 * or a comparison, or just has the owner redrawn. The page helpers share one lookup that yields
 * null when the owner is hidden or no tag is there, and then return false without touching the
 * page. Their constructors call Execute themselves, so the common member must already have its
 * owner and tag for that first run to have an effect.
 */
#include "objects/core/PageHelpers.h"

#include "objects/core/ScreenObjectCommon.h"
#include "platform/kit/CGUIObject.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <bit>

namespace {

// The object's own tag, unless the owner is hidden.
TagValue* PageHelperTag(const ScreenObjectCommon& common)
{
    const CGUIObject* owner = common.GetOwner();
    if (owner != nullptr && owner->Invisible) {
        return nullptr;
    }
    const DisplayableValue* holder = common.GetTagRef();
    return holder != nullptr ? holder->GetValue() : nullptr;
}

} // namespace

PageFromBitHelper::PageFromBitHelper(ScreenObjectCommon& common, uint16_t bit) : m_common(common), m_bit(bit)
{
    Execute(0, 0);
}

bool PageFromBitHelper::Execute(intptr_t, intptr_t)
{
    const TagValue* tag = PageHelperTag(m_common);
    if (tag == nullptr) {
        return false;
    }
    // Shifting a 64-bit value by 64 or more is undefined, so such a bit number counts as not set.
    const bool set = m_bit < 64 && ((tag->AsUInt64() >> m_bit) & 1) != 0;
    m_common.ShowPage(set ? 1 : 0);
    return true;
}

PageFromValueHelper::PageFromValueHelper(ScreenObjectCommon& common) : m_common(common) { Execute(0, 0); }

bool PageFromValueHelper::Execute(intptr_t, intptr_t)
{
    const TagValue* tag = PageHelperTag(m_common);
    if (tag == nullptr) {
        return false;
    }
    // Without pages the unsigned subtraction gives the largest page, which shows nothing.
    m_common.ShowPage(std::min(tag->AsUInt32(), m_common.PageCount() - 1));
    return true;
}

// The width is fixed here, while other helpers ask for the page count on each run. Five pages give
// width 4; the cap of 64 is the number of bits in the value read.
PageFromLowestBitHelper::PageFromLowestBitHelper(ScreenObjectCommon& common, uint32_t pageCount)
    : m_common(common), m_width(static_cast<uint16_t>(pageCount == 0 ? 0 : std::min<uint32_t>(pageCount - 1, 64)))
{
    Execute(0, 0);
}

bool PageFromLowestBitHelper::Execute(intptr_t, intptr_t)
{
    const TagValue* tag = PageHelperTag(m_common);
    if (tag == nullptr) {
        return false;
    }
    const uint64_t value = tag->AsUInt64();
    // With width 4, value 8 shows page 3; value 32 has its lowest bit at 5 and shows page 4, as
    // does value 0.
    const int lowest = value == 0 ? 64 : std::countr_zero(value);
    m_common.ShowPage(static_cast<uint32_t>(std::min<int>(lowest, m_width)));
    return true;
}

PageFromEqualityHelper::PageFromEqualityHelper(ScreenObjectCommon& common, uint32_t constant)
    : m_common(common), m_constant(constant)
{
    Execute(0, 0);
}

bool PageFromEqualityHelper::Execute(intptr_t, intptr_t)
{
    const TagValue* tag = PageHelperTag(m_common);
    if (tag == nullptr) {
        return false;
    }
    const uint32_t page = tag->AsUInt32() == m_constant ? 1 : 0;
    // True is returned even if the page does not exist and the shown one stays.
    if (page < m_common.PageCount()) {
        m_common.ShowPage(page);
    }
    return true;
}

// The tag is not consulted here, so an owner without one is invalidated too.
bool InvalidateOwnerHelper::Execute(intptr_t, intptr_t)
{
    CGUIObject* owner = m_common.GetOwner();
    if (owner == nullptr || owner->Invisible) {
        return false;
    }
    owner->Invalidate();
    return true;
}
