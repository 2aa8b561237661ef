/*
 * Groups the tag definitions by the communication record they name, into simple, array and struct
 * containers. Each definition becomes an element that passes through the modifiers in list order
 * before it is filed; afterwards struct gaps are filled and the elements are sorted by index. The
 * two modifiers adjust the elements for system functions and for gateway roles, and the latter
 * needs its pair table filled before it is constructed. The containers are keyed by the addresses
 * of the records, so the record vector must outlive them and must not be reallocated. A printer
 * can write the result out for debugging.
 */
#include "communication/RuntimeTagContainers.h"

#include "communication/CommunicationErrors.h"
#include "communication/GatewayRelationTable.h"
#include "communication/ProjectAbs.h"
#include "tags/TagValue.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

const char* const DefinitionsSection = "Tag definitions";

std::string DefinitionLabel(const TagDefinitionEntry& entry) { return "definition " + std::to_string(entry.tagId); }

// The record a definition names; one past the table is a damaged definition.
const TagCommRecord& RecordOf(const TagDefinitionEntry& entry, const std::vector<TagCommRecord>& records)
{
    // With three records, index 3 is the first to be refused. Callers skip 0xFFFFFFFF beforehand,
    // since here it would count as damage.
    const std::uint32_t index = entry.GetCommRecordIndex();
    if (index >= records.size()) {
        throw SectionFormatError(DefinitionsSection, DefinitionLabel(entry) + " names the tag communication record " +
                                                         std::to_string(index) + ", but there are " +
                                                         std::to_string(records.size()));
    }
    return records[index];
}

std::uint8_t StartupBit(const TagCommRecord& record)
{
    // The start-up bit has the same position in the record's flags and in an element's, so the
    // masked value can be merged in unchanged.
    return record.Flags() & ElementFlag::ReadAtStartup;
}

void SetCommIndex(const TagDefinitionEntry& entry, std::uint8_t commIndex)
{
    // A definition may have no value object; then there is nothing to mark.
    if (entry.value) {
        entry.value->SetCommIndex(commIndex);
    }
}

template <class Element>
void ApplySysTags(Element& element)
{
    // This is the element's own copy of the definition, so the list the elements were built from
    // stays unchanged.
    std::uint8_t& byte5 = element.entry.definition[5];
    // The first two system functions win over the third when several are set. Example: flags 0x03
    // become 0x0D, and a definition byte of 0x03 becomes 0x05; only the flags gain bit 0x08.
    if (element.entry.systemFunction[0] || element.entry.systemFunction[1]) {
        element.flags = static_cast<std::uint8_t>((element.flags | 0x0C) & ~0x02);
        byte5 = static_cast<std::uint8_t>((byte5 | 0x04) & ~0x02);
    } else if (element.entry.systemFunction[2]) {
        // Here both bits 0x02 and 0x04 go: flags 0x07 become 0x09, and a definition byte of 0x07
        // becomes 0x01.
        element.flags = static_cast<std::uint8_t>((element.flags | 0x08) & ~0x06);
        byte5 = static_cast<std::uint8_t>(byte5 & ~0x06);
    }
}

template <class Element>
bool ByElementIndex(const Element& a, const Element& b)
{
    return a.entry.GetElementIndex() < b.entry.GetElementIndex();
}

// Adds an element to the container of its record, which the first element of the record sets
// up; the element takes the record's start-up bit and communication.
template <class Container, class Element>
void AddToContainer(Container& container, Element element, const TagCommRecord& record, std::uint32_t index)
{
    if (!container.record) {
        container.record = &record;
        container.elements.reserve(record.Count());
    }
    // -1 marks a container whose record index has not been set yet.
    if (container.recordIndex == -1) {
        container.recordIndex = static_cast<std::int32_t>(index);
    }
    // The modifiers have already run, so merging the start-up bit again keeps it set even if one
    // of them cleared it.
    element.flags = static_cast<std::uint8_t>(element.flags | StartupBit(record));
    SetCommIndex(element.entry, record.CommIndex());
    container.elements.push_back(std::move(element));
}

} // namespace

