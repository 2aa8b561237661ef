#pragma once
// The readers of animated pictures (type 8), value pictures (1004 shows, 1005 shows and enters)
// and input pictures (1010).

#include "objects/reading/SerializedItem.h"

class ObjectReaderTable;
class PictureObject;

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

// Gives a picture the frame of its style type from the read's control style. The frame goes on
// before the pages: their frame holders draw with it.
void GivePictureFrame(PictureObject& picture, const ObjectReadEnvironment& environment, uint8_t styleType,
                      bool noPressedLook);
