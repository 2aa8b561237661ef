/*
 * Decides whether the first 32 bytes of a file fit the expected kind and the file's real length.
 * CheckBinaryFileHeader gathers both from the stream, EvaluateBinaryFileHeader judges them without
 * any file access, and the detail text of a failure goes into the posted message. The tests run in
 * a fixed order, and the first that fails decides the result.
 */
#include "utility/BinaryFileHeader.h"

#include <cstring>

#include "utility/SystemMessagePosters.h"
#include "utility/StreamFile.h"

namespace KTN::Utility {

namespace {

uint32_t WordAt(const uint8_t* bytes, size_t offset)
{
    return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
           (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
}

// Digits without leading zeros; "0" when nothing is left.
std::string Part(const std::string& digits)
{
    size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

} // namespace

std::string BinaryFileSignature(uint32_t kind)
{
    switch (kind) {
    case 0:
        return "PRJVP1";
    case 1:
        return "OBJVP1";
    case 2:
    case 3:
        return "RCPREF";
    case 4:
        return "USRREF";
    case 5:
        return "SPFETCH";
    default:
        return "";
    }
}

std::string FormatCompilerVersion(uint32_t version)
{
    const std::string digits = std::to_string(version);
    std::string major = "0";
    std::string minor;
    std::string build;
    if (digits.size() == 8 || digits.size() == 9) {
        // The last six digits are minor and build, three each: 10006027 splits into "10", "006"
        // and "027", which Part trims to 10, 6 and 27.
        const size_t majorLength = digits.size() - 6;
        major = Part(digits.substr(0, majorLength));
        minor = digits.substr(majorLength, 3);
        build = digits.substr(majorLength + 3, 3);
    } else {
        // Any other digit count has no major part: 12345 shows as "0.123 [45] (12345)".
        minor = digits.substr(0, 3);
        build = digits.size() > 3 ? digits.substr(3, 3) : "";
    }
    return major + "." + Part(minor) + " [" + Part(build) + "] (" + digits + ")";
}

uint32_t EvaluateBinaryFileHeader(const uint8_t* header, uint64_t length, uint32_t kind, uint32_t& formatVersion,
                                  std::string& detail)
{
    detail.clear();
    if (length < 32) {
        detail = "File Size";
        return HeaderCheck::FileSize;
    }
    const std::string expected = BinaryFileSignature(kind);
    // The count stops at 8 bytes, so an unterminated field is not read past its end. Comparing
    // lengths also rejects a longer text that merely begins with the expected one.
    const size_t signatureLength = strnlen(reinterpret_cast<const char*>(header), 8);
    if (expected.empty() || signatureLength != expected.size() ||
        std::memcmp(header, expected.data(), expected.size()) != 0) {
        detail = "Signature";
        return HeaderCheck::Signature;
    }
    // Set only after the size and signature tests; when one of those fails, the caller's value
    // stays as it was.
    formatVersion = (kind >= 2 && kind <= 4) ? WordAt(header, 20) : 0xFFFFFFFFu;
    if (kind == 3 && formatVersion < 5) {
        detail = "Recipe file version";
        return HeaderCheck::RecipeFileVersion;
    }
    const uint32_t compiler = WordAt(header, 12);
    if (kind != 3 && compiler != RuntimeCompilerVersion) {
        detail = "\nProject compiler version: " + FormatCompilerVersion(compiler) +
                 "\nRuntime compiler version: " + FormatCompilerVersion(RuntimeCompilerVersion);
        return HeaderCheck::CompilerVersion;
    }
    // The header field has 32 bits, so a file beyond that range can't state its own length and is
    // refused outright.
    if (length > 0xFFFFFFFFull || WordAt(header, 8) != length) {
        detail = "File Size";
        return HeaderCheck::FileSize;
    }
    return HeaderCheck::Valid;
}

uint32_t CheckBinaryFileHeader(uint8_t* header, StreamFile& stream, uint32_t kind, uint32_t& formatVersion)
{
    uint64_t length = 0;
    stream.GetRawSize(length);
    // Bytes the read does not fill stay zero instead of keeping old buffer contents.
    std::memset(header, 0, 32);
    stream.Read(header, 32);
    std::string detail;
    const uint32_t result = EvaluateBinaryFileHeader(header, length, kind, formatVersion, detail);
    if (result != HeaderCheck::Valid) {
        SystemMessage::PostInvalidFileHeader(detail, SystemMessage::Action::ShutDown);
    }
    return result;
}

bool IsBinaryFileHeaderValid(uint8_t* header, StreamFile& stream, uint32_t kind)
{
    uint32_t formatVersion = 0;
    return CheckBinaryFileHeader(header, stream, kind, formatVersion) == HeaderCheck::Valid;
}

} // namespace KTN::Utility
