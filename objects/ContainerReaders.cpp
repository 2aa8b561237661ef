/*
 * Adds no readers: the table it receives is left unchanged.
 */
#include "objects/ContainerReaders.h"

#include "objects/ObjectReaderTable.h"

void RegisterContainerReaders(ObjectReaderTable&) {}
