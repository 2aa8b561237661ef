/*
 * Walks a screen file from its header to its last object record and builds the container and its
 * objects through the factory. Read and ReadStep share one path: ReadHeader once, then
 * ReadObjects, which calls ReadOne for each record. The position of the next record, the count of
 * records left and the stack of open containers are members, so a reading can pause between steps
 * and go on where it was. Once Stop has run, directly or through Fail, later reads answer false.
 */
#include "project/ScreenDeserializer.h"

#include "project/ScreenObjectTypes.h"
#include "project/ScreenTextLists.h"
#include "shell/ProjectStream.h"
#include "shell/ScreenFileLayout.h"
#include "utility/SystemMessagePosters.h"

ScreenDeserializer::ScreenDeserializer(ScreenObjectFactoryAbs& factory, ScreenReadContext context,
                                       ScreenObjectAbs* parent, std::uint16_t screenId, int expectedKind,
                                       ScreenContainerAbs* existing, std::uint16_t ownerId, ScreenObjectAbs* owner)
    : m_factory(factory),
      m_context(std::move(context)),
      m_parent(parent),
      m_screenId(screenId),
      m_expectedKind(expectedKind),
      m_ownerId(ownerId),
      m_owner(owner),
      m_container(existing)
{
}

bool ScreenDeserializer::Read(ProjectStream& stream)
{
    if (m_stopped) {
        return false;
    }
    if (!m_headerRead && !ReadHeader(stream)) {
        return false;
    }
    // Asked for after ReadHeader, since that is where a container made by the factory first
    // appears.
    ScreenObjectAbs* parent = m_container ? m_container->ChildParent() : nullptr;
    return ReadObjects(stream, parent, m_container, m_ownerId, m_owner, 0, false);
}

bool ScreenDeserializer::ReadStep(ProjectStream& stream)
{
    if (m_stopped) {
        return false;
    }
    if (!m_headerRead && !ReadHeader(stream)) {
        return false;
    }
    ScreenObjectAbs* parent = m_container ? m_container->ChildParent() : nullptr;
    return ReadObjects(stream, parent, m_container, m_ownerId, m_owner, 1, true);
}

bool ScreenDeserializer::ReadHeader(ProjectStream& stream)
{
    std::uint8_t bytes[ScreenHeaderLayout::kSize];
    if (!stream.ReadAt(bytes, sizeof bytes, 0)) {
        return Fail(stream);
    }
    m_header = ScreenFileHeader::Decode(bytes);
    // A screen of another kind is refused before the container is touched, so an existing one
    // keeps its objects. Neither Stopped nor Damaged is set by this.
    if (m_expectedKind != kAnyKind && m_expectedKind != m_header.kind) {
        return false;
    }
    if (m_container) {
        m_container->DeleteAllChildren();
    } else {
        // m_container is a plain pointer to the same object and stays set after TakeContainer, so
        // whoever takes the container must keep it alive while records are still being read.
        m_ownedContainer = m_factory.MakeScreenContainer(m_parent, m_header, m_screenId);
        m_container = m_ownedContainer.get();
    }
    if (m_container) {
        m_container->ApplyHeader(m_header);
    }
    m_recordsLeft = m_header.objectCount;
    if (!ReadTextLists(stream)) {
        return Fail(stream);
    }
    if (m_header.kind == ScreenHeaderLayout::kMainScreen) {
        ReadLinkedScreens();
    }
    if (!ReadName(stream)) {
        return Fail(stream);
    }
    m_headerRead = true;
    return true;
}

bool ScreenDeserializer::ReadTextLists(ProjectStream& stream)
{
    // Without lists the offset is not looked at, so its value does not matter.
    if (m_header.textListCount == 0) {
        return true;
    }
    if (!stream.Seek(m_header.textListsOffset)) {
        return false;
    }
    // One seek serves all the lists, as they are read one after another from there. They are
    // parsed even without a container, so a damaged list is still found.
    for (std::size_t i = 0; i < m_header.textListCount; ++i) {
        ItemTextList list;
        if (!ReadScreenTextList(stream, m_context, list)) {
            return false;
        }
        if (m_container) {
            m_container->SetTextList(i, std::move(list));
        }
    }
    return true;
}

void ScreenDeserializer::ReadLinkedScreens()
{
    LinkedScreens linked;
    PrefetchFile* file = m_context.prefetch.get();
    // The order of the tests matters: the names and the file are dereferenced in the last one.
    const bool read = m_context.screenNames && file != nullptr &&
                      file->ReadLinkedScreens(*m_context.screenNames, m_screenId, m_context.preload, linked);
    if (!read) {
        // The screen itself is still read; only its preloading is lost.
        SystemMessage::PostFileNotReadable(file != nullptr ? file->Path() : std::string(), SystemMessage::Action::None);
        return;
    }
    if (m_container) {
        m_container->SetLinkedScreens(linked);
    }
}

bool ScreenDeserializer::ReadName(ProjectStream& stream)
{
    std::string name(m_header.nameLength, '\0');
    // The string already has its full length, so the bytes are read straight into it; a length of
    // 0 skips the read and sets an empty name.
    if (!name.empty() && !stream.ReadAt(name.data(), m_header.nameLength, m_header.nameOffset)) {
        return false;
    }
    if (m_container) {
        m_container->SetName(std::move(name));
    }
    return true;
}

