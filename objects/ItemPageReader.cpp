/*
 * Makes no page item: the result is always null and the stream is not read.
 */
#include "objects/ItemPageReader.h"

BoundItem* ReadItemPages(ProjectStream&, ScreenObjectCommon&, const SerializedItemContext&, int)
{
    return nullptr;
}
