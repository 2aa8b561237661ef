#pragma once
// The readers of the pictures that show a page by a tag and write that tag when touched: the bit
// picture (type 1001), the step and value picture (1002) and the state picture (1003, shows
// only). A record without a tag (id 0xFFFFFFFF) makes no object.

#include "objects/reading/SerializedItem.h"

class ObjectReaderTable;

class SerializedBitStatePicture final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedPictureB final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedStatePicture final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

void RegisterTagPictureReaders(ObjectReaderTable& table);
