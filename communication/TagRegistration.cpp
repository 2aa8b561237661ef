/*
 * Turns the runtime tag containers into tags of the communication library and registers each with
 * the communication its record names. RegisterSpecialTags has to run first: it takes the clock
 * tags out of the containers, and RegisterAllTags then handles the simple tags, arrays and
 * structures that remain. Addresses come from the creator of the communication, which works either
 * with numbers or with symbolic names. A tag that can't be registered is left without its
 * Registered flag and the work goes on, while a damaged record throws and ends the set-up.
 */
#include "communication/TagRegistration.h"

#include "communication/CommTags.h"
#include "communication/CommunicationErrors.h"
#include "communication/CommunicationIdentifiers.h"
#include "communication/CommunicationTable.h"
#include "communication/ControlStatusService.h"
#include "communication/DateTimeSource.h"
#include "utility/SystemMessagePosters.h"
#include "tags/TagValue.h"


namespace TA = lq::Core::TagAddress;

namespace {

std::shared_ptr<TA::Bag> Copy(const std::shared_ptr<TA::Bag>& bag)
{
    return std::make_shared<TA::Bag>(*bag);
}

// A bag that nobody else holds becomes the tag's own as it is: copying clones every value, and a
// project's start built and threw away a copy for each of its tags.
std::shared_ptr<TA::Bag> Own(std::shared_ptr<TA::Bag> bag)
{
    // The caller has to move its pointer in. Passing a copy of the pointer would raise the count
    // to 2 and force the clone that this function is there to spare.
    return bag.use_count() == 1 ? std::move(bag) : Copy(bag);
}

template <class Element>
std::uint16_t LifeTimeCycle(TagRegistrationContext& context, const Element& element)
{
    // With this system function set, the cycle comes from the communication as a whole, and the
    // cycle in the tag's own record is not used.
    if (element.entry.systemFunction[1]) {
        return GetCommunicationLifeTimeCycle(context.table, element.record->CommIndex());
    }
    return element.record->Cycle();
}

bool RegisterSimpleTag(TagRegistrationContext& context, const TagElementRecord& element)
{
    auto bag = BuildTagAddress(context, *element.record);
    if (!bag) {
        return false;
    }
    SimpleCommTag tag(element.entry.data, Own(std::move(bag)), LifeTimeCycle(context, element),
                      ComputeAccessMode(element));
    // The index is taken from the tag value here, while arrays and structures take it from the
    // record. Without a value it becomes 255, which RegisterWithCommunication answers with
    // InvalidCommIndex.
    const std::uint8_t comm = element.entry.value ? element.entry.value->GetCommIndex() : 255;
    return RegisterWithCommunication(context, tag, comm);
}

// Registers the array as one tag. The array carries the address from the record, and its elements
// get copies of one address built without name or index. Cycle and access mode are worked out from
// the first element and hold for every element, which is why an empty container is turned away
// before front() is called.
bool RegisterArrayTag(TagRegistrationContext& context, const ArrayTagContainer& container)
{
    const auto bag = BuildTagAddress(context, *container.record);
    if (!bag || container.elements.empty()) {
        return false;
    }
    ArrayCommTag array(Copy(bag));
    const std::uint8_t comm = container.record->CommIndex();
    const auto elementBag = BuildElementAddress(context, comm, "", TA::NoIndex);
    if (!elementBag) {
        return false;
    }
    const TagElementRecord& first = container.elements.front();
    const std::uint32_t mode = ComputeAccessMode(first);
    const std::uint16_t cycle = LifeTimeCycle(context, first);
    for (const TagElementRecord& element : container.elements) {
        array.PushBack(SimpleCommTag(element.entry.data, Copy(elementBag), cycle, mode).Clone());
    }
    return RegisterWithCommunication(context, array, comm);
}

// One open level of the structure being built. The composite pointer does not own anything: it
// refers to the root or to a tag already stored in its parent, so new members land directly in the
// tree.
struct StructBuildFrame {
    bool isArray = false;
    int level = 0;
    CompositeCommTag* composite = nullptr;
    std::uint32_t nameId = 0;
};

// Keeps the chain of open composites from the root down to the one that takes the next member. The
// root frame has level 0, so direct members of the structure have level 1.
class StructBuildContext {
public:
    StructBuildContext(TagRegistrationContext& context, StructCommTag& root, std::uint8_t comm)
        : m_context(context), m_comm(comm)
    {
        m_frames.push_back({false, 0, &root, 0});
    }

