/*
 * Keeps the readers of controls within their own record and finishes their work. The record's end
 * is worked out once, before the first read, and later size checks use it. A made control is then
 * placed on the screen, while a failure is logged and answered with null.
 */
#include "objects/ControlReaderBase.h"

#include "objects/ScreenObjectCommon.h"
#include "shell/ProjectStream.h"
#include "shell/ScreenFileLayout.h"
#include "utility/Logging.h"

#include <algorithm>

ControlReaderBase::ControlReaderBase(const SerializedItemContext& context) : SerializedItem(context) {}

void ControlReaderBase::NoteRecordEnd(ProjectStream& stream)
{
    if (m_endKnown) {
        return;
    }
    std::uint64_t position = 0;
    // The stream stands right after the record's header when the reader starts.
    const std::uint64_t headerEnd = stream.Tell(position) ? position : 0;
    const std::uint64_t headerSize = ObjectHeaderLayout::kSize;
    const std::uint64_t start = headerEnd >= headerSize ? headerEnd - headerSize : 0;
    // A record whose length runs past the end of the file is cut to the file size.
    m_recordEnd = std::min<std::uint64_t>(start + RecordHeader().LengthBytes(), stream.Size());
    m_endKnown = true;
}

bool ControlReaderBase::ReadRecordBytes(ProjectStream& stream, std::uint8_t* bytes, std::uint32_t size)
{
    NoteRecordEnd(stream);
    return stream.Read(bytes, size);
}

bool ControlReaderBase::FitsInRecord(ProjectStream& stream, std::uint64_t count, std::uint64_t partSize)
{
    NoteRecordEnd(stream);
    std::uint64_t position = 0;
    if (!stream.Tell(position) || position > m_recordEnd) {
        return count == 0;
    }
    const std::uint64_t left = m_recordEnd - position;
    // Dividing instead of multiplying count by partSize avoids overflow: with 100 bytes left and
    // parts of 24, a count of 4 fits and 5 does not.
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
