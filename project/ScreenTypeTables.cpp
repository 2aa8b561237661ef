/*
 * Maps numbers from project records to the codes and ids used at run time, by fixed tables and
 * arithmetic. The functions keep no state and do not call each other.
 */
#include "project/ScreenTypeTables.h"

#include <array>

std::uint8_t ProjectTypeToValueType(std::uint8_t projectType)
{
    static constexpr std::array<std::uint8_t, 13> kValueTypes{2, 1, 7, 3, 8, 4, 9, 5, 10, 6, 11, 12, 13};
    // The position in the table is the project type, so type 2 gives 7; the size check keeps 13
    // and above from indexing past its end.
    return projectType < kValueTypes.size() ? kValueTypes[projectType] : projectType;
}

std::uint32_t SystemScreenIdForType(std::uint32_t id, std::uint32_t displayFormatType)
{
    if (id > 65000) {
        return id;
    }
    switch (displayFormatType) {
    case 2: return 65002;
    case 3: case 4: case 20: case 21: return 65200;
    case 7: return 65104;
    case 9: return 65107;
    case 10: return 65108;
    case 11: return 65114;
    case 12: return 65110;
    case 13: return 65111;
    case 14: return 65112;
    case 15: return 65113;
    case 17: case 28: case 30: return 65115;
    case 19: return 65001;
    case 22: return 65009;
    case 24: return 65123;
    case 25: return 65126;
    case 26: return 65124;
    case 27: return 65125;
    case 29: return 65128;
    case 31: return 65127;
    // A type without a screen of its own is handed back as the id, so the result can be a small
    // number such as 5.
    default: return displayFormatType;
    }
}

bool IsSystemScreenGroup1(std::uint32_t screenId)
{
    return screenId == 65001 || screenId == 65002 || screenId == 65010;
}

bool IsSystemScreenGroup2(std::uint32_t screenId) { return screenId == 65009 || screenId == 65012; }

bool IsSystemScreenGroup3(std::uint32_t screenId) { return screenId == 65005 || screenId == 65006; }

bool InternalBitTagForIndex(std::uint32_t group, std::uint32_t bit, std::uint32_t& tagId, std::uint32_t& mask)
{
    constexpr std::uint32_t kFirst = 0x1000092;
    constexpr std::uint32_t kLast = 0x10000D1;
    tagId = 0xFFFFFFFF;
    mask = 0;
    if (group > 7) {
        return false;
    }
    // Each group covers 8 tags of 32 bits: group 1, bit 37 gives 0x1000092 + 8 + 1 = 0x100009B
    // with mask 1 << 5 = 0x20. Group 7, bit 255 lands exactly on kLast.
    const std::uint32_t id = kFirst + 8 * group + bit / 32;
    if (id > kLast) {
        return false;
    }
    tagId = id;
    mask = 1u << (bit % 32);
    return true;
}