// Fills the containers in one pass over the definitions, followed by a pass for struct gaps and
// one for the order. A damaged definition throws SectionFormatError and ends the build, with the
// elements of earlier definitions already in the containers.
void BuildRuntimeTagContainers(const std::vector<TagDefinitionEntry>& entries, const std::vector<TagCommRecord>& records,
                               const std::vector<TagCreatorModifierAbs*>& modifiers, RuntimeTagContainers& containers)
{
    for (const TagDefinitionEntry& entry : entries) {
        const std::uint32_t index = entry.GetCommRecordIndex();
        // This index means the definition belongs to no communication record, so it gets no
        // element; RecordOf would reject it.
        if (index == 0xFFFFFFFF) {
            continue;
        }
        const TagCommRecord& record = RecordOf(entry, records);
        const std::uint8_t flags = static_cast<std::uint8_t>(ElementFlag::AtCreation | StartupBit(record));
        if (record.HasMembers()) {
            const std::uint32_t member = entry.GetElementIndex();
            // Guards the member access below and also the marking of present members later, which
            // uses the same index unchecked.
            if (member >= record.members->size()) {
                throw SectionFormatError(DefinitionsSection, DefinitionLabel(entry) + " names the member " +
                                                                 std::to_string(member) + " of the tag communication record " +
                                                                 std::to_string(index) + ", which has " +
                                                                 std::to_string(record.members->size()) + " members");
            }
            // 255 stands for no master communication; the gateway modifier replaces it for slaves
            // only.
            StructElementRecord element{entry, flags, 255, &(*record.members)[member], &record};
            for (TagCreatorModifierAbs* modifier : modifiers) {
                modifier->ModifyStructElement(element);
            }
            AddToContainer(containers.structs[&record], std::move(element), record, index);
        } else if (record.Count() != 0) {
            // A record without members but with a count is an array; one with neither is a simple
            // tag.
            TagElementRecord element{entry, flags, 255, &record};
            for (TagCreatorModifierAbs* modifier : modifiers) {
                modifier->ModifyArrayElement(element);
            }
            AddToContainer(containers.arrays[&record], std::move(element), record, index);
        } else {
            TagElementRecord element{entry, flags, 255, &record};
            // Simple tags do not go through AddToContainer, so their communication is set here.
            SetCommIndex(element.entry, record.CommIndex());
            for (TagCreatorModifierAbs* modifier : modifiers) {
                modifier->ModifySimpleTag(element);
            }
            containers.simple.emplace(&record, std::move(element));
        }
    }

    // Struct members without a tag still take their place.
    for (auto& [record, container] : containers.structs) {
        const std::size_t count = record->MemberCount();
        // Marks which members have a tag, so that the gaps can be found without searching the
        // elements for each member.
        std::vector<bool> present(count, false);
        for (const StructElementRecord& element : container.elements) {
            present[element.entry.GetElementIndex()] = true;
        }
        for (std::size_t member = 0; member < count; ++member) {
            if (present[member]) {
                continue;
            }
            // A placeholder goes straight into the container: it passes through no modifier and
            // gets no communication index.
            TagDefinitionEntry placeholder;
            placeholder.definition.fill(0xFF);
            placeholder.definition[5] = 0;
            for (int i = 0; i < 4; ++i) {
                // Stores the member index in bytes 12 to 15, lowest byte first, which gives the
                // placeholder its place in the sort below. Member 300 (0x12C) is written as 0x2C,
                // 0x01, 0, 0.
                placeholder.definition[12 + i] = static_cast<std::uint8_t>(member >> (8 * i));
            }
            container.elements.push_back({placeholder,
                                          static_cast<std::uint8_t>(ElementFlag::AtCreation | StartupBit(*record)), 255,
                                          &(*record->members)[member], record});
        }
    }
    // Sorting has to follow the gap filling, because placeholders are appended at the end. The
    // sort is stable, so elements with equal indexes keep the order of their definitions.
    for (auto& [record, container] : containers.arrays) {
        std::stable_sort(container.elements.begin(), container.elements.end(), ByElementIndex<TagElementRecord>);
    }
    for (auto& [record, container] : containers.structs) {
        std::stable_sort(container.elements.begin(), container.elements.end(), ByElementIndex<StructElementRecord>);
    }
}

