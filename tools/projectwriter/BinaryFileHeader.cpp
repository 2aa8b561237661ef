/*
 * Maps each file kind to its signature text and lays out the 32 header bytes at fixed offsets,
 * leaving any content behind them untouched.
 */
#include "tools/projectwriter/BinaryFileHeader.h"

namespace ProjectWriter {

std::string SignatureOf(FileKind kind)
{
    switch (kind) {
    case FileKind::Project: return "PRJVP1";
    case FileKind::Object: return "OBJVP1";
    case FileKind::RecipeTable:
    case FileKind::RecipeTableOld: return "RCPREF";
    case FileKind::UserReference: return "USRREF";
    case FileKind::ScreenPrefetch: return "SPFETCH";
    }
    return "";
}

void PutBinaryFileHeader(ByteBuffer& buffer, const BinaryFileHeader& header, uint32_t fileSize)
{
    // Throws for a signature over 8 bytes before anything is written; "PRJVP1" gets two zero
    // bytes.
    buffer.PutText(0, header.signature, 8);
    buffer.PutU32(8, fileSize);
    buffer.PutU32(12, header.compilerVersion);
    buffer.PutU32(16, header.word16);
    buffer.PutU32(20, header.formatVersion);
    buffer.PutU32(24, 0);
    buffer.PutU32(28, 0);
}

} // namespace ProjectWriter
