#pragma once
// The readers of the pictures that act like buttons: the screen-change picture (1000), the help
// picture (1012), the message-screen picture (1019) and the pop-up picture (1025). Each reads its
// own record, makes a clickable object with the record's item pages and gives it the release
// action that asks the screen manager for the change, the help entry, the message screen or the
// pop-up. The pictures are PictureObjects.

#include "objects/reading/SerializedItem.h"

#include <cstdint>

class ClickableObjectBase;

// The common part of the four: the record's own bytes, the object and its item pages.
class SerializedActionPicture : public SerializedItem {
public:
    using SerializedItem::SerializedItem;

protected:
    // Reads `size` bytes of the kind's record; false when the file ends inside them.
    bool ReadOwn(ProjectStream& stream, uint8_t* bytes, uint32_t size);
    // The picture with its item pages, not yet placed.
    ClickableObjectBase* MakePicture(ProjectStream& stream);
    // Places the picture; null (and the picture deleted) when nothing can own it.
    ScreenObjectInterface* Finish(ClickableObjectBase* picture);
    ActionServices Services() const;
};

class SerializedPicture final : public SerializedActionPicture {
public:
    // Screens of this kind are dialogs: their screen-change pictures never show the marked page.
    static constexpr uint16_t kDialogKind = 35;
    using SerializedActionPicture::SerializedActionPicture;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedPictureC final : public SerializedActionPicture {
public:
    using SerializedActionPicture::SerializedActionPicture;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedCommandPicture final : public SerializedActionPicture {
public:
    using SerializedActionPicture::SerializedActionPicture;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

class SerializedPictureD final : public SerializedActionPicture {
public:
    using SerializedActionPicture::SerializedActionPicture;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};
