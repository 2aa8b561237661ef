#pragma once
// The registry of the system values by id: the values belong to the tag model, the registry
// only lists them, in registration order.

#include "communication/ProjectAbs.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

class TagValue;


class SystemValueRegistry {
public:
    void Register(uint32_t id, TagValue* value) { m_values[id].push_back(value); }
    // The first value of the id; throws UnkownSystemValueID when there is none.
    TagValue* Get(uint32_t id) const;
    // Every value of the id; throws UnkownSystemValueID for an id never registered.
    const std::vector<TagValue*>& List(uint32_t id) const;
    bool Has(uint32_t id) const;

private:
    std::map<uint32_t, std::vector<TagValue*>> m_values;
};
