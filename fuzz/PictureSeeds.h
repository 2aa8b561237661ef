#pragma once
// Valid pictures of each format for the decoder fuzzers' seeds, made by the encoders the decoder
// tests use (and hand-made BMP headers for the depths our encoder does not write).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Fuzz {

using SeedSink = std::function<void(const std::string& fuzzer, const std::string& name, const std::vector<uint8_t>& bytes)>;

void WritePictureSeeds(const SeedSink& put);

} // namespace Fuzz
