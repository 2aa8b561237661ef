/*
 * Turns the control records of a screen file into placed controls. Each reader takes its
 * fixed-size bytes from the stream, then any style or curve records that follow, has its factory
 * make the control and passes the result to Finish. Input that ends early or a count that does not
 * fit goes to Fail, while a factory that makes nothing merely gets the record skipped.
 * RegisterControlReaders ties the readers to their type ids and shares each factory among three of
 * them.
 */
#include "objects/reading/ControlReaders.h"

#include "objects/reading/ObjectReaderTable.h"
#include "project/RecordPartReaders.h"
#include "project/ScreenObjectTypes.h"
#include "shell/ProjectStream.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTrendCurveCountByte = 10;

} // namespace

// Decodes the fixed part alone and leaves `curves` empty, because the curve records follow in the
// stream and their size and number are known only from the fields set here.
TrendGraphRecord TrendGraphRecord::Decode(const std::array<std::uint8_t, kSize>& bytes)
{
    TrendGraphRecord record;
    record.raw = bytes;
    // The other bits of byte 4 are ignored here: 0x03 means short curves and 0x02 long ones. They
    // stay available in `raw`.
    record.shortCurves = (bytes[4] & 0x01) != 0;
    record.graphKind = bytes[5];
    record.curveCount = bytes[kTrendCurveCountByte];
    return record;
}

// Fills only what the eight bytes hold. The text style and the frame style come from elsewhere, so
// the caller sets them on the result.
ScrollScreenRecord ScrollScreenRecord::Decode(const std::array<std::uint8_t, kSize>& bytes)
{
    ScrollScreenRecord record;
    record.raw = bytes;
    record.value = LoadU32(bytes.data());
    record.byteValue = bytes[4];
    record.flag = (bytes[5] & 0x01) != 0;
    return record;
}

SerializedTrendGraph::SerializedTrendGraph(const SerializedItemContext& context, ScreenControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedTrendGraph::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, TrendGraphRecord::kSize> bytes{};
    if (!ReadRecordBytes(stream, bytes.data(), TrendGraphRecord::kSize)) {
        return Fail();
    }
    TrendGraphRecord record = TrendGraphRecord::Decode(bytes);
    const std::uint32_t curveSize = record.CurveSize();
    // Must come after the fixed part is read, since the space left is measured from the stream's
    // position, and before the block is sized. Three long curves need 3 * 40 = 120 bytes, so a
    // record with 100 left fails here.
    if (!FitsInRecord(stream, record.curveCount, curveSize)) {
        return Fail();
    }
    // The count is a single byte, so the block holds at most 255 * 40 = 10200 bytes.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(record.curveCount) * curveSize);
    // A graph without curves is valid: nothing is read, and the factory gets an empty list.
    if (!block.empty() && !stream.Read(block.data(), static_cast<std::uint32_t>(block.size()))) {
        return Fail();
    }
    record.curves.reserve(record.curveCount);
    for (std::size_t i = 0; i < record.curveCount; ++i) {
        // Curve i starts at i * curveSize: with 40-byte curves, curve 2 covers bytes 80 to 119 of
        // the block.
        auto first = block.begin() + static_cast<std::ptrdiff_t>(i * curveSize);
        // The whole record as read: its byte 8 holds the curve's flags.
        std::vector<std::uint8_t> curve(first, first + curveSize);
        record.curves.push_back(std::move(curve));
    }
    // The record is local to this call, so a factory that needs it later has to keep a copy, not
    // the reference.
    return Finish(m_factory.CreateTrendGraph(Context(), record), "SerializedTrendGraph::Deserialize: No trend graph");
}

