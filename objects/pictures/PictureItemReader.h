#pragma once
// The picture item of an item page: a control style record, made into an image player or an
// animated picture.

struct ObjectReadEnvironment;
struct SerializedItemContext;
class BoundItem;
class ConfigAbs;
class PictureImagesAbs;
class ProjectStream;
class ScreenObjectCommon;

// Reads the item's control style record and makes the item (not yet added to the object; the
// caller takes it over); null when the file ends inside the record.
BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context);
// The same with the screen's environment only.
BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const ObjectReadEnvironment& environment);

// The images and the configuration the picture elements of a screen take.
PictureImagesAbs& PictureImagesOf(const ObjectReadEnvironment& environment);
ConfigAbs* PictureContextOf(const ObjectReadEnvironment& environment);
