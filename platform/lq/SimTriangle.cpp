/*
 * Reads the setting for self-moving addresses into Triangle records and works out each one's value
 * and bytes at a given tick. ParseTriangles lets only type names from the table through, and
 * ValueAt and Encode rely on that: they look the name up with at(), which throws std::out_of_range
 * for any other. Writing the bytes into PLC memory is left to the caller.
 */
#include "platform/lq/SimTriangle.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace lq::Sim {

namespace {

// Bytes of each type; the integer types also give their range.
struct TriangleType {
    std::size_t size;
    bool integer;
    bool isSigned;
};

const std::map<std::string, TriangleType>& TriangleTypes()
{
    static const std::map<std::string, TriangleType> types = {
        {"int8", {1, true, true}},   {"uint8", {1, true, false}},  {"int16", {2, true, true}},
        {"uint16", {2, true, false}}, {"int32", {4, true, true}},  {"uint32", {4, true, false}},
        {"float", {4, false, true}}, {"double", {8, false, true}},
    };
    return types;
}

// An empty text gives no parts and a separator at the end adds none, so "a;b;" gives two; an empty
// part in between is kept.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// The whole text must be one finite number: for "12x" strtod stops before the end, so it is
// refused, as are "inf" and "nan".
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

} // namespace

double Triangle::ValueAt(std::uint32_t tickMs) const
{
    if (periodMs == 0) {
        return low;
    }
    const double phase = static_cast<double>(tickMs % periodMs) / periodMs; // 0 .. 1
    // With low 0, high 100 and period 20000, tick 5000 gives phase 0.25 and value 50; tick 15000
    // gives phase 0.75 and 50 again, on the way down.
    const double rising = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;
    const double value = low + (high - low) * rising;
    return TriangleTypes().at(type).integer ? std::round(value) : value;
}

std::vector<std::uint8_t> Triangle::Encode(double value) const
{
    const TriangleType& kind = TriangleTypes().at(type);
    std::vector<std::uint8_t> bytes(kind.size);
    std::uint64_t bits = 0;
    if (type == "float") {
        const auto f = static_cast<float>(value);
        std::uint32_t word = 0;
        std::memcpy(&word, &f, sizeof word);
        bits = word;
    } else if (type == "double") {
        std::memcpy(&bits, &value, sizeof bits);
    } else if (kind.isSigned) {
        // Passing through int64_t keeps the sign in two's complement, so -2 as int16 becomes the
        // bytes FE FF.
        bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
        bits = static_cast<std::uint64_t>(value);
    }
    for (std::size_t i = 0; i < kind.size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return bytes;
}

bool ParseTriangles(const std::string& text, std::vector<Triangle>& triangles, std::string& error)
{
    triangles.clear();
    for (const std::string& entry : Split(text, ';')) {
        if (entry.empty()) {
            continue;
        }
        const std::vector<std::string> parts = Split(entry, ':');
        Triangle triangle;
        double offset = 0;
        double period = 0;
        // The count is tested first because the later terms index parts.
        const bool ok = parts.size() == 6 && !parts[0].empty() && ParseNumber(parts[1], offset) && offset >= 0 &&
                        offset <= 16777216 && offset == std::floor(offset) && TriangleTypes().count(parts[2]) != 0 &&
                        ParseNumber(parts[3], triangle.low) && ParseNumber(parts[4], triangle.high) &&
                        ParseNumber(parts[5], period) && period >= 1 && period <= 86400000 &&
                        period == std::floor(period);
        if (!ok) {
            // One bad entry drops those already read: the caller gets all triangles or none.
            error = "Triangle: '" + entry + "' is not area:offset:type:low:high:periodMs";
            triangles.clear();
            return false;
        }
        triangle.area = parts[0];
        triangle.offset = static_cast<std::uint32_t>(offset);
        triangle.type = parts[2];
        triangle.periodMs = static_cast<std::uint32_t>(period);
        triangles.push_back(std::move(triangle));
    }
    return true;
}

} // namespace lq::Sim
