/*
 * Turns a screen file's header into the composite that holds the screen, and then each record into
 * an object inside it. The record's type id selects a maker from the reader table, the reader it
 * makes reads the rest of the record from the stream, and the finished object gets its header
 * values and is registered with the screen. Known types without a reader end as placeholders.
 * MakeScreenContainer has to run before the records of its screen, because it clears the cached
 * container view that Create works from.
 */
#include "objects/reading/ScreenObjectFactory.h"

#include "objects/scroll/SubscribedScrollComposite.h"
#include "project/ProjectRoot.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectBases.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

#include <algorithm>
#include <cstdint>

namespace {

// Where the container records keep the number of records that belong to them.
constexpr std::uint32_t kSubScreenRecordSize = 16;
// Offsets are in bytes and the count is 16 bits wide: bytes 6 and 7 of the sub-screen record,
// bytes 4 and 5 of the shorter composite record.
constexpr std::uint32_t kSubScreenChildCount = 6;
constexpr std::uint32_t kCompositeRecordSize = 8;
constexpr std::uint32_t kCompositeChildCount = 4;

// The far corner of a side in 16.16, held so that the side's length fits into 32 bits: a
// rectangle spanning most of the 16-bit range is longer than 16.16 can count.
int32_t FixedFarCorner(int16_t from, int16_t to)
{
    // From -20000 to 20000 the side is 40000 pixels, or 2621440000 in 16.16, above INT32_MAX; the
    // clamp ends it 2147483647 units from the near corner, just under 32768 pixels. The clamped
    // value lies between the two corners, which both fit into 32 bits, so the cast loses nothing.
    const int64_t near = int64_t{from} * 65536;
    const int64_t far = int64_t{to} * 65536;
    return static_cast<int32_t>(std::clamp<int64_t>(far, near - INT32_MAX, near + INT32_MAX));
}

CGUIRect KitRect(const RecordRect& r)
{
    return CGUIRect(r.FixedX1(), r.FixedY1(), FixedFarCorner(r.x1, r.x2), FixedFarCorner(r.y1, r.y2));
}

// A record whose kind has no object yet: keeps its place and draws nothing.
class PlaceholderObject final : public ScreenObjectBase {
public:
    PlaceholderObject(CGUICompositeObject* parent, TagBinderAbs* binder, const CGUIRect& rect)
        : ScreenObjectBase(parent, binder)
    {
        SetObjectRect(*this, rect);
        SetFocussable(false);
    }
    bool DoDraw() override { return false; }
};

// A container record whose kind has no object yet: the records that belong to it go into it.
class PlaceholderContainer final : public CompositeScreenObject, public ScreenObjectAbs {
public:
    PlaceholderContainer(CGUICompositeObject* parent, TagBinderAbs* binder, const CGUIRect& rect)
        : CompositeScreenObject(parent, binder, rect, false, false, false)
    {
        SetFocussable(false);
    }
};

} // namespace

// The table is held by reference and must outlive the factory; the environment is copied, so later
// changes to the caller's copy do not arrive here.
ScreenObjectFactory::ScreenObjectFactory(const ObjectReaderTable& readers, ObjectReadEnvironment environment)
    : m_readers(readers), m_environment(environment)
{
}

std::unique_ptr<ScreenContainerAbs> ScreenObjectFactory::MakeScreenContainer(ScreenObjectAbs* parent,
                                                                             const ScreenFileHeader& header,
                                                                             std::uint16_t screenId)
{
    // A new screen can be allocated at the address of a deleted one, so a view cached for the old
    // screen must not match the new one.
    m_view = {};
    auto* kitParent = dynamic_cast<CGUICompositeObject*>(parent);
    const CGUIRect rect = KitRect(header.rect);
    // Only a main screen scrolls, and only with a project root, which supplies the display size;
    // all others become a plain composite of their own rectangle.
    if (ProjectRoot* root = m_environment.projectRoot; root != nullptr && m_environment.mainScreenRead &&
                                                       SubscribedScrollComposite::IsLargerThanDisplay(
                                                           rect, root->GetDisplayWidth(), root->GetDisplayHeight())) {
        return std::make_unique<SubscribedScrollComposite>(kitParent, root, rect, screenId, header.kind,
                                                           root->GetDisplayWidth(), root->GetDisplayHeight());
    }
    return std::make_unique<SubscribedComposite>(kitParent, m_environment.projectRoot, rect, screenId, header.kind);
}

