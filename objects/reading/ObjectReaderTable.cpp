/*
 * Fills the reader table family by family; a later registration of an id replaces an earlier one,
 * so the call order decides who wins an id registered twice.
 */
#include "objects/reading/ObjectReaderTable.h"

#include "objects/actions/ButtonReaders.h"
#include "objects/containers/ContainerReaders.h"
#include "objects/pictures/PictureReaders.h"
#include "objects/pictures/TagPictureReaders.h"
#include "objects/shapes/ShapeReaders.h"
#include "objects/text/TextReaders.h"

void RegisterObjectReaders(ObjectReaderTable& table)
{
    RegisterShapeReaders(table);
    RegisterTextReaders(table);
    RegisterPictureReaders(table);
    RegisterTagPictureReaders(table);
    RegisterButtonReaders(table);
    RegisterContainerReaders(table);
}
