/*
 * Keeps one displayable value bound for its object and runs the object's helper when that value's
 * tag changes, before the common refresh. A pushed holder stands in for the value while both stay
 * bound. Popping it restores the value and runs the helper at once, since changes made in between
 * ran none for it.
 */
#include "objects/core/ScreenObjectCommonTagRef.h"

#include "platform/kit/CGUIObject.h"
#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

ScreenObjectCommonTagRef::ScreenObjectCommonTagRef(CGUIObject* owner, TagBinderAbs* tagBinder,
                                                   DisplayableValue* holder, bool touchable, bool longClickMode,
                                                   bool doubleClickMode)
    : ScreenObjectCommon(owner, tagBinder, touchable, longClickMode, doubleClickMode), m_tagRef(holder)
{
    BindTagRef(m_tagRef);
}

ScreenObjectCommonTagRef::~ScreenObjectCommonTagRef()
{
    BeginDestruction();
    // While a holder is pushed, the member's own value is the previous one; that one is deleted,
    // the pushed holder only unbound.
    DisplayableValue* own = m_previousTagRef != nullptr ? m_previousTagRef : m_tagRef;
    if (m_previousTagRef != nullptr) {
        UnbindTagRef(m_tagRef);
    }
    UnbindTagRef(own);
    if (m_ownsTagRef) {
        delete own;
    }
}

void ScreenObjectCommonTagRef::Refresh(DataModel::DataAbs* changed)
{
    // Only the holder now in place counts: a change of a tag that just the previous value uses
    // still reaches the common refresh.
    const TagValue* tag = m_tagRef != nullptr ? m_tagRef->GetValue() : nullptr;
    if (tag != nullptr && tag->GetData() == changed) {
        CallHelper();
    }
    ScreenObjectCommon::Refresh(changed);
}

void ScreenObjectCommonTagRef::RunHelperIfVisible(intptr_t a, intptr_t b)
{
    if (OwnerInvisible()) {
        return;
    }
    CallHelper(a, b);
    if (m_refreshTexts) {
        RefreshPageItems();
    }
}

void ScreenObjectCommonTagRef::PushTagRef(DisplayableValue* holder)
{
    if (holder == nullptr) {
        return;
    }
    m_previousTagRef = m_tagRef;
    m_tagRef = holder;
    BindTagRef(holder);
}

void ScreenObjectCommonTagRef::PopTagRef()
{
    if (m_previousTagRef == nullptr) {
        return;
    }
    UnbindTagRef(m_tagRef);
    m_tagRef = m_previousTagRef;
    m_previousTagRef = nullptr;
    CallHelper();
}

bool ScreenObjectCommonTagRef::IsFormatStale() const { return m_tagRef != nullptr && m_tagRef->IsFormatStale(); }
