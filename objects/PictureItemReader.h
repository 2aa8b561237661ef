#pragma once
// The picture item of an item page: a control style record, made into an image player or an
// animated picture.

struct SerializedItemContext;
class BoundItem;
class ProjectStream;
class ScreenObjectCommon;

// Reads the item's control style record and makes the item (not yet added to the object); null
// when the file ends inside the record.
BoundItem* ReadPictureItem(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context);
