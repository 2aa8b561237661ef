/*
 * Turns decimal configuration texts into bounded unsigned numbers and looks up the life-time cycle
 * of a communication. Both public parsers skip one leading plus sign and share one digit loop,
 * differing in the limit they pass to it. The lookup uses the 16-bit parser and falls back to a
 * default when the text is refused.
 */
#include "communication/CommunicationIdentifiers.h"

#include "communication/CommunicationErrors.h"
#include "communication/CommunicationTable.h"
#include "platform/lq/TbxTypes.h"
#include "utility/SystemMessagePosters.h"

namespace {

[[noreturn]] void Refuse(const std::string& text)
{
    throw TBX::BadConversion("Conversion of '" + text + "' to numeric type failed");
}

std::uint64_t ParseDigits(const std::string& text, std::size_t from, std::uint64_t limit)
{
    // An empty text or a lone "+" has no digits and is refused here instead of being read as 0.
    if (from >= text.size()) {
        Refuse(text);
    }
    std::uint64_t value = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            Refuse(text);
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checking after each digit keeps the 64-bit value from wrapping, however long the text
        // is. With limit 65535, "65536" passes at 6553 and is refused at the last digit.
        if (value > limit) {
            Refuse(text);
        }
    }
    return value;
}

} // namespace

std::uint16_t ParseUInt16(const std::string& text)
{
    const std::size_t from = !text.empty() && text[0] == '+' ? 1 : 0;
    return static_cast<std::uint16_t>(ParseDigits(text, from, 0xFFFF));
}

std::uint32_t ParseSecondsSetting(const std::string& text)
{
    // A negative time would wrap to years; a time whose milliseconds do not fit a timer is
    // refused the same way.
    const std::size_t from = !text.empty() && text[0] == '+' ? 1 : 0;
    // The limit is 4294967 seconds, so the later multiplication by 1000 gives at most 4294967000
    // and still fits 32 bits.
    return static_cast<std::uint32_t>(ParseDigits(text, from, 0xFFFFFFFFu / 1000));
}

std::uint16_t GetCommunicationLifeTimeCycle(CommunicationTable& table, std::uint8_t commIndex)
{
    // Thrown outside the try block, so a missing communication reaches the caller and is not
    // replaced by the default of 10.
    if (commIndex == TagCommRecordNoCommunication) {
        throw KTN::DeSer::Tag::InvalidCommIndex();
    }
    try {
        return ParseUInt16(table.GetWrapper().GetParameters(commIndex).Get("LifeTimeCycle"));
    } catch (const TBX::Exception& error) {
        SystemMessage::PostError(std::string("LifeTimeCycle is invalid (use default 10s): ") + error.what(),
                                 SystemMessage::Action::None);
        return 10;
    }
}
