/*
 * Registering the text readers leaves the object reader table unchanged.
 */
#include "objects/TextReaders.h"

#include "objects/ObjectReaderTable.h"

void RegisterTextReaders(ObjectReaderTable&) {}
