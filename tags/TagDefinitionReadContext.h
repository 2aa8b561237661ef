#pragma once
// Everything the tag definition reader works with: the container's place in the project file,
// the project root, the maker of system values and what the reader leaves for the set-up.

#include "tags/ProjectRootTagsAbs.h"
#include "tags/SectionSource.h"
#include "tags/TagLimits.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class BitTagValue;

// Makes the values of the system-value tag types (bool 0x20, unsigned 32-bit 0x21, text 0x22,
// function 0x23) by system value id. An unknown function id throws (the reading stops with it).
class SystemValueCreatorAbs {
public:
    virtual ~SystemValueCreatorAbs() = default;
    virtual std::unique_ptr<TagValue> CreateBoolValue(std::uint8_t id) = 0;
    virtual std::unique_ptr<TagValue> CreateUInt32Value(std::uint8_t id) = 0;
    virtual std::unique_ptr<TagValue> CreateTextValue(std::uint8_t id) = 0;
    virtual std::unique_ptr<TagValue> CreateFunctionValue(std::uint8_t id) = 0;
};

// Bit values and the ids of their linked tags, resolved by the set-up once all tags exist.
using ExtensionLinkMap = std::map<BitTagValue*, std::uint32_t>;

struct TagDefinitionReadContext {
    TagDefinitionReadContext(std::uint32_t tagCount, SectionSource& section, std::uint64_t start, ExtensionLinkMap& linkMap,
                             ProjectRootTagsAbs& tagsRoot, SystemValueCreatorAbs& systemValueCreator)
        : count(tagCount), source(section), position(start), links(linkMap), root(tagsRoot), systemValues(systemValueCreator)
    {
    }

    std::uint32_t count;
    SectionSource& source;
    std::uint64_t position;
    ExtensionLinkMap& links;
    ProjectRootTagsAbs& root;
    SystemValueCreatorAbs& systemValues;
    std::vector<std::unique_ptr<TagLimits>> pendingLimits;
};
