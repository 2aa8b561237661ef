/*
 * Turns style records of the project stream into the styles of text and picture objects, and reads
 * frame and polygon records. The readers answer false when the stream fails; text and picture
 * styles are changed only after a successful read. Fonts and images are resolved during decoding,
 * through the lookups the caller passes.
 */
#include "objects/reading/CompositeRecord.h"

#include "gui/RunnerGUIImpl.h"
#include "objects/pictures/PictureStyle.h"
#include "objects/text/TextStyle.h"
#include "project/RecordPartReaders.h"
#include "shell/ProjectStream.h"

// Without a runner the text still gets a font, the kit's default one.
uint32_t LookUpRunnerFont(const Rnd::FontRequest& request)
{
    if (RunnerGUIImpl* runner = GetRunnerGUI()) {
        return runner->FontRegistryLookup(request);
    }
    return static_cast<uint32_t>(Rnd::FontRegistry::kDefaultKitFont);
}

void CompositeRecord::Decode(TextStyle& style, const TextStyleRecord& record, const TextFontLookup& fonts)
{
    const Rgba& id = record.colour1;
    // The text id lies in the four bytes of the first colour, lowest byte first: r 0x34, g 0x12, b
    // 0 and a 0 give 0x1234.
    style.textId = static_cast<uint32_t>(id.r) | (static_cast<uint32_t>(id.g) << 8) |
                   (static_cast<uint32_t>(id.b) << 16) | (static_cast<uint32_t>(id.a) << 24);
    Rnd::FontRequest request;
    request.fontIndex = record.font.index;
    request.bold = record.font.bold ? 1 : 0;
    request.italic = record.font.italic ? 1 : 0;
    request.thirdStyle = record.font.thirdStyle ? 1 : 0;
    request.size = record.font.size;
    // An empty lookup falls back to the runner's registry.
    style.fontId = fonts ? fonts(request) : LookUpRunnerFont(request);
    style.source = record.textByteA;
    style.fontSize = record.font.size;
    style.textColour = record.colour2.ToArgb();
    style.backgroundColour = record.colour3.ToArgb();
    style.blinkBackgroundColour = record.colour4.ToArgb();
    style.alignment = record.textByteB;
    // One word holds both: 0x0503 gives flags 3 and layout 5.
    style.flags = static_cast<uint8_t>(record.flags & 0xFF);
    style.layout = static_cast<uint8_t>(record.flags >> 8);
    // The record keeps them in the order top, bottom, right, left.
    style.topMargin = static_cast<int32_t>(record.spacing[0] & 0xFFFF);
    // Masking keeps the low 16 bits, so a margin is never negative: 0xFFFF gives 65535.
    style.bottomMargin = static_cast<int32_t>(record.spacing[1] & 0xFFFF);
    style.rightMargin = static_cast<int32_t>(record.spacing[2] & 0xFFFF);
    style.leftMargin = static_cast<int32_t>(record.spacing[3] & 0xFFFF);
}

bool CompositeRecord::ReadFromStream(TextStyle& style, ProjectStream& stream, const TextFontLookup& fonts)
{
    TextStyleRecord record;
    if (!ReadTextStyle(stream, record)) {
        return false;
    }
    Decode(style, record, fonts);
    return true;
}

uint16_t CompositeRecord::Apply(PictureStyle& style, const uint8_t (&bytes)[ControlStyleRecord::kSize],
                                PictureImagesAbs& images)
{
    style = PictureStyle::FromRecord(ControlStyleRecord::Decode(bytes), images);
    // ReadFromStream36 ignores this answer; the style already holds the margin uncut.
    return static_cast<uint16_t>(style.marginLeft);
}

bool CompositeRecord::ReadFromStream36(PictureStyle& style, ProjectStream& stream, PictureImagesAbs& images)
{
    uint8_t bytes[ControlStyleRecord::kSize] = {};
    if (!stream.Read(bytes, sizeof bytes)) {
        return false;
    }
    Apply(style, bytes, images);
    return true;
}

bool CompositeRecord::Read12(FrameRecord& background, ProjectStream& stream)
{
    return ReadFrameRecord(stream, background);
}

bool CompositeRecord::Read34(PolygonRecordBytes& polygon, ProjectStream& stream)
{
    // The bytes go into the polygon undecoded, and its own size sets how many are read.
    return stream.Read(polygon.data(), static_cast<uint32_t>(polygon.size()));
}