    StructBuildFrame& Top() { return m_frames.back(); }
    void Pop(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The root frame must stay, since Top() relies on a frame being there. A record whose
            // levels would close the root is inconsistent and throws. A count of zero or less
            // closes nothing.
            if (m_frames.size() <= 1) {
                throw KTN::DeSer::Tag::StructLevelInconsistent();
            }
            m_frames.pop_back();
        }
    }
    // Adds a substructure to the top composite and makes it the top; false without an address.
    bool OpenSubstructure()
    {
        const auto bag = BuildElementAddress(m_context, m_comm, "", TA::NoIndex);
        if (!bag) {
            return false;
        }
        // PushBack returns the stored tag, and the new frame has to point to that one, because the
        // temporary and its address are gone after this statement.
        auto& added = Top().composite->PushBack(StructCommTag(bag).Clone());
        const int level = Top().level + 1;
        m_frames.push_back({false, level, static_cast<CompositeCommTag*>(&added), 0});
        return true;
    }
    bool OpenArray(int level, const std::string& name, std::int32_t index, std::uint32_t nameId)
    {
        const auto bag = BuildElementAddress(m_context, m_comm, name, index);
        if (!bag) {
            return false;
        }
        auto& added = Top().composite->PushBack(ArrayCommTag(bag).Clone());
        // The array frame gets the level of its members, not one more, so that the following
        // elements can be recognised by an equal level.
        m_frames.push_back({true, level, static_cast<CompositeCommTag*>(&added), nameId});
        return true;
    }

private:
    TagRegistrationContext& m_context;
    std::uint8_t m_comm;
    std::vector<StructBuildFrame> m_frames;
};

// Rebuilds the nesting from the flat list of members by comparing each level with the level of the
// open composite. Take members at levels 1, 1 (substructure begins), 2 and 1: the first goes into
// the root, the second opens a substructure at level 1, the third goes into it, and the last
// closes it and goes into the root again. The tree is registered only when it is complete, so a
// false return on the way leaves nothing behind in the communication.
bool RegisterStructTag(TagRegistrationContext& context, const StructTagContainer& container)
{
    const auto bag = BuildTagAddress(context, *container.record);
    if (!bag || container.elements.empty()) {
        return false;
    }
    const std::uint8_t comm = container.record->CommIndex();
    StructCommTag root(Copy(bag));
    const StructElementRecord& first = container.elements.front();
    const std::uint32_t mode = ComputeAccessMode(first);
    const std::uint16_t cycle = LifeTimeCycle(context, first);
    StructBuildContext build(context, root, comm);

    for (const StructElementRecord& element : container.elements) {
        const StructMemberRecord& member = *element.member;
        const int level = member.Level();
        const std::string name = member.NameId() == StructMemberRecord::SubstructureBegins
            ? std::string()
            : context.table.GetName(member.NameId());
        bool continuesArray = false;
        if (build.Top().isArray) {
            // A member stays in the open array only if it has an index, does not start an array
            // itself and has the same level. Anything else closes the array first, so two arrays
            // in a row stay separate.
            continuesArray = member.HasArrayIndex() && !member.StartsArray() && level == build.Top().level;
            if (!continuesArray) {
                build.Pop(1);
            }
        }
        if (!continuesArray) {
            const int top = build.Top().level;
            if (member.NameId() == StructMemberRecord::SubstructureBegins) {
                if (top < level) {
                    // A deeper level opens as many substructures as are lacking: from level 1 to
                    // level 3 that is two, one inside the other.
                    for (int i = 0; i < level - top; ++i) {
                        if (!build.OpenSubstructure()) {
                            return false;
                        }
                    }
                } else {
                    // At the same or a lower level, the finished substructures are closed first.
                    // With level 2 open and a new one at level 1, 2 - 1 + 1 = 2 frames go, and the
                    // new substructure becomes a sibling of the outer one.
                    build.Pop(top - level + 1);
                    if (!build.OpenSubstructure()) {
                        return false;
                    }
                }
                continue;
            }
            // A plain member may lie at most one level below the open composite. A larger step
            // would mean a substructure that no record has opened.
            if (level > top + 1) {
                throw KTN::DeSer::Tag::StructLevelInconsistent();
            }
            if (level <= top) {
                build.Pop(top - level + 1);
            }
            // The first element of an array opens the array and is then added to it below, like
            // the elements that follow.
            if (member.HasArrayIndex() && !build.OpenArray(level, name, member.ArrayIndex(), member.NameId())) {
                return false;
            }
        }
        const auto leafBag = BuildElementAddress(context, comm, name, member.ArrayIndex());
        if (!leafBag) {
            return false;
        }
        build.Top().composite->PushBack(SimpleCommTag(element.entry.data, leafBag, cycle, mode).Clone());
    }
    return RegisterWithCommunication(context, root, comm);
}

