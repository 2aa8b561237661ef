#pragma once
// The readers of the fixed-size style records inside the object records of a screen file: the
// 32-byte text style (decoded into TextStyle, its font turned into a kit font), the 36-byte
// control style (decoded into PictureStyle, its images turned into kit image ids without
// loading), the 12-byte background and the 34-byte polygon record (kept as it is). Each reads
// exactly its record's size and answers false when the file ends inside it; reserved bytes are
// never read.

#include "project/RecordParts.h"
#include "rendering/FontRegistry.h"

#include <array>
#include <cstdint>
#include <functional>

class PictureImagesAbs;
class ProjectStream;
struct PictureStyle;
struct TextStyle;

// Turns the font request of a text style into a kit font id.
using TextFontLookup = std::function<uint32_t(const Rnd::FontRequest&)>;

// The GUI runner's font registry, or the built-in font while there is no runner.
uint32_t LookUpRunnerFont(const Rnd::FontRequest& request);

// The polygon record as the file holds it.
using PolygonRecordBytes = std::array<uint8_t, 34>;

class CompositeRecord {
public:
    // Decodes the file's record over `style`: every field the record holds is written (the
    // margins' high halves as 0); the file record's reserved byte is never read.
    static void Decode(TextStyle& style, const TextStyleRecord& record, const TextFontLookup& fonts);
    // Reads the 32-byte record at the stream's position.
    static bool ReadFromStream(TextStyle& style, ProjectStream& stream, const TextFontLookup& fonts);

    // Decodes the 36-byte control style over `style` (every field of the decoded form is written);
    // answers the left margin.
    static uint16_t Apply(PictureStyle& style, const uint8_t (&bytes)[ControlStyleRecord::kSize],
                          PictureImagesAbs& images);
    static bool ReadFromStream36(PictureStyle& style, ProjectStream& stream, PictureImagesAbs& images);

    // The background: its two colours and whether it blinks (bit 0 of byte 8).
    static bool Read12(FrameRecord& background, ProjectStream& stream);
    static bool Read34(PolygonRecordBytes& polygon, ProjectStream& stream);
};
