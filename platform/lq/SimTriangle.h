#pragma once
// Addresses of the simulated PLC that move by themselves: each runs along a triangle from its
// low bound up to its high bound and back down within its period, on the platform tick (low at
// tick 0 and at every whole period, high at every half period). They are given in the sim
// driver's "comm.ini" key `Triangle`, semicolon-separated, each as
// area:offset:type:low:high:periodMs, type one of int8 uint8 int16 uint16 int32 uint32 float
// double (little-endian), e.g. "Triangle=M:2:int16:0:100:20000;M:16:double:0:10:30000".

#include <cstdint>
#include <string>
#include <vector>

namespace lq::Sim {

struct Triangle {
    std::string area;
    std::uint32_t offset = 0;
    std::string type;
    double low = 0;
    double high = 0;
    std::uint32_t periodMs = 0;

    // The value at the tick (whole numbers for the integer types, rounded to the nearest).
    double ValueAt(std::uint32_t tickMs) const;
    // The value's bytes, little-endian, in the address's type.
    std::vector<std::uint8_t> Encode(double value) const;
};

// An empty text gives no triangles; false with a message for a malformed one.
bool ParseTriangles(const std::string& text, std::vector<Triangle>& triangles, std::string& error);

} // namespace lq::Sim
