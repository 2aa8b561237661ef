/*
 * Builds sub-screens and background composites from their records in the screen stream. Each
 * reader takes its fixed-size block first and fails before creating anything when the stream is
 * too short. It then creates the object, sets its header values, announces how many child records
 * belong to it, and places it. A composite read with a sub-screen as its parent becomes a page,
 * and the sub-screen's start is deferred so that it finds those pages.
 */
#include "objects/containers/ContainerReaders.h"

#include "objects/containers/BackgroundComposite.h"
#include "objects/containers/SubScreenContainer.h"
#include "objects/reading/ObjectReaderTable.h"
#include "project/RecordParts.h"
#include "project/ScreenDeserializer.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

namespace {

class SerializedSubScreen final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        uint8_t bytes[SubScreenRecordValues::kSize] = {};
        if (!stream.Read(bytes, sizeof bytes)) {
            return Fail();
        }
        const SubScreenRecordValues record = SubScreenRecordValues::Decode(bytes);
        auto* container = new SubScreenContainer(Context().parent, Context().tagBinder, Header(), record,
                                                 Environment().subScreens, Environment().MainScreen());
        container->Common().SetHeaderValues(RecordHeader().CommonFlag(), ScreenObjectType::SubScreen,
                                            static_cast<int32_t>(RecordHeader().objectNumber));
        // The constructor switched both scroll bars off; this applies the record's setting before
        // the deferred start.
        container->UpdateScrollBars();
        if (record.childCount != 0) {
            Context().read.deserializer.PushContainer(record.childCount, container);
        }
        Place(container->Common(), *container, true);
        // Its pages are laid out once the whole screen is read.
        Context().read.deserializer.AddDeferredCall([container] { container->Start(); });
        return &container->Common();
    }
};

class SerializedBackgroundComposite final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

    ScreenObjectInterface* Deserialize(ProjectStream& stream) override
    {
        uint8_t bytes[8] = {};
        if (!stream.Read(bytes, sizeof bytes)) {
            return Fail();
        }
        const RecordRect& r = RecordHeader().rect;
        // The type of the parent decides the role: a null result here means an ordinary composite.
        auto* page = dynamic_cast<SubScreenContainer*>(Context().parent);
        // The size is the difference of the 16.16 edges: 0x0A0000 and 0x6E0000 (10 and 110 pixels)
        // give 0x640000, a width of 100.
        auto* composite = new BackgroundComposite(page != nullptr ? nullptr : Context().parent, Context().tagBinder,
                                                  r.FixedX1(), r.FixedY1(), Fixed16::Sub(r.FixedX2(), r.FixedX1()),
                                                  Fixed16::Sub(r.FixedY2(), r.FixedY1()), LoadU32(bytes));
        composite->Common().SetHeaderValues(RecordHeader().CommonFlag(), ScreenObjectType::BackgroundComposite,
                                            static_cast<int32_t>(RecordHeader().objectNumber));
        // Done before the composite is placed, because a page must give up its geometry tags
        // before its tags are bound.
        if (page != nullptr) {
            page->AddPage(*composite);
        }
        // The colour takes bytes 0 to 3 of the block and the child count bytes 4 and 5.
        const uint16_t children = LoadU16(bytes + 4);
        if (children != 0) {
            Context().read.deserializer.PushContainer(children, composite);
        }
        Place(composite->Common(), *composite, !composite->IsTransparent());
        return &composite->Common();
    }
};

} // namespace

void RegisterContainerReaders(ObjectReaderTable& table)
{
    table.Add<SerializedSubScreen>(ScreenObjectType::SubScreen);
    table.Add<SerializedBackgroundComposite>(ScreenObjectType::BackgroundComposite);
}