bool ScreenDeserializer::Fail(ProjectStream& stream)
{
    // One damaged file can come through here twice, once from a nested read and again when the
    // factory answers Damaged for the record around it; the flag keeps it to one message.
    if (!m_damaged) {
        m_damaged = true;
        SystemMessage::PostFileNotReadable(stream.Path(), SystemMessage::Action::None);
    }
    return Stop();
}

bool ScreenDeserializer::Stop()
{
    // Objects read so far stay with their containers; the deferred calls never run.
    m_stopped = true;
    // This ends a caller's loop on RecordsLeft(), so 0 alone does not mean success: Stopped()
    // tells the two apart.
    m_recordsLeft = 0;
    m_deferred.clear();
    m_stack.clear();
    return false;
}

bool ScreenDeserializer::ReadObjects(ProjectStream& stream, ScreenObjectAbs* parent, ScreenContainerAbs* container,
                                     std::uint16_t ownerId, ScreenObjectAbs* owner, std::uint16_t maximum,
                                     bool stepFlag)
{
    if (m_stopped) {
        return false;
    }
    // With maximum 0 the full object count is merely an upper bound. After 2 of 5 records were
    // read in steps, count is 5 but the loop ends after the 3 that are left.
    std::uint32_t count = maximum != 0 ? maximum : m_header.objectCount;
    if (m_nextRecord == 0) {
        m_nextRecord = m_header.objectsOffset;
    }
    while (m_recordsLeft != 0 && count != 0) {
        --m_recordsLeft;
        --count;
        if (!ReadOne(stream, parent, container, ownerId, owner, stepFlag)) {
            return false;
        }
    }
    // A screen without objects gets here at once; a step that leaves records over does not run the
    // calls.
    if (m_recordsLeft == 0) {
        RunDeferredCalls();
    }
    return true;
}

bool ScreenDeserializer::ReadOne(ProjectStream& stream, ScreenObjectAbs* defaultParent, ScreenContainerAbs* container,
                                 std::uint16_t ownerId, ScreenObjectAbs* owner, bool stepFlag)
{
    ScreenObjectAbs* parent = ParentForRecord(defaultParent);
    std::uint8_t bytes[ObjectHeaderLayout::kSize];
    if (!stream.ReadAt(bytes, sizeof bytes, m_nextRecord)) {
        return Fail(stream);
    }
    const ObjectRecordHeader header = ObjectRecordHeader::Decode(bytes);
    if (header.lengthWords == 0) {
        // The next record would be this one again.
        return Fail(stream);
    }
    // Moved on before the factory runs, so a nested ReadObjects starts at the following record.
    // Headers are read at this absolute position, so it does not matter how much of a record the
    // factory consumed.
    m_nextRecord += header.LengthBytes();

    m_countThisRecord = true;
    // A container record is counted as a child of the container around it before Create. Counted
    // afterwards, it would be taken from the children of a container pushed during Create.
    if (ScreenObjectType::OpensContainer(header.typeId)) {
        CountRecord();
        m_countThisRecord = false;
    }
    const ObjectRecordRead read{*this, stream, header, parent, container, ownerId, owner, stepFlag, m_nextRecord};
    switch (m_factory.Create(read)) {
    case ScreenObjectFactoryAbs::Result::UnknownType:
        return Stop();
    case ScreenObjectFactoryAbs::Result::Damaged:
        return Fail(stream);
    case ScreenObjectFactoryAbs::Result::Read:
        break;
    }
    if (m_countThisRecord) {
        CountRecord();
    }
    return true;
}

ScreenObjectAbs* ScreenDeserializer::ParentForRecord(ScreenObjectAbs* defaultParent) const
{
    if (m_stack.empty()) {
        return defaultParent;
    }
    // An open container that is null or has no parent for children falls back to the default
    // parent.
    ScreenObjectAbs* parent = m_stack.back().container ? m_stack.back().container->ChildParent() : nullptr;
    return parent ? parent : defaultParent;
}

void ScreenDeserializer::PushContainer(std::uint32_t childCount, ScreenObjectAbs* container)
{
    // A container without children is not pushed; otherwise the next record would be given it as
    // parent.
    if (childCount != 0) {
        m_stack.push_back({childCount, container});
    }
}

// Example: A expects 2 children and the first is B, which also expects 2. B's record takes A to 1
// and B is pushed; the next two records take B to 0 and it is popped; the one after that takes A
// to 0 and closes it.
void ScreenDeserializer::CountRecord()
{
    // A container whose count is already used up hands the record on to the one around it.
    while (!m_stack.empty()) {
        OpenContainer& top = m_stack.back();
        if (top.childrenLeft != 0) {
            --top.childrenLeft;
            break;
        }
        m_stack.pop_back();
    }
    while (!m_stack.empty() && m_stack.back().childrenLeft == 0) {
        m_stack.pop_back();
    }
}

void ScreenDeserializer::RunDeferredCalls()
{
    // Each call runs once, even when the reader is asked for a step after its last record.
    auto calls = std::move(m_deferred);
    m_deferred.clear();
    // The loop walks the local list, so a call that adds a deferred call does not disturb it; the
    // new one waits for the next run.
    for (auto& call : calls) {
        call();
    }
}
