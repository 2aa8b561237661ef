#pragma once
// The readers of shapes: lines, rectangles, ellipses and polygons.

class ObjectReaderTable;

void RegisterShapeReaders(ObjectReaderTable& table);
