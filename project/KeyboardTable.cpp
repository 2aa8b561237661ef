/*
 * Loads two arrays of 4-byte records and answers questions by keyboard number. A lookup goes from
 * the keyboard record through its option index to the option record, and a miss at either step
 * sends placement and option bits to the project defaults. Read has to run first; until then the
 * tables are empty and lookups miss.
 */
#include "project/KeyboardTable.h"

#include "project/ProjectRoot.h"
#include "shell/ProjectStream.h"

namespace {

constexpr uint32_t kRecordSize = 4;

bool Fits(ProjectStream& stream, uint32_t position, uint32_t count, const char* what, std::string* problem)
{
    if (stream.Contains(position, count, kRecordSize)) {
        return true;
    }
    // The caller may pass null when it needs no text. For 3 records the message asks for 12 bytes.
    if (problem) {
        *problem = "the file ends before the " + std::to_string(count) + " " + what + " the header counts (" +
                   std::to_string(uint64_t(count) * kRecordSize) + " bytes needed at position " +
                   std::to_string(position) + "; the file has " + std::to_string(stream.Size()) + " bytes)";
    }
    return false;
}

} // namespace

bool KeyboardTable::Read(ProjectStream& stream, uint32_t optionPosition, uint16_t optionCount,
                         uint32_t keyboardPosition, uint16_t keyboardCount, std::string* problem)
{
    // A count of 0 skips the section, and its position is not looked at.
    if (optionCount != 0) {
        if (!Fits(stream, optionPosition, optionCount, "keyboard option records", problem)) {
            return false;
        }
        std::vector<uint8_t> bytes(std::size_t(optionCount) * kRecordSize);
        if (!stream.ReadAt(bytes.data(), static_cast<uint32_t>(bytes.size()), optionPosition)) {
            return false;
        }
        m_optionCount = optionCount;
        m_options.assign(optionCount, {});
        for (uint32_t i = 0; i < optionCount; ++i) {
            // Just the first two of the four bytes are used.
            m_options[i].options = bytes[i * kRecordSize];
            m_options[i].placement = bytes[i * kRecordSize + 1];
        }
    }
    if (keyboardCount == 0) {
        return true;
    }
    // Options stored above stay when this fails. On a fresh table the lookups still give defaults,
    // because they start from a keyboard record.
    if (!Fits(stream, keyboardPosition, keyboardCount, "keyboard records", problem)) {
        return false;
    }
    std::vector<uint8_t> bytes(std::size_t(keyboardCount) * kRecordSize);
    if (!stream.ReadAt(bytes.data(), static_cast<uint32_t>(bytes.size()), keyboardPosition)) {
        return false;
    }
    m_keyboardCount = keyboardCount;
    m_keyboards.assign(keyboardCount, {});
    for (uint32_t i = 0; i < keyboardCount; ++i) {
        const uint8_t* r = bytes.data() + i * kRecordSize;
        // The low byte comes first whatever the host's byte order: 34 12 gives 0x1234.
        m_keyboards[i].screenId = static_cast<uint16_t>(r[0] | (r[1] << 8));
        m_keyboards[i].optionIndex = static_cast<uint16_t>(r[2] | (r[3] << 8));
    }
    return true;
}

const KeyboardTable::OptionRecord* KeyboardTable::Options(uint32_t n) const
{
    if (n >= m_keyboardCount || n >= m_keyboards.size()) {
        return nullptr;
    }
    // The index comes from the file and may point past the options; such a keyboard takes the
    // defaults.
    const uint32_t index = m_keyboards[n].optionIndex;
    return index < m_optionCount && index < m_options.size() ? &m_options[index] : nullptr;
}

uint16_t KeyboardTable::GetScreenId(uint32_t n) const
{
    // 0xFFFF stands for no such keyboard, the same value a record has before it is filled.
    return n < m_keyboardCount && n < m_keyboards.size() ? m_keyboards[n].screenId : 0xFFFF;
}

uint8_t KeyboardTable::GetPlacement(uint32_t n) const
{
    const OptionRecord* record = Options(n);
    return record ? record->placement : m_defaults.GetKeyboardDefaultPlacement();
}

bool KeyboardTable::Option(uint32_t n, unsigned bit) const
{
    if (const OptionRecord* record = Options(n)) {
        // With options 0x05 this is true for bits 0 and 2.
        return ((record->options >> bit) & 1u) != 0;
    }
    switch (bit) {
    case 0: return m_defaults.GetKeyboardDefaultOption0() != 0;
    case 1: return m_defaults.GetKeyboardDefaultOption1() != 0;
    case 2: return m_defaults.GetKeyboardDefaultOption2() != 0;
    // Bits 3 to 5 have no project default and read as false.
    default: return false;
    }
}
