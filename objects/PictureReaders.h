#pragma once
// The readers of animated pictures, value pictures and input pictures.

class ObjectReaderTable;

void RegisterPictureReaders(ObjectReaderTable& table);