namespace {

// Writes the containers as indented text. The current indent is shared state, so each Indent needs
// its Outdent before the next section starts.
class TagDebugPrinter {
public:
    TagDebugPrinter(ProjectAbs& project, std::ostream& out) : m_project(project), m_out(out) {}

    void Indent() { m_indent += "   "; }
    // Removes one level of three characters; with less than that left it empties the indent
    // instead of letting the unsigned size wrap.
    void Outdent() { m_indent.resize(m_indent.size() >= 3 ? m_indent.size() - 3 : 0); }

    // Ends the line, unlike Fields, which leaves a trailing comma so that the caller can add more.
    void Common(const TagDefinitionEntry& entry, std::uint8_t flags)
    {
        Fields(entry);
        m_out << "isMaster=" << ((flags & ElementFlag::Master) ? "yes" : "no") << "\n";
    }

    void Fields(const TagDefinitionEntry& entry)
    {
        m_out << "tag_id=";
        if (entry.tagId == 0xFFFFFFFF) {
            m_out << "<invalid>";
        } else {
            m_out << entry.tagId;
        }
        m_out << ", comm_index=";
        // A definition without a value object is shown like one whose communication is not set.
        const std::uint8_t comm = entry.value ? entry.value->GetCommIndex() : 255;
        if (comm == 255) {
            m_out << "<invalid>";
        } else {
            // Without the cast the 8-bit number would be printed as a character.
            m_out << static_cast<unsigned>(comm);
        }
        // The casts make the stream print addresses, whatever the pointers' types are.
        m_out << ", pValue=" << static_cast<const void*>(entry.value) << ", pData=" << static_cast<const void*>(entry.data)
              << ", ";
    }

    void Print(const RuntimeTagContainers& containers)
    {
        m_out << "=====================================================\n"
              << "Debug printout showing the tags after deserialization\n"
              << "=====================================================\n\n";
        m_out << "Simple tags:\n============\n";
        Indent();
        for (const auto& [record, element] : containers.simple) {
            m_out << m_indent << m_project.GetTagName(record->NameId()) << ": ";
            Common(element.entry, element.flags);
        }
        Outdent();
        m_out << "\nArray tags:\n============\n";
        Indent();
        for (const auto& [record, container] : containers.arrays) {
            m_out << m_indent << m_project.GetTagName(record->NameId()) << ": TagCount=" << record->Count() << "\n";
            Indent();
            for (const TagElementRecord& element : container.elements) {
                m_out << m_indent << "element_index=" << element.entry.GetElementIndex() << ", ";
                Common(element.entry, element.flags);
            }
            Outdent();
        }
        Outdent();
        m_out << "\nStruct tags:\n============\n";
        Indent();
        for (const auto& [record, container] : containers.structs) {
            m_out << m_indent << m_project.GetTagName(record->NameId()) << ": TagCount=" << record->Count() << "\n";
            Indent();
            for (const StructElementRecord& element : container.elements) {
                // An entry that opens a substructure carries a marker instead of a name id, so it
                // must not be looked up; only its index and nesting level are printed.
                const bool named = element.member->NameId() != StructMemberRecord::SubstructureBegins;
                m_out << m_indent
                      << (named ? m_project.GetTagName(element.member->NameId()) + ": " : "<begin substructure>: ");
                m_out << "element_index=" << element.entry.GetElementIndex()
                      << ", nestedLevel=" << static_cast<unsigned>(element.member->Level());
                if (named) {
                    m_out << ", ";
                    Fields(element.entry);
                    m_out << "array_index=";
                    if (element.member->HasArrayIndex()) {
                        m_out << element.member->ArrayIndex();
                    } else {
                        m_out << "<invalid>";
                    }
                    // Written here and not through Common, because the array index comes before it
                    // and the line end is shared with the substructure case.
                    m_out << ", isMaster=" << ((element.flags & ElementFlag::Master) ? "yes" : "no");
                }
                m_out << "\n";
            }
            Outdent();
        }
        Outdent();
        m_out << "=====================================================\n";
    }

private:
    ProjectAbs& m_project;
    std::ostream& m_out;
    std::string m_indent;
};

} // namespace

