/*
 * Reads or writes a file through one buffer, which holds either a window of text read from the
 * file or output still to be written, but not both. Open picks reading, updating or creating, and
 * deals with the byte-order mark that fixes the unit size; positions and sizes given to callers
 * leave the mark out. A created file is written under a temporary name beside its target and takes
 * the target's name only in Close, so a caller learns from Close whether the new content is in
 * place. Reads load a window, consume it and forget it.
 */
#include "utility/StreamFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/FileCalls.h"
#include "platform/os/PathMapping.h"
#include "utility/AtomicFile.h"
#include "utility/CharsetConversion.h"
#include "utility/FileUtf8.h"
#include "utility/Path.h"
#include "utility/StorageVolumes.h"

namespace KTN::Utility {

namespace {

constexpr uint32_t WindowUnits = 8192;

} // namespace

StreamFile::StreamFile() = default;

// The result of Close is lost here, so a caller that must know whether a created file was put in
// place calls Close itself first.
StreamFile::~StreamFile()
{
    Close();
}

uint32_t StreamFile::MarkLength() const
{
    if (m_encoding == Plain) {
        return 0;
    }
    uint32_t length = 0;
    // The encoding's value is the mark itself, its first byte lowest, so counting the bytes up to
    // the highest set one gives its length: 0xFEFF gives 2.
    for (uint32_t value = m_encoding; value != 0 && length < 4; value >>= 8) {
        ++length;
    }
    return length;
}

bool StreamFile::CanRead() const
{
    // A file opened for update is not readable through the read methods, even though its handle
    // has read access. The buffer is made last in Open, so it also shows that an opening went
    // through.
    return (m_mode & ModeRead) != 0 && !m_file.IsClosed() && m_buffer != nullptr;
}

bool StreamFile::CanWrite() const
{
    return (m_mode & (ModeUpdate | ModeCreate)) != 0 && !m_file.IsClosed() && m_buffer != nullptr;
}

bool IsPlainFileOfOneName(const std::string& path, int fd)
{
    // lstat looks at the name itself, so a link there is seen as a link and refused, and a link
    // count other than 1 means that the file has a second name. With a negative descriptor only
    // the name is checked.
    const std::optional<std::string> place = Os::ResolveDevicePath(path);
    struct stat atName {};
    if (!place || ::lstat(place->c_str(), &atName) != 0 || !S_ISREG(atName.st_mode) || atName.st_nlink != 1) {
        return false;
    }
    // The opened file must be the one at the name: a link swapped in before or after the opening
    // is another file.
    struct stat opened {};
    return fd < 0 || (::fstat(fd, &opened) == 0 && opened.st_dev == atName.st_dev && opened.st_ino == atName.st_ino);
}

bool StreamFile::Open(const std::string& path, uint32_t mode, uint32_t encoding)
{
    // An object can be opened again without closing it; a created file still under way is then
    // finished first, and its result is not reported.
    if (!m_file.IsClosed()) {
        Close();
    }
    if (!IsPathVolumeAvailable(path)) {
        return false;
    }
    m_position = 0;
    m_mode = mode;
    m_pending = 0;
    m_writeFailed = false;
    m_readFoundEnd = false;
    m_writePath.clear();
    m_finalPath.clear();
    ForgetWindow();
    bool ok = false;
    // The first mode bit that matches decides, in the order read, update, create. With none of
    // them ok stays false and the opening fails.
    if ((mode & ModeRead) != 0) {
        ok = m_file.Open(path, LowLevelMode::Read | LowLevelMode::OpenExisting | LowLevelMode::ShareRead);
        if (ok) {
            m_encoding = encoding;
            ok = ReadMark();
        }
    } else if ((mode & ModeUpdate) != 0) {
        ok = m_file.Open(path, LowLevelMode::Read | LowLevelMode::Write | LowLevelMode::OpenExisting);
        // Checked on the opened handle before anything is written, so a file that fails the test
        // is closed with its content unchanged.
        ok = ok && ((mode & ModeOwnFile) == 0 || IsPlainFileOfOneName(path, m_file.NativeHandle()));
        uint64_t size = 0;
        ok = ok && GetRawSize(size) && ReadMark();
        // Without ModeAppend the file stands where ReadMark left it, right behind the mark, and
        // writing replaces the text from there.
        if (ok && (mode & ModeAppend) != 0) {
            ok = m_file.SeekToEnd();
        }
    } else if ((mode & ModeCreate) != 0) {
        // The temporary takes the form of every whole-file writer's, so that a clean-up after a
        // kill finds it, and is claimed among this process's writes under way until it is renamed
        // or removed, so that no clean-up takes it meanwhile. Its name can be foreseen: what lies
        // there (a left-over, or a link planted there) is removed, never opened, and the file is
        // made new.
        const std::optional<std::string> place = Os::ResolveDevicePath(path);
        std::optional<TemporaryNameClaim> claim = place ? TemporaryNameClaim::Beside(*place) : std::nullopt;
        if (claim) {
            // The temporary lies in the target's own folder, which keeps the later rename on one
            // volume: for "\Flash\a.csv" the part "\Flash\" is kept and the claimed name put
            // behind it.
            m_writePath = path.substr(0, path.size() - GetFileName(path).size()) + claim->Name();
            m_claim = std::make_unique<TemporaryNameClaim>(std::move(*claim));
            DeleteFileUtf8(m_writePath);
            // CreateNew fails if something has appeared at the name since the removal, so nothing
            // that already exists is written into.
            ok = m_file.Open(m_writePath, LowLevelMode::Read | LowLevelMode::Write | LowLevelMode::CreateNew);
        }
        if (ok) {
            m_finalPath = path;
            m_encoding = encoding;
            ok = WriteMark();
        } else {
            // The file was not made here, so its name is forgotten before DiscardNewFile runs and
            // nothing of that name is deleted.
            m_writePath.clear();
        }
    }
    if (!ok) {
        if (!m_file.IsClosed()) {
            Flush();
            m_file.Close();
        }
        // Does nothing to a file opened for reading or update, as m_writePath is set only when
        // creating.
        DiscardNewFile();
        return false;
    }
    // A new array starts out zeroed, which the text scan relies on.
    m_buffer = std::make_unique<uint8_t[]>(BufferSize);
    return true;
}

bool StreamFile::ReadMark()
{
    // The scratch is cleared so that bytes a short file does not supply count as zero: a file of
    // one byte matches no mark and is read as plain.
    std::memset(m_markScratch, 0, sizeof(m_markScratch));
    uint32_t got = 0;
    if (!m_file.Seek(0) || !m_file.Read(m_markScratch, 4, &got)) {
        return false;
    }
    // The first byte goes lowest: the UTF-8 mark EF BB BF becomes 0xBFBBEF. The fourth byte read
    // is not used.
    const uint32_t value = static_cast<uint32_t>(m_markScratch[0]) | (static_cast<uint32_t>(m_markScratch[1]) << 8) |
                           (static_cast<uint32_t>(m_markScratch[2]) << 16);
    if ((value & 0xFFFF) == Utf16LE) {
        m_encoding = Utf16LE;
        return m_file.Seek(2);
    }
    if ((value & 0xFFFF) == Utf16BE) {
        m_encoding = Utf16BE;
        // Big-endian text is recognised but not supported, as UnitAt puts units together low byte
        // first, so Open fails for such a file.
        return false;
    }
    if (value == Utf8) {
        m_encoding = Utf8;
        return m_file.Seek(3);
    }
    // The file's content decides the encoding: without a known mark it is plain, whatever was
    // passed to Open, and the position goes back to 0 so that the bytes looked at are read as
    // text.
    m_encoding = Plain;
    return m_file.Seek(0);
}

bool StreamFile::WriteMark()
{
    const uint32_t length = MarkLength();
    if (length == 0) {
        return true;
    }
    for (uint32_t i = 0; i < 4; ++i) {
        m_markScratch[i] = static_cast<uint8_t>(m_encoding >> (8 * i));
    }
    // Written straight to the file, since the buffer does not exist yet; the text that follows
    // therefore lands behind the mark.
    return m_file.WriteAll(m_markScratch, length);
}

bool StreamFile::AtFileEnd()
{
    // This speaks of the file only: the last window may still hold unread text when the file is at
    // its end. Callers therefore also ask for the absence of a window before they stop.
    return m_readFoundEnd || m_file.IsAtEnd();
}

void StreamFile::ForgetWindow()
{
    m_windowOffset = -1;
    m_windowStart = 0;
    m_windowLength = 0;
}

bool StreamFile::LoadWindow()
{
    // Output waiting in the buffer must reach the file before the buffer is overwritten by a read.
    if (m_pending != 0) {
        Flush();
    }
    if (HasWindow()) {
        return true;
    }
    uint64_t position = 0;
    if (!m_file.Tell(position)) {
        return false;
    }
    // The file stands behind the mark, so its length is taken off: a UTF-16 file at byte 2 starts
    // a window at 0, the same count that Seek and m_position use.
    m_windowStart = static_cast<uint32_t>(position - MarkLength());
    // Zeros behind the bytes read end the text of a short window; without them the scan would run
    // on into text of an earlier one.
    std::memset(m_buffer.get(), 0, BufferSize);
    uint32_t got = 0;
    if (!m_file.Read(m_buffer.get(), WindowBytes(), &got)) {
        return false;
    }
    m_windowLength = got;
    // A read of nothing is a success without a window, so callers must test HasWindow after a true
    // result.
    m_readFoundEnd = got == 0;
    if (got > 0) {
        m_windowOffset = 0;
    }
    return true;
}

uint16_t StreamFile::UnitAt(uint32_t index) const
{
    if (IsUtf16()) {
        return static_cast<uint16_t>(m_buffer[2 * index] | (m_buffer[2 * index + 1] << 8));
    }
    return m_buffer[index];
}

uint32_t StreamFile::WindowTextUnits() const
{
    // The buffer ends in zeros, so the scan always stops inside it.
    uint32_t units = 0;
    // The window offset counts units, not bytes. A zero unit that came from the file ends the text
    // just as the fill does.
    const auto start = static_cast<uint32_t>(m_windowOffset);
    while (UnitAt(start + units) != 0) {
        ++units;
    }
    return units;
}

std::string StreamFile::WindowTextToUtf8(uint32_t startUnit, uint32_t units) const
{
    if (!IsUtf16()) {
        // An 8-bit file's bytes are handed over as they are, without conversion.
        return std::string(reinterpret_cast<const char*>(m_buffer.get()) + startUnit, units);
    }
    std::u16string wide;
    wide.reserve(units);
    for (uint32_t i = 0; i < units; ++i) {
        wide.push_back(static_cast<char16_t>(UnitAt(startUnit + i)));
    }
    return WideToUtf8(wide);
}

uint32_t StreamFile::Flush()
{
    // The window goes even when nothing is pending, so callers can rely on the buffer being free
    // for output afterwards.
    ForgetWindow();
    if (m_pending == 0 || m_buffer == nullptr || m_file.IsClosed()) {
        return 0;
    }
    const uint32_t bytes = m_pending * UnitSize();
    if (!m_file.WriteAll(m_buffer.get(), bytes)) {
        // The pending count is kept on failure. The return value is 0 here as well as for nothing
        // to write, so Close looks at the count to tell the two apart.
        return 0;
    }
    std::memset(m_buffer.get(), 0, BufferSize);
    m_pending = 0;
    m_readFoundEnd = false;
    return bytes;
}

bool StreamFile::WriteOutBuffer(uint32_t units)
{
    ForgetWindow();
    if (!m_file.WriteAll(m_buffer.get(), units * UnitSize())) {
        return false;
    }
    std::memset(m_buffer.get(), 0, BufferSize);
    m_pending = 0;
    m_readFoundEnd = false;
    return true;
}

bool StreamFile::BufferUnits(const uint8_t* data, uint32_t units)
{
    // No units gives false, so writing an empty text reports false and changes nothing.
    if (units == 0) {
        return false;
    }
    const uint32_t limit = OutputBytes / UnitSize();
    const uint32_t unitSize = UnitSize();
    // The buffer is written as soon as it is full, so fewer than the limit stay pending. With a
    // limit of 100, 90 pending and 25 new units, 10 fill the buffer, it is written, and 15 stay.
    while (m_pending + units >= limit) {
        const uint32_t take = limit - m_pending;
        std::memcpy(m_buffer.get() + m_pending * unitSize, data, take * unitSize);
        // Set before the write so that a failure leaves the full buffer pending; the next call
        // then takes 0 units and tries the same buffer again.
        m_pending = limit;
        data += take * unitSize;
        units -= take;
        if (!WriteOutBuffer(limit)) {
            // Stays set until the next Open, so Close discards a created file even when later
            // writes succeed.
            m_writeFailed = true;
            return false;
        }
    }
    std::memcpy(m_buffer.get() + m_pending * unitSize, data, units * unitSize);
    m_pending += units;
    // The buffer holds output now, so no window may be read from it.
    ForgetWindow();
    return true;
}

bool StreamFile::Write(const void* bytes, uint32_t count)
{
    // Raw bytes are refused for UTF-16, where an odd count would shift the units that follow.
    if (!CanWrite() || IsUtf16()) {
        return false;
    }
    return BufferUnits(static_cast<const uint8_t*>(bytes), count);
}

bool StreamFile::WriteTextChars(const std::string& text, uint32_t count)
{
    if (!CanWrite()) {
        return false;
    }
    if (!IsUtf16()) {
        // The count means bytes in an 8-bit file and UTF-16 units otherwise, and is cut to what
        // the text holds. The letter é counts 2 in the first case and 1 in the second.
        count = std::min<uint32_t>(count, static_cast<uint32_t>(text.size()));
        return BufferUnits(reinterpret_cast<const uint8_t*>(text.data()), count);
    }
    const std::u16string wide = Utf8ToWide(text);
    count = std::min<uint32_t>(count, static_cast<uint32_t>(wide.size()));
    std::string bytes;
    bytes.reserve(count * 2u);
    for (uint32_t i = 0; i < count; ++i) {
        // Low byte first, the order UnitAt reads and the little-endian mark announces.
        bytes.push_back(static_cast<char>(wide[i] & 0xFF));
        bytes.push_back(static_cast<char>(wide[i] >> 8));
    }
    return BufferUnits(reinterpret_cast<const uint8_t*>(bytes.data()), count);
}

bool StreamFile::WriteText(const std::string& text)
{
    if (!IsUtf16()) {
        return WriteTextChars(text, static_cast<uint32_t>(text.size()));
    }
    return WriteTextChars(text, static_cast<uint32_t>(Utf8ToWide(text).size()));
}

bool StreamFile::Read(void* destination, uint32_t count, uint32_t* countRead)
{
    if (countRead != nullptr) {
        *countRead = 0;
    }
    if (!CanRead() || IsUtf16()) {
        return false;
    }
    // At the end the call succeeds with a count of 0 and leaves the destination as it was.
    if (AtFileEnd() && !HasWindow()) {
        return true;
    }
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t left = count;
    uint32_t fromFile = 0;
    while (left > 0) {
        if (!LoadWindow()) {
            return false;
        }
        if (!HasWindow()) {
            break; // nothing more in the file
        }
        const auto offset = static_cast<uint32_t>(m_windowOffset);
        const uint32_t take = std::min(left, WindowBytes() - offset);
        std::memcpy(out, m_buffer.get() + offset, take);
        // The copy may run into the zero fill, which is not counted. With 100 bytes in the window,
        // offset 90 and 30 wanted, 30 bytes are copied but only 10 are counted.
        fromFile += offset < m_windowLength ? std::min(take, m_windowLength - offset) : 0;
        out += take;
        left -= take;
        if (offset + take >= WindowBytes()) {
            ForgetWindow();
        } else {
            m_windowOffset = static_cast<int32_t>(offset + take);
        }
        if (AtFileEnd() && !HasWindow()) {
            break;
        }
    }
    // The bytes the end of the file did not supply read as zero.
    std::memset(out, 0, left);
    if (countRead != nullptr) {
        *countRead = fromFile;
    }
    // Brings m_position behind the bytes asked for and keeps the window if the target lies in it.
    // Seek answers false when the target is the end of the file, which is still a successful read
    // here.
    if (Seek(m_position + count)) {
        return true;
    }
    return AtFileEnd() && !HasWindow();
}

bool StreamFile::Seek(uint32_t target)
{
    if (m_file.IsClosed() || m_buffer == nullptr) {
        return false;
    }
    // A move may lead back from the end, so an earlier read of nothing no longer counts.
    m_readFoundEnd = false;
    if ((m_mode & ModeRead) != 0) {
        if (HasWindow() && target >= m_windowStart && target - m_windowStart < WindowBytes() &&
            (target - m_windowStart) < m_windowLength) {
            // The target counts bytes and the window offset counts units: in a UTF-16 window that
            // starts at 0, target 10 becomes unit 5. The file itself is not touched.
            m_windowOffset = static_cast<int32_t>((target - m_windowStart) / UnitSize());
            m_position = target;
            return true;
        }
        ForgetWindow();
        // When reading, a target at the end is refused and m_position keeps its old value; when
        // writing, that target is allowed.
        if (!m_file.Seek(static_cast<uint64_t>(target) + MarkLength()) || m_file.IsAtEnd()) {
            return false;
        }
        m_position = target;
        return true;
    }
    // Pending output belongs at the old place, so it is written before the file position moves.
    Flush();
    if (!m_file.Seek(static_cast<uint64_t>(target) + MarkLength())) {
        return false;
    }
    m_position = target;
    return true;
}

bool StreamFile::SeekRelative(int32_t delta)
{
    // Counts from m_position: 0 after Open, then the target of the last Seek that succeeded,
    // including the one that ends Read.
    return Seek(static_cast<uint32_t>(static_cast<int64_t>(m_position) + delta));
}

// A line ends at CR LF only, which is taken off; a lone CR or LF stays in the text. A last line
// without a line end is still returned, and false means that no text was left.
bool StreamFile::ReadLine(std::string& text)
{
    text.clear();
    if (!CanRead()) {
        return false;
    }
    char previous = '0';
    for (;;) {
        if (AtFileEnd() && !HasWindow()) {
            return !text.empty();
        }
        if (!LoadWindow()) {
            return false;
        }
        if (!HasWindow()) {
            // A read that returns nothing is the end, whatever the size says: a medium whose size
            // says more than it holds kept this loop reading nothing for good.
            return !text.empty();
        }
        const auto offset = static_cast<uint32_t>(m_windowOffset);
        const uint32_t units = WindowTextUnits();
        // With "ab\r" at the end of one window and "\ncd" in the next, the text already holds the
        // CR, which is removed, and reading goes on at "cd".
        if (previous == '\r' && units > 0 && UnitAt(offset) == '\n') {
            // The line end was split between two windows.
            text.pop_back();
            m_windowOffset = static_cast<int32_t>(offset + 1);
            return true;
        }
        for (uint32_t i = 0; i + 1 < units; ++i) {
            if (UnitAt(offset + i) == '\r' && UnitAt(offset + i + 1) == '\n') {
                text += WindowTextToUtf8(offset, i);
                m_windowOffset = static_cast<int32_t>(offset + i + 2);
                // The line end was the last of the window's text, so the window is dropped and the
                // next call loads a new one or finds the end. The unit looked at is at most the
                // zero that ended the scan.
                if (UnitAt(offset + i + 2) == 0) {
                    ForgetWindow();
                }
                return true;
            }
        }
        text += WindowTextToUtf8(offset, units);
        ForgetWindow();
        // Remembers a CR at the very end, whose LF may open the next window.
        previous = text.empty() ? '0' : text.back();
    }
}

// The text is appended to, not cleared, and the delimiter is consumed but not stored. When the
// file ends without one the result is false, though the text read up to there has been added.
bool StreamFile::ReadUntil(std::string& text, char delimiter)
{
    if (!CanRead()) {
        return false;
    }
    uint16_t unit = static_cast<unsigned char>(delimiter);
    if (IsUtf16()) {
        std::u16string wide = Utf8ToWide(std::string(1, delimiter));
        // The search compares single units, so a delimiter must convert to exactly one.
        if (wide.size() != 1) {
            return false;
        }
        unit = wide[0];
    }
    for (;;) {
        if (AtFileEnd() && !HasWindow()) {
            return false;
        }
        if (!LoadWindow()) {
            return false;
        }
        if (!HasWindow()) {
            return false; // nothing more could be read
        }
        const auto offset = static_cast<uint32_t>(m_windowOffset);
        const uint32_t units = WindowTextUnits();
        // A zero at the offset counts as the delimiter only when it lies within the units read
        // from the file, not in the fill.
        if (UnitAt(offset) == unit && (unit != 0 || offset < m_windowLength / UnitSize())) {
            m_windowOffset = static_cast<int32_t>(offset + 1);
            return true;
        }
        // A zero delimiter in an 8-bit file ends at the zero byte that ends the window's text,
        // when that byte came from the file (not from the fill behind the bytes read).
        uint32_t found = units;
        if (unit != 0) {
            for (uint32_t i = 0; i < units; ++i) {
                if (UnitAt(offset + i) == unit) {
                    found = i;
                    break;
                }
            }
        } else if (IsUtf16() || offset + units >= m_windowLength) {
            // One more than the text's length marks "not found", because for a zero delimiter a
            // result equal to the length means found.
            found = units + 1; // not found in this window
        }
        if (found < units || (unit == 0 && found == units)) {
            text += WindowTextToUtf8(offset, found);
            m_windowOffset = static_cast<int32_t>(offset + found + 1);
            if (UnitAt(offset + found + 1) == 0) {
                ForgetWindow();
            }
            return true;
        }
        text += WindowTextToUtf8(offset, units);
        ForgetWindow();
    }
}

// The count is in units of the file, bytes or UTF-16 units, and the text is appended to. If no
// further window can be loaded the result is false, with what was read so far left in the text.
bool StreamFile::ReadUnits(std::string& text, uint32_t count)
{
    if (!CanRead()) {
        return false;
    }
    uint32_t left = count;
    while (left > 0) {
        if (!LoadWindow()) {
            return false;
        }
        if (!HasWindow()) {
            return false; // the file ended first
        }
        const auto offset = static_cast<uint32_t>(m_windowOffset);
        const uint32_t take = std::min(left, WindowUnits - offset);
        text += WindowTextToUtf8(offset, take);
        left -= take;
        if (offset + take >= WindowUnits) {
            ForgetWindow();
        }
    }
    return true;
}

bool StreamFile::GetRawSize(uint64_t& size)
{
    if (m_file.IsClosed()) {
        return false;
    }
    // Pending output is written first so that the size includes it.
    Flush();
    return m_file.GetSize(size);
}

bool StreamFile::GetSize(uint64_t& size)
{
    uint64_t raw = 0;
    if (!GetRawSize(raw)) {
        return false;
    }
    // A UTF-16 file of 12 bytes with its mark has a size of 10.
    size = raw - MarkLength();
    return true;
}

bool StreamFile::IsAtEnd()
{
    return !m_file.IsClosed() && AtFileEnd() && !HasWindow();
}

// Expects the temporary to be closed and complete. If a path cannot be converted or the rename
// fails, the temporary is deleted and the target keeps its earlier content.
bool StreamFile::CommitNewFile()
{
    std::optional<std::u16string> from = PathForSystemCall(m_writePath);
    std::optional<std::u16string> to = from ? PathForSystemCall(m_finalPath) : std::nullopt;
    bool ok = to && Os::ReplaceFileAtomically(*from, *to);
    if (!ok) {
        DiscardNewFile();
    }
    m_writePath.clear();
    m_finalPath.clear();
    // Released only after the rename or removal, as the claim is what keeps a clean-up away from
    // the temporary.
    m_claim.reset();
    return ok;
}

void StreamFile::DiscardNewFile()
{
    if (!m_writePath.empty()) {
        DeleteFileUtf8(m_writePath);
    }
    m_writePath.clear();
    m_finalPath.clear();
    m_claim.reset();
}

bool StreamFile::Close()
{
    if (m_file.IsClosed()) {
        return true;
    }
    const bool pendingBefore = m_pending != 0;
    Flush();
    // Output that was pending before the flush and still is afterwards could not be written.
    bool ok = !(pendingBefore && m_pending != 0);
    if (!m_writePath.empty()) {
        // The data is forced to the medium before the rename; otherwise a power loss could leave
        // the target's name on a file whose content never arrived.
        ok = ok && !m_writeFailed && Os::FlushFileBuffers(m_file.NativeHandle());
        m_file.Close();
        if (ok) {
            ok = CommitNewFile();
        } else {
            DiscardNewFile();
        }
    } else {
        m_file.Close();
    }
    // Output that could not be written is dropped, not carried over to the next file.
    m_pending = 0;
    return ok;
}

void CreateEmptyFile(const std::string& path)
{
    std::optional<std::u16string> wide = PathForSystemCall(path);
    if (!wide) {
        return;
    }
    // CreateAlways also empties a file that already exists. A failure is not reported.
    Os::FileHandle file = Os::CreateFile(*wide, Os::FileAccess::Write, 0, Os::FileDisposition::CreateAlways,
                                         Os::FileAttribute::Normal);
    if (file != Os::InvalidFileHandle) {
        Os::CloseFile(file);
    }
}

} // namespace KTN::Utility