// Registers a record as a clock of its communication instead of as a plain tag. Without an address
// or a control-status service it returns quietly.
void RegisterDateTimeSpecialTag(TagRegistrationContext& context, const TagCommRecord& record)
{
    const auto bag = BuildTagAddress(context, record);
    if (!bag) {
        return;
    }
    const std::uint8_t comm = record.CommIndex();
    if (comm == TagCommRecordNoCommunication) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    if (!context.controlStatus) {
        return;
    }
    DateTimeSourcePair& pair = context.controlStatus->GetDateTime(comm);
    auto source = std::make_unique<DateTimeSourceTag>();
    // The plain pointer is taken before the source is moved into the pair, because the special tag
    // still needs the data of that object.
    DateTimeSourceTag* installed = source.get();
    // The new source becomes the primary one and the former primary moves to second place. If the
    // communication refuses the tag, the former primary returns to its place and a null source
    // fills the second.
    pair.second = std::move(pair.primary);
    pair.primary = std::move(source);
    DateTimeSpecialTag special(&installed->GetData(), *bag);
    if (!context.table.GetHandle(comm).RegisterTag(special)) {
        pair.primary = std::move(pair.second);
        pair.second = std::make_unique<DateTimeSourceNull>();
    }
}

template <class Element>
bool QualifiesAsClock(TagRegistrationContext& context, const Element& element, std::uint16_t elementCount)
{
    if (!element.entry.systemFunction[2]) {
        return false;
    }
    TBX::DateTimeCreatorRow row;
    try {
        // A communication whose row can't be fetched has no clock: the exception is swallowed and
        // the tag stays an ordinary one.
        row = context.table.GetWrapper().GetDateTimeCreator(element.record->CommIndex());
    } catch (const ::Exception&) {
        return false;
    }
    // A count of 0 in the record stands for a single value. If the row asks for 4 words, a record
    // with 4 elements qualifies and one with 3 does not; a row with 0 words accepts every length.
    const std::uint32_t expected = elementCount == 0 ? 1 : elementCount;
    return row.enabled && (row.wordCount == 0 || row.wordCount == expected);
}

