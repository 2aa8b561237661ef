#pragma once
// The readers of buttons and action pictures.

class ObjectReaderTable;

void RegisterButtonReaders(ObjectReaderTable& table);
