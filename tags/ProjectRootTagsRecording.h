#pragma once
// An in-memory ProjectRootTagsAbs: keeps the type statistics and the system values it is given
// and answers names from a map that the caller fills.

#include "tags/ProjectRootTagsAbs.h"

#include <map>
#include <vector>

class ProjectRootTagsRecording : public ProjectRootTagsAbs {
public:
    void NoteFirstTagOfType(std::uint8_t type, std::uint32_t index) override { firstOfType.emplace(type, index); }
    void CountTagType(std::uint8_t type) override
    {
        if (type < 255) {
            ++countOfType[type];
            ++total;
        }
    }
    std::uint32_t GetFirstTagOfType(std::uint8_t type) const override
    {
        const auto found = firstOfType.find(type);
        return found == firstOfType.end() ? 0 : found->second;
    }
    void RegisterSystemValue(std::uint8_t id, TagValue* value) override { systemValues[id].push_back(value); }
    std::string NameTableLookupForward(std::uint32_t textId) const override
    {
        const auto found = names.find(textId);
        return found == names.end() ? std::string() : found->second;
    }

    std::map<std::uint8_t, std::uint32_t> firstOfType;
    std::map<std::uint8_t, std::uint32_t> countOfType;
    std::uint32_t total = 0;
    std::map<std::uint8_t, std::vector<TagValue*>> systemValues;
    std::map<std::uint32_t, std::string> names;
};
