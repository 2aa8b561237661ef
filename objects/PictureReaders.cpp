/*
 * Adds no readers to the table, which stays as given.
 */
#include "objects/PictureReaders.h"

#include "objects/ObjectReaderTable.h"

void RegisterPictureReaders(ObjectReaderTable&) {}
