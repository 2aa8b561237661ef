#pragma once
// Hands every tag of the runtime tag containers to its communication: first the PLC clock tags
// as special tags (removed from the containers), then all simple, array and struct tags.

#include "communication/RuntimeTagContainers.h"
#include "communication/TagCommRecord.h"
#include "platform/lq/CommTag.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommunicationTable;

namespace Tag::CS {
class ServiceVRN;
}

struct TagRegistrationContext {
    CommunicationTable& table;
    const AddressStringTable& strings;
    Tag::CS::ServiceVRN* controlStatus = nullptr;
    std::vector<bool> created; // per communication index, set by the main pass
};

bool RegisterWithCommunication(TagRegistrationContext& context, lq::Core::Tag::Base& tag, std::uint8_t commIndex);
std::shared_ptr<lq::Core::TagAddress::Bag> BuildTagAddress(TagRegistrationContext& context, const TagCommRecord& record);
std::shared_ptr<lq::Core::TagAddress::Bag> BuildElementAddress(TagRegistrationContext& context, std::uint8_t commIndex,
                                                               const std::string& name, std::int32_t index);

// From an element (the first of a composite) and its communication record.
template <class Element>
std::uint32_t ComputeAccessMode(const Element& element)
{
    std::uint32_t mode = 0;
    if (element.entry.systemFunction[2]) {
        return lq::Core::Tag::Access::DateTime;
    }
    if (element.flags & ElementFlag::Master) {
        const std::uint8_t f = element.record->Flags();
        mode = ((f & 0x04) ? 4u : 0u) + ((f & 0x03) ? 1u : 0u) + ((f & 0x08) ? 2u : 0u);
    } else {
        mode = lq::Core::Tag::Access::Write; // a gateway slave
    }
    if (element.entry.systemFunction[1]) {
        mode |= lq::Core::Tag::Access::LifeSign;
    }
    return mode;
}

// "0", "0 and 2", "0, 2 and 3".
std::string FormatIndexList(const std::vector<unsigned>& indices);

void RegisterSpecialTags(TagRegistrationContext& context, RuntimeTagContainers& containers);
void RegisterAllTags(TagRegistrationContext& context, RuntimeTagContainers& containers);
