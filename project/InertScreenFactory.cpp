/*
 * Turns object records into a tree of plain nodes. Create reads the extra record of a container
 * type for its child count, hangs the new node under the parent named by the read, and pushes it
 * on the deserializer with that count. A node is owned by its parent through unique_ptr, so a
 * reference to it holds until the parent drops its children.
 */
#include "project/InertScreenFactory.h"

#include "project/ScreenDeserializer.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

namespace {

// Where the container records keep the number of records that belong to them.
constexpr std::uint32_t kSubScreenRecordSize = 16;
constexpr std::uint32_t kSubScreenChildCount = 6;
constexpr std::uint32_t kCompositeRecordSize = 8;
constexpr std::uint32_t kCompositeChildCount = 4;

} // namespace

InertScreenObject::~InertScreenObject()
{
    // The nodes go through a work list: each one hands over its children before it dies, so its
    // own destructor finds an empty list and the call depth does not grow with the nesting.
    auto pending = std::move(m_children);
    while (!pending.empty()) {
        std::unique_ptr<InertScreenObject> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->m_children) {
            pending.push_back(std::move(child));
        }
        node->m_children.clear();
    }
}

InertScreenObject& InertScreenObject::Add(std::unique_ptr<InertScreenObject> child)
{
    m_children.push_back(std::move(child));
    return *m_children.back();
}

void InertScreen::SetTextList(std::size_t index, ItemTextList list)
{
    if (m_textLists.size() <= index) {
        // Skipped indexes get empty lists: index 3 on a screen without lists makes four entries.
        m_textLists.resize(index + 1);
    }
    m_textLists[index] = std::move(list);
}

std::unique_ptr<ScreenContainerAbs> InertScreenFactory::MakeScreenContainer(ScreenObjectAbs*, const ScreenFileHeader&,
                                                                            std::uint16_t screenId)
{
    return std::make_unique<InertScreen>(screenId);
}

ScreenObjectFactoryAbs::Result InertScreenFactory::Create(const ObjectRecordRead& read)
{
    const std::uint16_t type = read.header.typeId;
    if (!ScreenObjectType::IsKnown(type)) {
        return Result::UnknownType;
    }
    std::uint32_t children = 0;
    if (ScreenObjectType::OpensContainer(type)) {
        const bool subScreen = type == ScreenObjectType::SubScreen;
        std::uint8_t record[kSubScreenRecordSize] = {};
        if (!read.stream.Read(record, subScreen ? kSubScreenRecordSize : kCompositeRecordSize)) {
            return Result::Damaged;
        }
        children = LoadU16(record + (subScreen ? kSubScreenChildCount : kCompositeChildCount));
    }
    auto made = std::make_unique<InertScreenObject>(type, read.header.objectNumber, read.header.rect);
    auto* parent = dynamic_cast<InertScreenObject*>(read.parent);
    if (!parent) {
        // Without a parent of its own kind the object has nowhere to live.
        return Result::Read;
    }
    InertScreenObject& object = parent->Add(std::move(made));
    // Types that open no container are pushed too, with a count of 0.
    read.deserializer.PushContainer(children, &object);
    if (type == ScreenObjectType::SubScreen) {
        // The lambda keeps a reference, so the object must still exist when the deferred call
        // runs.
        read.deserializer.AddDeferredCall([&object] { object.ShowPage(1); });
    }
    return Result::Read;
}
