#pragma once
// The readers of text boxes and date-time texts.

class ObjectReaderTable;

void RegisterTextReaders(ObjectReaderTable& table);