void PrintTagsAfterDeserialization(ProjectAbs& project, const RuntimeTagContainers& containers, std::ostream& out)
{
    TagDebugPrinter(project, out).Print(containers);
}

namespace KTN::DeSer::Tag {

// Struct elements and other elements are separate types with the same flags and entry fields, so
// the three overrides share one template.
void TagCreatorModifierSysTags::ModifyStructElement(StructElementRecord& element)
{
    ApplySysTags(element);
}

void TagCreatorModifierSysTags::ModifyArrayElement(TagElementRecord& element)
{
    ApplySysTags(element);
}

void TagCreatorModifierSysTags::ModifySimpleTag(TagElementRecord& element)
{
    ApplySysTags(element);
}

// The pair table must be complete by now: the slaves of a master added later would find no
// communication in ModifyTag.
TagCreatorModifierGateway::TagCreatorModifierGateway(const GatewayRelationTable& pairs,
                                                     const std::vector<TagCommRecord>& records,
                                                     const std::vector<TagDefinitionEntry>& entries)
    : m_pairs(pairs)
{
    // Only a slave's master is looked up, and a project without gateways has none: a map of every
    // tag was a per-tag cost of each start. Every definition's record is still checked here.
    for (const TagDefinitionEntry& entry : entries) {
        if (entry.GetCommRecordIndex() == 0xFFFFFFFF) {
            continue;
        }
        const TagCommRecord& record = RecordOf(entry, records);
        // The size test spares the lookup for every tag when the project has no gateway pairs.
        if (pairs.Size() != 0 && pairs.ByMaster().count(entry.tagId) != 0) {
            m_commIndexOfTag[entry.tagId] = record.CommIndex();
        }
    }
}

template <class Element>
void TagCreatorModifierGateway::Modify(Element& element)
{
    // Every element needs a real id here, even in a project without gateways. This error is thrown
    // outside the try block, so it reaches the caller without the section name.
    if (element.entry.tagId == 0xFFFFFFFF) {
        throw InvalidTagID();
    }
    // Errors from the role lookup do not say which tag they concern, so they are rethrown as
    // section errors with its id.
    try {
        ModifyTag(element);
    } catch (const InvalidGateway& error) {
        throw SectionFormatError(GatewayPairReader::SectionName,
                                 "tag " + std::to_string(element.entry.tagId) + ": " + error.what());
    } catch (const KTN::Utility::Exception& error) {
        throw SectionFormatError(GatewayPairReader::SectionName,
                                 "tag " + std::to_string(element.entry.tagId) + ": " + error.what());
    }
}

template <class Element>
void TagCreatorModifierGateway::ModifyTag(Element& element)
{
    const GatewayRole role = m_pairs.GetRole(element.entry.tagId);
    if (role.role == GatewayRole::Master) {
        // A master keeps 255 as its master communication, since it has none above it.
        element.flags |= ElementFlag::GatewayMember | ElementFlag::Master;
    } else if (role.role == GatewayRole::Slave) {
        if (role.masterTagId == 0xFFFFFFFF) {
            throw InvalidTagID();
        }
        const auto it = m_commIndexOfTag.find(role.masterTagId);
        // Happens when a pair names a master that no definition with a communication record has.
        // Example: for the pair (10, 20) with no such definition of tag 10, the build fails at tag
        // 20.
        if (it == m_commIndexOfTag.end()) {
            throw RetrievingCommIndexFromTagIdFailed();
        }
        // The slave joins the gateway but loses any master bit it had, and it takes over the
        // number of its master's communication, not its own.
        element.flags = static_cast<std::uint8_t>((element.flags | ElementFlag::GatewayMember) & ~ElementFlag::Master);
        element.masterCommIndex = it->second;
    }
}

void TagCreatorModifierGateway::ModifyStructElement(StructElementRecord& element)
{
    Modify(element);
}

void TagCreatorModifierGateway::ModifyArrayElement(TagElementRecord& element)
{
    Modify(element);
}

void TagCreatorModifierGateway::ModifySimpleTag(TagElementRecord& element)
{
    Modify(element);
}

} // namespace KTN::DeSer::Tag
