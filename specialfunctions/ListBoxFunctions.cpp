/*
 * Moves a list box's selection by finding the box through its object id and then mapping the
 * function id to one call on it.
 */
#include "specialfunctions/ListBoxFunctions.h"

#include "controls/lists/ListBox.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"

namespace SF {

std::int32_t ListBoxScroll::operator()(const Call& call) const
{
    ListBox* box = m_screens != nullptr ? m_screens->FindListBox(call.first.Value()) : nullptr;
    if (box == nullptr) {
        SystemMessage::PostErrorWithCode(kNotFound, call.first.Value(), SystemMessage::Action::None);
        return 0;
    }
    switch (call.id) {
    case 0x1600: box->SelectFirst(); break;
    case 0x1601: box->SelectLast(); break;
    case 0x1602: box->SelectPrevious(); break;
    case 0x1603: box->SelectNext(); break;
    case 0x1604: box->PageUp(); break;
    case 0x1605: box->PageDown(); break;
    // Only the low 16 bits count, and they are read as signed: 65535 becomes -1 and 70000 becomes
    // 4464.
    case 0x1606: box->SelectIndexFromTag(static_cast<std::int16_t>(call.second.Value() & 0xFFFF)); break;
    case 0x1607: {
        const TagValue* tag = TagRegistry::Instance().Find(call.second.Value());
        // With an unknown tag id the selection stays as it is, and the call still returns 1.
        if (tag != nullptr) {
            box->SelectIndexFromTag(tag->AsInt32());
        }
        break;
    }
    default: return 0;
    }
    return 1;
}

} // namespace SF
