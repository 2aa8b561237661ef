/*
 * Reads the shared record parts through one template: a part's kSize bytes come off the stream
 * first and then go to its Decode, so a failed read leaves the caller's record untouched.
 */
#include "project/RecordPartReaders.h"

#include "shell/ProjectStream.h"

namespace {

template <class Record>
bool ReadPart(ProjectStream& stream, Record& record)
{
    std::uint8_t bytes[Record::kSize];
    if (!stream.Read(bytes, Record::kSize)) {
        return false;
    }
    record = Record::Decode(bytes);
    return true;
}

} // namespace

bool ReadTextStyle(ProjectStream& stream, TextStyleRecord& style) { return ReadPart(stream, style); }

bool ReadControlStyle(ProjectStream& stream, ControlStyleRecord& style) { return ReadPart(stream, style); }

bool ReadFrameRecord(ProjectStream& stream, FrameRecord& frame) { return ReadPart(stream, frame); }
