#pragma once
// The common 32-byte header of the binary files the project tool produces for the runtime
// (project file, recipe tables, screen prefetch list), and the check made before reading one.

#include <cstddef>
#include <cstdint>
#include <string>

namespace KTN::Utility {

class StreamFile;

// The compiler version of the project tool this runtime belongs to.
inline constexpr uint32_t RuntimeCompilerVersion = 10006027;

// Little-endian layout at file offset 0.
struct BinaryFileHeader {
    char signature[8];        // 8-bit text, zero-terminated within the 8 bytes
    uint32_t fileSize;        // total length of the file
    uint32_t compilerVersion; // of the producing tool
    uint32_t unchecked16;
    uint32_t formatVersion;   // recipe and user files (kinds 2 to 4)
    uint8_t unchecked24[8];
};
static_assert(sizeof(BinaryFileHeader) == 32);
static_assert(offsetof(BinaryFileHeader, fileSize) == 8);
static_assert(offsetof(BinaryFileHeader, compilerVersion) == 12);
static_assert(offsetof(BinaryFileHeader, formatVersion) == 20);

enum class BinaryFileKind : uint32_t {
    Project = 0,         // "PRJVP1"
    Object = 1,          // "OBJVP1"
    RecipeTable = 2,     // "RCPREF"
    RecipeTableOld = 3,  // "RCPREF", format version at least 5, no compiler check
    User = 4,            // "USRREF"
    ScreenPrefetch = 5,  // "SPFETCH"
};

namespace HeaderCheck {
inline constexpr uint32_t Valid = 0;
inline constexpr uint32_t CompilerVersion = 1;
inline constexpr uint32_t Signature = 2;
inline constexpr uint32_t FileSize = 3;
inline constexpr uint32_t RecipeFileVersion = 4;
} // namespace HeaderCheck

// The signature of a kind ("" for an unknown kind: no file matches).
std::string BinaryFileSignature(uint32_t kind);

// A version number as major.minor [build] (number): 10006027 shows as "10.6 [27] (10006027)".
std::string FormatCompilerVersion(uint32_t version);

// The check itself on 32 header bytes and the file's length: the result code, and the detail
// text of a failure ("File Size", "Signature", "Recipe file version" or the two versions).
uint32_t EvaluateBinaryFileHeader(const uint8_t* header, uint64_t length, uint32_t kind, uint32_t& formatVersion,
                                  std::string& detail);

// Reads the 32 header bytes into `header` from the stream (positioned at the header) and checks
// them against the kind and the file's length. `formatVersion` receives the word at offset 20
// for kinds 2 to 4, else 0xFFFFFFFF. The first failure is posted as "Header information in file
// is invalid (<detail>) !" with the action that stops the runtime, so the post throws
// ShutDownError; the result code is seen only where that is caught.
uint32_t CheckBinaryFileHeader(uint8_t* header, StreamFile& stream, uint32_t kind, uint32_t& formatVersion);
bool IsBinaryFileHeaderValid(uint8_t* header, StreamFile& stream, uint32_t kind);

} // namespace KTN::Utility