ScreenObjectFactoryAbs::Result ScreenObjectFactory::Create(const ObjectRecordRead& read)
{
    const std::uint16_t type = read.header.typeId;
    // Checked before anything is read, so an unknown id leaves the stream where it was.
    if (!ScreenObjectType::IsKnown(type)) {
        return Result::UnknownType;
    }
    const ContainerView& view = ViewOf(read);
    // Copied out of the cached view, so the registration below keeps its screen even if m_view
    // changes while the reader runs.
    SubscribedControl* screen = view.screen;
    const SerializedItemContext context{read, view.kitParent, screen, view.binder, m_environment};
    const ObjectReaderTable::Maker* maker = m_readers.Find(type);
    if (maker == nullptr) {
        return MakePlaceholder(read, context);
    }
    // The reader holds a reference to `context`, a local of this call, and so must not outlive it.
    std::unique_ptr<SerializedItem> reader = (*maker)(context);
    ScreenObjectInterface* object = reader->Deserialize(read.stream);
    // Asked before the null test: a reader that fails also returns null, and without this order a
    // damaged record would pass as one that merely makes no object.
    if (reader->Damaged()) {
        return Result::Damaged;
    }
    if (object == nullptr) {
        return Result::Read;
    }
    // Objects that do not derive from ScreenObjectCommon go without the header values but are
    // still registered.
    if (auto* common = dynamic_cast<ScreenObjectCommon*>(object)) {
        common->SetHeaderValues(read.header.CommonFlag(), type, static_cast<int32_t>(read.header.objectNumber));
    }
    if (screen != nullptr) {
        screen->RegisterObject(type, object);
    }
    return Result::Read;
}

// Answers from the cache while container and parent are the same as for the previous record, else
// repeats the casts. The null test keeps the freshly cleared view from matching a record without a
// container. The reference points to m_view, so the next lookup may overwrite what it shows.
const ScreenObjectFactory::ContainerView& ScreenObjectFactory::ViewOf(const ObjectRecordRead& read)
{
    // Containers live until their screen is read (a new screen starts afresh), so an address seen
    // before is the same object.
    if (m_view.container == read.container && m_view.parent == read.parent && m_view.container != nullptr) {
        return m_view;
    }
    m_view.container = read.container;
    m_view.parent = read.parent;
    m_view.screen = dynamic_cast<SubscribedControl*>(read.container);
    m_view.binder = dynamic_cast<TagBinderAbs*>(read.parent);
    // A parent that binds no tags itself leaves the binding to the screen; the binder stays null
    // when the container is no SubscribedControl either.
    if (m_view.binder == nullptr) {
        m_view.binder = m_view.screen;
    }
    m_view.kitParent = dynamic_cast<CGUICompositeObject*>(read.parent);
    return m_view;
}

ScreenObjectFactoryAbs::Result ScreenObjectFactory::MakePlaceholder(const ObjectRecordRead& read,
                                                                    const SerializedItemContext& context)
{
    const std::uint16_t type = read.header.typeId;
    const CGUIRect rect = KitRect(read.header.rect);
    // Nothing is read from the stream for these kinds; the rectangle comes from the header alone.
    if (!ScreenObjectType::OpensContainer(type)) {
        new PlaceholderObject(context.parent, context.tagBinder, rect);
        return Result::Read;
    }
    const bool subScreen = type == ScreenObjectType::SubScreen;
    // Sized for the longer of the two records; the other kind fills only the first 8 bytes, which
    // still cover its count.
    std::uint8_t record[kSubScreenRecordSize] = {};
    if (!read.stream.Read(record, subScreen ? kSubScreenRecordSize : kCompositeRecordSize)) {
        return Result::Damaged;
    }
    auto* container = new PlaceholderContainer(context.parent, context.tagBinder, rect);
    // Pushed only after its record was read in full, since the count that tells how many records
    // belong to the container comes from it.
    read.deserializer.PushContainer(LoadU16(record + (subScreen ? kSubScreenChildCount : kCompositeChildCount)),
                                    container);
    return Result::Read;
}
