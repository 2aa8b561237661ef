#include "objects/ButtonReaders.h"

#include "objects/ObjectReaderTable.h"

void RegisterButtonReaders(ObjectReaderTable&) {}
