#pragma once
// The reader of a slider record (type id 1016): the slider's 32 bytes after the header, the
// knob's item pages; the slider on the record's tag, or none (with a system message) when the
// tag does not exist or is not a number.

#include "objects/reading/SerializedItem.h"

class SerializedSlider final : public SerializedItem {
public:
    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};