// Runs the registration of one record; a damaged record ends the set-up with a text that names
// it and keeps the text of the error ("CommIndex is invalid", "VPJ file inconsistent: ...").
template <class Call>
auto ForRecord(TagRegistrationContext& context, const TagCommRecord& record, std::uint32_t recordIndex, Call&& call)
    -> decltype(call())
{
    const auto fail = [recordIndex](const std::string& text) {
        return SectionFormatError(TagCommRecordsSection, "record " + std::to_string(recordIndex) + ": " + text);
    };
    try {
        // Returning the call directly also works for calls without a result, such as the clock
        // registration.
        return call();
    } catch (const KTN::DeSer::Tag::InvalidCommIndex& error) {
        throw fail(std::string(error.what()) + " (it names the communication " + std::to_string(record.CommIndex()) +
                   "; the project has " + std::to_string(context.table.GetHandleCount()) + ")");
    } catch (const KTN::Utility::Exception& error) {
        throw fail(error.what());
    } catch (const KTN::DeSer::Tag::StructLevelInconsistent& error) {
        throw fail(error.what());
    }
}

} // namespace

// Separates three kinds of failure. An index outside the project means a damaged record and
// throws. A communication that was not created gives false without a message, since
// RegisterAllTags has already named it. A refusal by the communication itself is posted for each
// tag. The created list must be filled beforehand, otherwise every index counts as invalid.
bool RegisterWithCommunication(TagRegistrationContext& context, lq::Core::Tag::Base& tag, std::uint8_t commIndex)
{
    if (commIndex == TagCommRecordNoCommunication || commIndex >= context.created.size()) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    if (!context.created[commIndex]) {
        return false;
    }
    if (context.table.GetHandle(commIndex).RegisterTag(tag)) {
        return true;
    }
    SystemMessage::PostError("Communication REJECTES registration of tag", SystemMessage::Action::None);
    return false;
}

// Gives null when the communication has no creator, which callers treat as a tag that can't be
// registered. A record that names no communication is damaged and throws instead.
std::shared_ptr<TA::Bag> BuildTagAddress(TagRegistrationContext& context, const TagCommRecord& record)
{
    const std::uint8_t comm = record.CommIndex();
    if (comm == TagCommRecordNoCommunication) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    const auto creator = context.table.GetCreator(comm);
    if (!creator) {
        return nullptr;
    }
    if (creator->IsNumericAddressing()) {
        TBX::NumericTagAddress address;
        address.first = record.First();
        address.second = record.Second();
        address.third = record.Third();
        address.fourth = record.Fourth();
        address.addressByte = record.AddressByte();
        // Checked before the string is fetched, as the index comes straight from the project data.
        // ForRecord puts the record number in front of this text.
        if (record.AddressStringIndex() >= context.strings.size()) {
            throw KTN::Utility::Exception("it names the address string " + std::to_string(record.AddressStringIndex()) +
                                          ", which does not exist (the address string table has " +
                                          std::to_string(context.strings.size()) + ")");
        }
        address.addressText = context.strings[record.AddressStringIndex()];
        address.addressName = context.table.GetName(record.AddressNameId());
        return creator->ConvertAddress(address);
    }
    const std::string names[4] = {context.table.GetName(record.SymbolicNameId(0)),
                                  context.table.GetName(record.SymbolicNameId(1)),
                                  context.table.GetName(record.SymbolicNameId(2)),
                                  context.table.GetName(record.SymbolicNameId(3))};
    return creator->ConvertAddress(TBX::VpjPlcAddressSymbolic(names[0], names[1], names[2], names[3],
                                                              TBX::Validated<int>(record.SymbolicIndex())));
}

// Builds the address of a part inside an array or structure. With numeric addressing the name and
// index are ignored and a default address results; with symbolic addressing the part is found by
// its own name and index.
std::shared_ptr<TA::Bag> BuildElementAddress(TagRegistrationContext& context, std::uint8_t commIndex,
                                             const std::string& name, std::int32_t index)
{
    const auto creator = context.table.GetCreator(commIndex);
    if (!creator) {
        return nullptr;
    }
    if (creator->IsNumericAddressing()) {
        return creator->ConvertAddress(TBX::NumericTagAddress{});
    }
    return creator->ConvertAddress(TBX::VpjPlcAddressSymbolic(name, TBX::Validated<int>(index)));
}