SerializedHelpScreen::SerializedHelpScreen(const SerializedItemContext& context, ScreenControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedHelpScreen::Deserialize(ProjectStream& stream)
{
    HelpScreenRecord record;
    // The text style lies directly behind the raw bytes, so the order of the two reads matters;
    // the || stops before the style when the first read fails.
    if (!ReadRecordBytes(stream, record.raw.data(), HelpScreenRecord::kSize) || !ReadTextStyle(stream, record.style)) {
        return Fail();
    }
    // The owner comes from the reading context, not from the file's bytes.
    record.ownerId = Context().read.ownerId;
    record.owner = Context().read.owner;
    return Finish(m_factory.CreateHelpScreen(Context(), record), "SerializedHelpScreen::Deserialize: No help screen");
}

SerializedScrollScreen::SerializedScrollScreen(const SerializedItemContext& context, ScreenControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedScrollScreen::Deserialize(ProjectStream& stream)
{
    std::array<std::uint8_t, ScrollScreenRecord::kSize> bytes{};
    TextStyleRecord style;
    if (!ReadRecordBytes(stream, bytes.data(), ScrollScreenRecord::kSize) || !ReadTextStyle(stream, style)) {
        return Fail();
    }
    ScrollScreenRecord record = ScrollScreenRecord::Decode(bytes);
    // Set after Decode, which answers a fresh record and would otherwise replace these two fields
    // with their defaults.
    record.style = style;
    record.frameStyle = RecordHeader().frameStyle;
    return Finish(m_factory.CreateScrollScreen(Context(), record),
                  "SerializedScrollScreen::Deserialize: No scroll screen");
}

namespace {

// The factory's controls take no touches of their own.
MadeControl WithoutTouches(MadeControl control)
{
    // Overrides whatever the factory answered. The pointers pass through unchanged, so an empty
    // result stays empty and Finish still skips the record.
    control.takesTouches = false;
    return control;
}

} // namespace

SerializedFactoryControlA::SerializedFactoryControlA(const SerializedItemContext& context,
                                                     Deserialization::ControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

// The bytes go to the factory undecoded; this reader checks only that all 24 of them are there.
ScreenObjectInterface* SerializedFactoryControlA::Deserialize(ProjectStream& stream)
{
    WebcamRecord record;
    if (!ReadRecordBytes(stream, record.raw.data(), WebcamRecord::kSize)) {
        return Fail();
    }
    return Finish(WithoutTouches(m_factory.CreateWebcamControl(Context(), record)),
                  "SerializedFactoryControlA::Deserialize: No webcam control");
}

SerializedFactoryControlB::SerializedFactoryControlB(const SerializedItemContext& context,
                                                     Deserialization::ControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedFactoryControlB::Deserialize(ProjectStream& stream)
{
    VideoRecord record;
    if (!ReadRecordBytes(stream, record.raw.data(), VideoRecord::kSize)) {
        return Fail();
    }
    return Finish(WithoutTouches(m_factory.CreateVideoControl(Context(), record)),
                  "SerializedFactoryControlB::Deserialize: No video control");
}

SerializedFactoryControlC::SerializedFactoryControlC(const SerializedItemContext& context,
                                                     Deserialization::ControlFactoryAbs& factory)
    : ControlReaderBase(context), m_factory(factory)
{
}

ScreenObjectInterface* SerializedFactoryControlC::Deserialize(ProjectStream& stream)
{
    InertObjectRecord record;
    if (!ReadRecordBytes(stream, record.raw.data(), InertObjectRecord::kSize)) {
        return Fail();
    }
    return Finish(WithoutTouches(m_factory.CreateInertObject(Context(), record)),
                  "SerializedFactoryControlC::Deserialize: No inert object");
}

namespace {

// The stored maker captures the shared_ptr by value, which keeps the factory alive as long as the
// maker. The readers it creates hold a plain reference, so they must not outlive the last owner of
// the factory.
template <class Reader, class Factory>
void AddControlReader(ObjectReaderTable& table, std::uint16_t typeId, const std::shared_ptr<Factory>& factory)
{
    table.Add(typeId, [factory](const SerializedItemContext& context) -> std::unique_ptr<SerializedItem> {
        return std::make_unique<Reader>(context, *factory);
    });
}

} // namespace

void RegisterControlReaders(ObjectReaderTable& table, std::shared_ptr<ScreenControlFactoryAbs> screenControls,
                            std::shared_ptr<Deserialization::ControlFactoryAbs> deserialization)
{
    // The defaults have to be in place before the registrations below, because their makers
    // dereference the factory without a check.
    if (!screenControls) {
        screenControls = std::make_shared<ScreenControlFactoryNull>();
    }
    if (!deserialization) {
        deserialization = std::make_shared<Deserialization::ControlFactoryVRN>();
    }
    AddControlReader<SerializedTrendGraph>(table, ScreenObjectType::TrendGraph, screenControls);
    AddControlReader<SerializedHelpScreen>(table, ScreenObjectType::HelpScreen, screenControls);
    AddControlReader<SerializedScrollScreen>(table, ScreenObjectType::ScrollScreen, screenControls);
    AddControlReader<SerializedFactoryControlA>(table, ScreenObjectType::FactoryControlA, deserialization);
    AddControlReader<SerializedFactoryControlB>(table, ScreenObjectType::FactoryControlB, deserialization);
    AddControlReader<SerializedFactoryControlC>(table, ScreenObjectType::FactoryControlC, deserialization);
}
