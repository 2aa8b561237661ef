#pragma once
// The readers of text boxes (type 7) and date-time texts (type 1011).

#include "objects/reading/SerializedItem.h"

class ObjectReaderTable;

// A text style record, then the static text box at the header's box.
class SerializedTextBox final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

// The 4-byte pattern id, then the date-time text with its one item page.
class SerializedTextObject final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

void RegisterTextReaders(ObjectReaderTable& table);
