/*
 * Builds the user data file in memory as a header followed by one record of equal size per user,
 * in the order of the list. Header and records start as zero-filled strings and the fields are
 * written into them at fixed offsets, so whatever is not written stays zero. The history depth and
 * the number of group words set the record size, which the header also carries.
 */
#include "tools/projectwriter/UserDataFileWriter.h"

#include "utility/CharsetConversion.h"
#include "utility/OldPasswordVerifier.h"

namespace ProjectWriter {

namespace {

// Writes the low bytes of v, lowest first, over existing ones. The string does not grow, so the
// whole range must already lie inside it.
void Put(std::string& b, std::size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

} // namespace

std::string MakeUserDataFile(const UserDataFileSpec& spec)
{
    // With a history depth of 3 and one group word a record takes 76 + 72 + 4 = 152 bytes.
    const std::size_t stride = 76u + 24u * spec.historyDepth + 4u * spec.groupWords;
    std::string b(48, '\0');
    Put(b, 32, 48, 4);
    Put(b, 36, static_cast<uint32_t>(spec.users.size()), 2);
    Put(b, 38, spec.maxUsers, 2);
    b[40] = static_cast<char>(spec.historyDepth);
    b[41] = static_cast<char>(spec.groupWords);
    Put(b, 42, static_cast<uint32_t>(stride), 2);
    Put(b, 44, static_cast<uint32_t>(spec.users.size()), 4);
    for (std::size_t i = 0; i < spec.users.size(); ++i) {
        const UserDataFileUser& user = spec.users[i];
        std::string r(stride, '\0');
        Put(r, 0, static_cast<uint32_t>(i), 4);
        Put(r, 4, (user.locked ? 8u : 0u) | (user.dynamicPassword ? 1u : 0u), 2);
        const std::u16string name = KTN::Utility::Utf8ToWide(user.name);
        // At most 20 UTF-16 units fit into bytes 8 to 47. A longer name is cut, and one of exactly
        // 20 units has no terminating zero.
        for (std::size_t c = 0; c < 20 && c < name.size(); ++c) {
            Put(r, 8 + 2 * c, name[c], 2);
        }
        Put(r, 48, user.passwordAgeStart, 4);
        Put(r, 52, static_cast<uint32_t>(user.version), 4);
        // Any version other than 0 selects the second text.
        const std::string& text = spec.fixedTexts[user.version == 0 ? 0 : 1];
        if (const auto verifier = KTN::Utility::MakeOldPasswordVerifier(text, user.password); verifier && !text.empty()) {
            for (std::size_t k = 0; k < 20; ++k) {
                r[56 + k] = static_cast<char>((*verifier)[k]);
            }
        }
        // Each 24-byte history entry gets all ones in its first word; its other 20 bytes stay
        // zero.
        for (std::size_t j = 0; j < spec.historyDepth; ++j) {
            Put(r, 76 + 24 * j, 0xFFFFFFFFu, 4);
        }
        // The group words end the record, one bit per group: group 37 is bit 5 of word 1, which
        // needs at least two words. A group beyond the words sets no bit.
        if (user.group / 32u < spec.groupWords) {
            Put(r, stride - 4u * spec.groupWords + 4u * (user.group / 32u), 1u << (user.group % 32u), 4);
        }
        b += r;
    }
    return b;
}

} // namespace ProjectWriter
