#pragma once
// The one buffered file of the runtime: binary files are read with raw reads and seeks, text
// files by lines, delimiters or counted units, and text is written through an output buffer.
// Three encodings, recognised by the byte-order mark at the start of the file: UTF-8 (EF BB BF),
// UTF-16 little-endian (FF FE) and plain 8-bit text or binary data (no mark). Text enters and
// leaves as UTF-8. Positions are counted from the end of the mark.
//
// A file created anew (mode 4) is written beside its final name and takes that name only when it
// is closed with everything written, so that a crash or a full disk never leaves a cut-off file
// where the old one was.
//
// A read that returns nothing is the end of the file, whatever its size says: a medium may
// report more bytes than it gives.

#include <cstdint>
#include <memory>
#include <string>

#include "utility/LowLevelFile.h"

namespace KTN::Utility {

class TemporaryNameClaim;

class StreamFile {
public:
    // Encoding markers: the mark's bytes read as a little-endian number.
    static constexpr uint32_t Utf8 = 0xBFBBEF;
    static constexpr uint32_t Utf16LE = 0xFEFF;
    static constexpr uint32_t Utf16BE = 0xFFFE; // recognised only: such files do not open
    static constexpr uint32_t Plain = 1;

    // Open modes.
    static constexpr uint32_t ModeRead = 1;      // existing file, others may read meanwhile
    static constexpr uint32_t ModeUpdate = 2;    // existing file, read and write, not shared
    static constexpr uint32_t ModeCreate = 4;    // new file (replacing an old one at Close)
    static constexpr uint32_t ModeAppend = 8;    // with ModeUpdate: start at the end
    // With ModeUpdate: only a plain file of one name at the path itself, with no link at its end
    // (an append writer of the runtime's own never writes into a file elsewhere).
    static constexpr uint32_t ModeOwnFile = 16;

    static constexpr uint32_t BufferSize = 16388;
    static constexpr uint32_t OutputBytes = 16384;

    StreamFile();
    ~StreamFile();
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Modes 1 and 2 take the encoding from the file's mark; mode 4 writes the given one's mark.
    // Fails when the path's medium is absent, the file cannot be opened, or the mark cannot be
    // read or written (or is FE FF).
    bool Open(const std::string& path, uint32_t mode, uint32_t encoding = Utf8);
    // Flushes and closes. False when buffered data could not be written or a new file could not
    // take its name; the old file is then left as it was.
    bool Close();
    // Bytes written out; 0 when nothing was pending or the write failed (the data stays pending).
    uint32_t Flush();

    // Raw bytes (8-bit files). countRead receives the bytes that came from the file; bytes
    // beyond the end are filled with zeros.
    bool Read(void* destination, uint32_t count, uint32_t* countRead = nullptr);
    bool Write(const void* bytes, uint32_t count);
    bool WriteText(const std::string& text);
    // The first count units: bytes in 8-bit files, UTF-16 units in UTF-16 files.
    bool WriteTextChars(const std::string& text, uint32_t count);

    // The next line without its end; a line ends only at CR LF.
    bool ReadLine(std::string& text);
    // Appends count units from the current read position.
    bool ReadUnits(std::string& text, uint32_t count);
    // The text up to the next one-byte delimiter (0 reads a zero-terminated string of an 8-bit
    // file); false when the end of the file comes first.
    bool ReadUntil(std::string& text, char delimiter);

    bool Seek(uint32_t position);
    bool SeekRelative(int32_t delta);
    uint32_t Position() const { return m_position; }

    // Size with the mark / without it.
    bool GetRawSize(uint64_t& size);
    bool GetSize(uint64_t& size);
    // At the end the size names, or where a read returned nothing, whatever the size says.
    bool IsAtEnd();
    bool IsUtf16() const { return m_encoding == Utf16LE || m_encoding == Utf16BE; }
    uint32_t MarkLength() const;
    uint32_t Encoding() const { return m_encoding; }
    bool IsOpen() const { return !m_file.IsClosed(); }

private:
    bool CanRead() const;
    bool CanWrite() const;
    bool ReadMark();
    bool WriteMark();
    bool LoadWindow();
    void ForgetWindow();
    bool HasWindow() const { return m_windowOffset != -1; }
    uint32_t WindowBytes() const { return IsUtf16() ? 16384u : 8192u; }
    uint32_t UnitSize() const { return IsUtf16() ? 2u : 1u; }
    // Length in units of the window's text from the offset to its first zero unit.
    uint32_t WindowTextUnits() const;
    uint16_t UnitAt(uint32_t index) const;
    std::string WindowTextToUtf8(uint32_t startUnit, uint32_t units) const;
    bool BufferUnits(const uint8_t* data, uint32_t units);
    bool WriteOutBuffer(uint32_t units);
    // At the end the size names, or where a read returned nothing (a medium may say more than it
    // holds).
    bool AtFileEnd();
    bool CommitNewFile();
    void DiscardNewFile();

    uint8_t m_markScratch[4] = {};
    uint32_t m_encoding = Utf8;
    uint32_t m_mode = ModeRead;
    LowLevelFile m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_pending = 0;
    uint32_t m_windowStart = 0;
    int32_t m_windowOffset = -1;
    uint32_t m_windowLength = 0;
    uint32_t m_position = 0;
    // A file created anew: where it is written and the name it takes at Close.
    std::string m_writePath;
    std::string m_finalPath;
    // Keeps the new file's temporary from every clean-up of this process while it is written.
    std::unique_ptr<TemporaryNameClaim> m_claim;
    bool m_writeFailed = false;
    // The last read at the current place returned nothing.
    bool m_readFoundEnd = false;
};

// Creates a file, or cuts an existing one to length zero; a failure is silent.
void CreateEmptyFile(const std::string& path);

// Whether the device path names a plain file of one name with no link at its end (and, given a
// descriptor, whether that descriptor is open on that very file).
bool IsPlainFileOfOneName(const std::string& path, int fd = -1);

} // namespace KTN::Utility
