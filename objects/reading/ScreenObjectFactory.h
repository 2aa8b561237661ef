#pragma once
// The screen object factory: makes the screen container of a screen file (a SubscribedComposite)
// and each record's object through the reader the table holds for its type id. A known type id
// without a reader yet becomes a placeholder of the record's rectangle that draws nothing (a
// container placeholder still takes the records that belong to it), so the rest of the screen
// shows; an unknown id stops the reading.

#include "objects/reading/ObjectReaderTable.h"
#include "project/ScreenObjectFactoryAbs.h"

class ScreenObjectFactory : public ScreenObjectFactoryAbs {
public:
    ScreenObjectFactory(const ObjectReaderTable& readers, ObjectReadEnvironment environment);

    std::unique_ptr<ScreenContainerAbs> MakeScreenContainer(ScreenObjectAbs* parent, const ScreenFileHeader& header,
                                                             std::uint16_t screenId) override;
    Result Create(const ObjectRecordRead& read) override;

    const ObjectReadEnvironment& Environment() const { return m_environment; }

private:
    // What the records of one container see of it: looked up once per container, since the casts
    // across the object hierarchy cost more than many a record's reading.
    struct ContainerView {
        const ScreenContainerAbs* container = nullptr;
        const ScreenObjectAbs* parent = nullptr;
        SubscribedControl* screen = nullptr;
        TagBinderAbs* binder = nullptr;
        CGUICompositeObject* kitParent = nullptr;
    };

    const ContainerView& ViewOf(const ObjectRecordRead& read);
    Result MakePlaceholder(const ObjectRecordRead& read, const SerializedItemContext& context);

    const ObjectReaderTable& m_readers;
    ObjectReadEnvironment m_environment;
    ContainerView m_view;
};
