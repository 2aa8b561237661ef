/*
 * Gives the control readers their shared steps: a read of a fixed size, a size check before
 * allocation, and the ending in which a made control is placed or its record skipped with a log
 * line.
 */
#include "objects/reading/ControlReaderBase.h"

#include "objects/core/ScreenObjectCommon.h"
#include "shell/ProjectStream.h"
#include "utility/Logging.h"

#include <algorithm>

ControlReaderBase::ControlReaderBase(const SerializedItemContext& context) : SerializedItem(context) {}

bool ControlReaderBase::ReadRecordBytes(ProjectStream& stream, std::uint8_t* bytes, std::uint32_t size)
{
    return stream.Read(bytes, size);
}

bool ControlReaderBase::FitsInRecord(ProjectStream& stream, std::uint64_t count, std::uint64_t partSize)
{
    const std::uint64_t recordEnd = std::min<std::uint64_t>(Context().read.recordEnd, stream.Size());
    std::uint64_t position = 0;
    if (!stream.Tell(position) || position > recordEnd) {
        return count == 0;
    }
    const std::uint64_t left = recordEnd - position;
    // Dividing avoids the overflow that count * partSize could have: with 100 bytes left and
    // 40-byte parts, 100 / 40 is 2, so two parts fit and three do not.
    return partSize == 0 || count <= left / partSize;
}

ScreenObjectInterface* ControlReaderBase::Skip(const std::string& text) const
{
    if (IsLogLineEnabled(lq::Logger::Log::Error, kLogCategory)) {
        LogLine(lq::Logger::Log::Error, kLogCategory) << text << "\n";
    }
    return nullptr;
}

ScreenObjectInterface* ControlReaderBase::Finish(const MadeControl& control, const char* nothingMade) const
{
    if (!control) {
        return Skip(nothingMade);
    }
    Place(*control.common, *control.kitObject, control.takesTouches);
    return control.common;
}
