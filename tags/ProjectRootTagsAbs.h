#pragma once
// What the tag definition reader needs of the project root: the statistics of definition types,
// the registration of system values by id and the project's name table. The project root
// implements it; ProjectRootTagsRecording stands in until then and in tests.

#include <cstdint>
#include <string>

class TagValue;

class ProjectRootTagsAbs {
public:
    virtual ~ProjectRootTagsAbs() = default;
    // Records index as the first definition of that type when none is recorded yet.
    virtual void NoteFirstTagOfType(std::uint8_t type, std::uint32_t index) = 0;
    // For a type below 255: one more definition of that type and one more in total.
    virtual void CountTagType(std::uint8_t type) = 0;
    // The first definition index of the type; 0 when none.
    virtual std::uint32_t GetFirstTagOfType(std::uint8_t type) const = 0;
    // Appends value to the list of that system value id (the root does not own it).
    virtual void RegisterSystemValue(std::uint8_t id, TagValue* value) = 0;
    // The text of a name id from the project's name table; empty for an unknown id.
    virtual std::string NameTableLookupForward(std::uint32_t textId) const = 0;
};
