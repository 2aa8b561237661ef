/*
 * Cuts a decimal version number into major, minor and build and collects the readable form in
 * m_fullText. The constructors write a heading and let SetFromNumber append to it; the three parts
 * are those of the number handled last.
 */
#include "shell/CompilerVersion.h"

#include <algorithm>

namespace KTN::Core {

namespace {

std::string WithoutLeadingZeros(const std::string& text)
{
    // "006" gives "6"; "000" and an empty text both give "0".
    const auto first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

} // namespace

std::string UIntToString(uint32_t value)
{
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // Ten characters hold the largest 32-bit value, 4294967295. Digits are filled in from the
    // back, two at a time: 10006027 places 27, 60 and 00, then leaves 10 for the last step.
    char buffer[10];
    char* end = buffer + sizeof(buffer);
    char* p = end;
    while (value >= 100) {
        const unsigned pair = (value % 100) * 2;
        value /= 100;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (value >= 10) {
        *--p = kPairs[value * 2 + 1];
        *--p = kPairs[value * 2];
    } else {
        *--p = static_cast<char>('0' + value);
    }
    return std::string(p, end);
}

CompilerVersion::CompilerVersion(uint32_t projectNumber, uint32_t runtimeNumber)
    : m_projectNumber(projectNumber), m_runtimeNumber(runtimeNumber)
{
    m_fullText = "\nProject compiler version: ";
    SetFromNumber(projectNumber);
    m_fullText += "\nRuntime compiler version: ";
    SetFromNumber(runtimeNumber);
}

CompilerVersion::CompilerVersion(uint32_t runtimeNumber) : m_runtimeNumber(runtimeNumber)
{
    m_fullText = std::string("\nRuntime version \t:") + RuntimeVersionText + "\nRuntime compiler version: ";
    SetFromNumber(runtimeNumber);
}

// 10006027 splits into 10, 006 and 027 and appends "10.6 [27] (10006027)"; nine digits give a
// major part of three.
void CompilerVersion::SetFromNumber(uint32_t number)
{
    const std::string digits = UIntToString(number);
    std::size_t offset = 0;
    if (digits.size() == 8) {
        m_major = digits.substr(0, 2);
        offset = 2;
    } else if (digits.size() == 9) {
        m_major = digits.substr(0, 3);
        offset = 3;
    } else if (m_major.empty()) {
        // A number of another length has no major part of its own.
        m_major = "0";
    }
    // The length tests keep substr from throwing on short numbers. On a new object 12345 gives
    // "0.123 [45] (12345)".
    m_minor = offset < digits.size() ? digits.substr(offset, 3) : "";
    m_build = offset + 3 < digits.size() ? digits.substr(offset + 3, 3) : "";
    m_major = WithoutLeadingZeros(m_major);
    m_minor = WithoutLeadingZeros(m_minor);
    m_build = WithoutLeadingZeros(m_build);
    m_fullText += m_major + "." + m_minor + " [" + m_build + "]" + " (" + digits + ")";
}

} // namespace KTN::Core
