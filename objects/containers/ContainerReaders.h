#pragma once
// The readers of sub-screens and background composites.

class ObjectReaderTable;

void RegisterContainerReaders(ObjectReaderTable& table);
