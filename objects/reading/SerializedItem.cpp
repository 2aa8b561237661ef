/*
 * Holds what the readers of all kinds share: the record header in the objects' form, the reading
 * of item pages and the final placing of the object. The header and the page count are set up at
 * construction, before the kind's Deserialize runs.
 */
#include "objects/reading/SerializedItem.h"

#include "objects/core/ScreenObjectCommon.h"
#include "objects/reading/ItemPageReader.h"
#include "platform/kit/CGUICompositeObject.h"
#include "project/ControlDefaults.h"
#include "project/ScreenObjectTypes.h"

ObjectHeader MakeObjectHeader(const ObjectRecordHeader& record)
{
    ObjectHeader header;
    header.objectId = record.objectNumber;
    header.typeId = record.typeId;
    header.left = record.rect.x1;
    header.top = record.rect.y1;
    header.right = record.rect.x2;
    header.bottom = record.rect.y2;
    header.frameStyle = record.frameStyle;
    header.touchByte = record.objectFlags;
    header.flagByte = record.commonFlags;
    header.binding = BindingRecord::FromBytes(std::span<const uint8_t>(record.ItemTable(), BindingRecord::kSize));
    return header;
}

// The page count starts from the type id; a kind can change it with SetItemPages, which has to
// happen before ReadChildren uses it.
SerializedItem::SerializedItem(const SerializedItemContext& context)
    : m_context(context), m_header(MakeObjectHeader(context.read.header)),
      m_itemPages(ScreenObjectType::ItemPages(context.read.header.typeId))
{
}

BoundItem* SerializedItem::ReadChildren(ProjectStream& stream, ScreenObjectCommon& object)
{
    return ReadItemPages(stream, object, m_context, m_itemPages);
}

void SerializedItem::Place(ScreenObjectCommon& common, CGUIObject& kitObject, bool takesTouches,
                           bool ignoreKinds) const
{
    // Tags are bound before the object joins its parent, and also when there is no parent.
    common.LoadItems(ignoreKinds, m_header.binding, m_context.environment.geometry);
    // Objects made with their parent are attached already; adding them again would reorder them.
    if (m_context.parent != nullptr && kitObject.GetParent() != m_context.parent) {
        m_context.parent->AddObject(&kitObject);
    }
    // Only ever clears the attribute: an object that takes touches keeps the setting it was made
    // with.
    if (!takesTouches) {
        kitObject.SetFocussable(false);
    }
}

ControlDefaults ObjectReadEnvironment::ControlStyle() const
{
    return controlDefaults != nullptr ? *controlDefaults : ControlDefaults{};
}
