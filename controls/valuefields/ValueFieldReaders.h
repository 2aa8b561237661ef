#pragma once
// The readers of the value-field controls (sliders), registered beside the screen objects'
// readers by whoever builds the reader table.

class ObjectReaderTable;

void RegisterValueFieldReaders(ObjectReaderTable& table);
