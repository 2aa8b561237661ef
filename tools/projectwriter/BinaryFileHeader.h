#pragma once
// The common 32-byte header that starts every binary file the engineering tool produces for the
// runtime: signature, total file size, compiler version and (for recipe and user files) a
// format version. Writing it here keeps every generated file in step with the runtime's check.

#include "tools/projectwriter/ByteBuffer.h"

#include <cstdint>
#include <string>

namespace ProjectWriter {

enum class FileKind : uint32_t {
    Project = 0,
    Object = 1,
    RecipeTable = 2,
    RecipeTableOld = 3,
    UserReference = 4,
    ScreenPrefetch = 5,
};

// The compiler version the runtime accepts; a file stamped with another one is refused.
inline constexpr uint32_t kRuntimeCompilerVersion = 10006027;
inline constexpr std::size_t kBinaryFileHeaderSize = 32;

// Signature text of a kind ("PRJVP1", "OBJVP1", "RCPREF", "USRREF", "SPFETCH").
std::string SignatureOf(FileKind kind);

struct BinaryFileHeader {
    std::string signature;                       // up to 8 bytes, zero-padded
    uint32_t compilerVersion = kRuntimeCompilerVersion;
    uint32_t formatVersion = 0;                  // offset 20, recipe and user files only
    uint32_t word16 = 0;                         // offset 16, not checked by the runtime

    static BinaryFileHeader For(FileKind kind) { return BinaryFileHeader{SignatureOf(kind)}; }
};

// Fills bytes 0..31 of the buffer; the size field is the total length given.
void PutBinaryFileHeader(ByteBuffer& buffer, const BinaryFileHeader& header, uint32_t fileSize);

} // namespace ProjectWriter
