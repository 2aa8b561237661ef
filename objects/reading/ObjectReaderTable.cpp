#include "objects/ObjectReaderTable.h"

#include "objects/ButtonReaders.h"
#include "objects/ContainerReaders.h"
#include "objects/PictureReaders.h"
#include "objects/ShapeReaders.h"
#include "objects/TagPictureReaders.h"
#include "objects/TextReaders.h"

void RegisterObjectReaders(ObjectReaderTable& table)
{
    RegisterShapeReaders(table);
    RegisterTextReaders(table);
    RegisterPictureReaders(table);
    RegisterTagPictureReaders(table);
    RegisterButtonReaders(table);
    RegisterContainerReaders(table);
}