std::string FormatIndexList(const std::vector<unsigned>& indices)
{
    std::string text;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) {
            // The last number is joined with "and": 1, 3, 4 becomes "1, 3 and 4", and a single 2
            // stays "2".
            text += i + 1 == indices.size() ? " and " : ", ";
        }
        text += std::to_string(indices[i]);
    }
    return text;
}

void RegisterSpecialTags(TagRegistrationContext& context, RuntimeTagContainers& containers)
{
    for (auto it = containers.simple.begin(); it != containers.simple.end();) {
        if (QualifiesAsClock(context, it->second, it->first->Count())) {
            ForRecord(context, *it->first, it->second.entry.GetCommRecordIndex(),
                      [&] { RegisterDateTimeSpecialTag(context, *it->first); });
            // The entry goes whether or not a clock was installed, so the tag is not tried again
            // as an ordinary one. Erasing returns the next entry, which is why the iterator
            // advances only in the other branch.
            it = containers.simple.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = containers.arrays.begin(); it != containers.arrays.end();) {
        // The first element decides for the whole array, so an empty array is skipped before
        // front() is called.
        if (!it->second.elements.empty() &&
            QualifiesAsClock(context, it->second.elements.front(), it->first->Count())) {
            ForRecord(context, *it->first, static_cast<std::uint32_t>(it->second.recordIndex),
                      [&] { RegisterDateTimeSpecialTag(context, *it->first); });
            it = containers.arrays.erase(it);
        } else {
            ++it;
        }
    }
}

void RegisterAllTags(TagRegistrationContext& context, RuntimeTagContainers& containers)
{
    // Has to be filled before the first tag, because RegisterWithCommunication checks indexes
    // against its size. Communications without a handle are gathered into one message, so their
    // tags do not each post one.
    context.created.assign(context.table.GetHandleCount(), false);
    std::vector<unsigned> missing;
    for (std::size_t i = 0; i < context.table.GetHandleCount(); ++i) {
        context.created[i] = !context.table.GetHandle(static_cast<std::uint8_t>(i)).IsEmpty();
        if (!context.created[i]) {
            missing.push_back(static_cast<unsigned>(i));
        }
    }
    if (!missing.empty()) {
        SystemMessage::PostError("No tags for the communication(s) " + FormatIndexList(missing) +
                                     " are registered, because the communications were not created",
                                 SystemMessage::Action::None);
    }
    // Named references rather than structured bindings: the lambdas below capture them.
    for (auto& simple : containers.simple) {
        TagElementRecord& element = simple.second;
        if (ForRecord(context, *simple.first, element.entry.GetCommRecordIndex(),
                      [&] { return RegisterSimpleTag(context, element); })) {
            element.flags |= ElementFlag::Registered;
        }
    }
    for (auto& array : containers.arrays) {
        ArrayTagContainer& container = array.second;
        const auto index = static_cast<std::uint32_t>(container.recordIndex);
        if (ForRecord(context, *array.first, index, [&] { return RegisterArrayTag(context, container); })) {
            container.flags |= 1;
            // The array was registered as one tag, so success holds for each of its elements. The
            // structures below follow the same rule.
            for (auto& element : container.elements) {
                element.flags |= ElementFlag::Registered;
            }
        }
    }
    for (auto& structure : containers.structs) {
        StructTagContainer& container = structure.second;
        const auto index = static_cast<std::uint32_t>(container.recordIndex);
        if (ForRecord(context, *structure.first, index, [&] { return RegisterStructTag(context, container); })) {
            container.flags |= 1;
            for (auto& element : container.elements) {
                element.flags |= ElementFlag::Registered;
            }
        }
    }
    // Runs after the last tag of every kind, so each communication is told once that its tags are
    // complete. If a damaged record throws above, this point is not reached.
    for (std::size_t i = 0; i < context.table.GetHandleCount(); ++i) {
        context.table.GetHandle(static_cast<std::uint8_t>(i)).RegistrationFinished();
    }
}
