#include "objects/PictureItemReader.h"

BoundItem* ReadPictureItem(ProjectStream&, ScreenObjectCommon&, const SerializedItemContext&)
{
    return nullptr;
}
