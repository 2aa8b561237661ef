/*
 * Registering the shape readers leaves the object reader table unchanged.
 */
#include "objects/ShapeReaders.h"

#include "objects/ObjectReaderTable.h"

void RegisterShapeReaders(ObjectReaderTable&) {}
