#pragma once
// What the readers of control records share: the record read in one piece, the check that a
// count read from the file fits into what is left of the record (and of the file) before anything
// is sized by it, the log line of a record whose object cannot be made, and placing the control.
//
// A record whose count does not fit is damaged: the screen file is reported as not readable. A
// record whose object cannot be made (a content, gauge or data type without a class) is skipped
// with its log line; the records after it are read as usual.

#include "objects/reading/InertScreenObject.h"
#include "objects/reading/SerializedItem.h"

#include <cstdint>
#include <string>

class ControlReaderBase : public SerializedItem {
public:
    explicit ControlReaderBase(const SerializedItemContext& context);

    // The log category of the lines below.
    static constexpr const char* kLogCategory = "SerializedItems";

protected:
    // Reads `size` bytes at the stream's position; false when the file ends first.
    bool ReadRecordBytes(ProjectStream& stream, std::uint8_t* bytes, std::uint32_t size);
    // Whether count parts of partSize bytes lie within the rest of the record and the file.
    bool FitsInRecord(ProjectStream& stream, std::uint64_t count, std::uint64_t partSize);
    // Writes the line in the category above (when the log takes it) and makes no object.
    ScreenObjectInterface* Skip(const std::string& text) const;
    // Binds the header's tags, adds the control to the parent and answers its common part; null
    // (the record skipped) when the factory made nothing.
    ScreenObjectInterface* Finish(const MadeControl& control, const char* nothingMade) const;
};
