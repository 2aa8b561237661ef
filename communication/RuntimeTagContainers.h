#pragma once
// The project's tags as their communications see them: simple tags, array elements and struct
// elements, each with its tag definition entry, its flags and its tag communication record.
// Built once during the set-up; registration, the start-up read and the subscriber set-up read
// them.

#include "communication/TagCommRecord.h"
#include "tags/TagDefinitionEntry.h"

#include <cstdint>
#include <iosfwd>
#include <unordered_map>
#include <vector>

class GatewayRelationTable;
class ProjectAbs;

namespace ElementFlag {
inline constexpr std::uint8_t ReadAtStartup = 0x01;
inline constexpr std::uint8_t Created = 0x02;
inline constexpr std::uint8_t Subscribed = 0x04;   // set at creation; cleared for the date/time words
inline constexpr std::uint8_t InUse = 0x08;        // the system words are always in use
inline constexpr std::uint8_t GatewayMember = 0x10;
inline constexpr std::uint8_t Master = 0x20;       // reads its own value (not a gateway slave)
inline constexpr std::uint8_t Registered = 0x40;
inline constexpr std::uint8_t AtCreation = Created | Subscribed | Master; // 0x26
} // namespace ElementFlag

struct TagElementRecord {
    TagDefinitionEntry entry;
    std::uint8_t flags = ElementFlag::AtCreation;
    std::uint8_t masterCommIndex = 255;
    const TagCommRecord* record = nullptr;

    bool IsGatewaySlave() const
    {
        return (flags & ElementFlag::GatewayMember) && !(flags & ElementFlag::Master);
    }
};

struct StructElementRecord {
    TagDefinitionEntry entry;
    std::uint8_t flags = ElementFlag::AtCreation;
    std::uint8_t masterCommIndex = 255;
    const StructMemberRecord* member = nullptr;
    const TagCommRecord* record = nullptr;

    bool IsGatewaySlave() const
    {
        return (flags & ElementFlag::GatewayMember) && !(flags & ElementFlag::Master);
    }
};

struct ArrayTagContainer {
    const TagCommRecord* record = nullptr;
    std::int32_t recordIndex = -1;
    std::vector<TagElementRecord> elements;
    std::uint8_t flags = 0; // bit 0: registered
};

struct StructTagContainer {
    const TagCommRecord* record = nullptr;
    std::int32_t recordIndex = -1;
    std::vector<StructElementRecord> elements;
    std::uint8_t flags = 0;
};

struct RuntimeTagContainers {
    std::unordered_multimap<const TagCommRecord*, TagElementRecord> simple;
    std::unordered_map<const TagCommRecord*, ArrayTagContainer> arrays;
    std::unordered_map<const TagCommRecord*, StructTagContainer> structs;

    RuntimeTagContainers() : simple(11), arrays(11), structs(11)
    {
        simple.max_load_factor(1.0f);
        arrays.max_load_factor(1.0f);
        structs.max_load_factor(1.0f);
    }
};

// A modifier of the elements as they are made: may change the flags, the master communication
// index and byte 5 of the element's definition copy.
class TagCreatorModifierAbs {
public:
    virtual ~TagCreatorModifierAbs() = default;
    virtual void ModifyStructElement(StructElementRecord& element) = 0;
    virtual void ModifyArrayElement(TagElementRecord& element) = 0;
    virtual void ModifySimpleTag(TagElementRecord& element) = 0;
};

// Builds the containers from the definition entries (SectionFormatError, "Tag definitions: ...",
// for a record or member index beyond its table), adds placeholders for struct members without
// a tag and sorts the elements by their element index.
void BuildRuntimeTagContainers(const std::vector<TagDefinitionEntry>& entries,
                               const std::vector<TagCommRecord>& records,
                               const std::vector<TagCreatorModifierAbs*>& modifiers, RuntimeTagContainers& containers);

// The debug printout of every container.
void PrintTagsAfterDeserialization(ProjectAbs& project, const RuntimeTagContainers& containers, std::ostream& out);

namespace KTN::DeSer::Tag {

// System words: 240 and 241 are always in use and read their own value; 242 (the date/time
// words) is in use but never subscribed.
class TagCreatorModifierSysTags final : public TagCreatorModifierAbs {
public:
    void ModifyStructElement(StructElementRecord& element) override;
    void ModifyArrayElement(TagElementRecord& element) override;
    void ModifySimpleTag(TagElementRecord& element) override;
};

// Gateway members: masters get the member and master flags, slaves the member flag and the
// communication index of their master. An invalid gateway, or a slave whose master belongs to
// no communication, fails with SectionFormatError ("Gateway pair list: tag 5: ...") that keeps
// the text of InvalidGateway or RetrievingCommIndexFromTagIdFailed.
class TagCreatorModifierGateway final : public TagCreatorModifierAbs {
public:
    TagCreatorModifierGateway(const GatewayRelationTable& pairs, const std::vector<TagCommRecord>& records,
                              const std::vector<TagDefinitionEntry>& entries);
    void ModifyStructElement(StructElementRecord& element) override;
    void ModifyArrayElement(TagElementRecord& element) override;
    void ModifySimpleTag(TagElementRecord& element) override;

private:
    template <class Element>
    void Modify(Element& element);
    template <class Element>
    void ModifyTag(Element& element);

    const GatewayRelationTable& m_pairs;
    std::unordered_map<std::uint32_t, std::uint8_t> m_commIndexOfTag;
};

} // namespace KTN::DeSer::Tag
