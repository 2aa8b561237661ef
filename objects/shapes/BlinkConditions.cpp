/*
 * Turns two blink settings into two active flags that a shape combines with the blink's off phase.
 * FromRecord stores the settings, Resolve then binds the tags and sets the first state, and
 * OnTagChanged keeps it current through Apply. The owner joins the shared blink set when a
 * condition holds, and the destructor gives the tags back.
 */
#include "objects/shapes/BlinkConditions.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/core/ScreenServices.h"
#include "platform/kit/CGUIObject.h"
#include "tags/TagValue.h"

BlinkConditions::~BlinkConditions()
{
    if (m_common != nullptr) {
        m_common->UnbindTag(m_c1.tag);
        m_common->UnbindTag(m_c2.tag);
    }
}

// Style byte 0x0E, for instance, gives condition 1 enabled, by tag and expecting 1, with condition
// 2 off. The tag pointers are overwritten without unbinding, so this must run before Resolve.
void BlinkConditions::FromRecord(BlinkConditions& into, ScreenObjectCommon* common, uint8_t styleByte, int32_t tagId1,
                                 int32_t tagId2)
{
    into.m_common = common;
    into.m_c1 = {(styleByte & 0x02) != 0, (styleByte & 0x04) != 0, static_cast<uint8_t>((styleByte >> 3) & 1), tagId1,
                 nullptr};
    into.m_c2 = {(styleByte & 0x10) != 0, (styleByte & 0x20) != 0, static_cast<uint8_t>((styleByte >> 6) & 1), tagId2,
                 nullptr};
    into.m_active1 = false;
    into.m_active2 = false;
}

void BlinkConditions::AddOwner()
{
    if (m_common != nullptr && m_common->GetOwner() != nullptr) {
        ScreenServicesSlot::Get().GetBlinkSet().Add(m_common->GetOwner());
    }
}

// Meant to run once after FromRecord, as each run binds the tags again. A tag condition with id -1
// stays inactive.
void BlinkConditions::Resolve()
{
    const auto resolve = [this](Condition& c, bool& active) {
        if (!c.enabled) {
            return;
        }
        if (!c.byTag) {
            active = true;
            return;
        }
        if (c.tagId != -1 && m_common != nullptr) {
            c.tag = m_common->BindTagById(c.tagId);
            if (c.tag != nullptr && static_cast<uint8_t>(c.tag->AsInt8()) == c.expected) {
                active = true;
                AddOwner();
            }
        }
    };
    resolve(m_c1, m_active1);
    resolve(m_c2, m_active2);
    if (m_active1 || m_active2) {
        AddOwner();
    }
}

void BlinkConditions::OnTagChanged(const DataModel::DataAbs* changed)
{
    if (m_c1.enabled && m_c1.byTag && m_c1.tag != nullptr && m_c1.tag->GetData() == changed) {
        Apply(m_c1, m_active1);
    }
    if (m_c2.enabled && m_c2.byTag && m_c2.tag != nullptr && m_c2.tag->GetData() == changed) {
        Apply(m_c2, m_active2);
    }
}

void BlinkConditions::Apply(const Condition& condition, bool& result)
{
    if (condition.tag->AsUInt8() == condition.expected) {
        AddOwner();
        result = true;
        return;
    }
    // Cleared before the test below, because result is one of the two flags it reads; if the other
    // condition still holds, the owner stays in the blink set.
    result = false;
    const bool bothByTag = m_c1.enabled && m_c1.byTag && m_c2.enabled && m_c2.byTag;
    if (!bothByTag || m_c1.expected != m_c2.expected || m_active1 || m_active2) {
        return;
    }
    CGUIObject* owner = m_common != nullptr ? m_common->GetOwner() : nullptr;
    if (owner == nullptr || !ScreenServicesSlot::Get().GetBlinkSet().Remove(owner)) {
        return;
    }
    // The blink's off phase may have left the owner hidden; a visibility condition that holds
    // keeps it hidden.
    if (!m_common->IsHiddenByConditions()) {
        owner->SetInvisible(false);
    }
    owner->Invalidate();
}
