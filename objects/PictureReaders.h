#pragma once
// The readers of animated pictures (type 8), value pictures (1004 shows, 1005 shows and enters)
// and input pictures (1010).

#include "objects/SerializedItem.h"

class ObjectReaderTable;

class SerializedAnimatedPicture final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedValuePicture final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedInputPicture final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

void RegisterPictureReaders(ObjectReaderTable& table);
