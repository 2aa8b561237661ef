/*
 * Writes and reads uncompressed bitmap files whose pixels follow a 66-byte header. A write job
 * needs WriteFile first, then WriteRows for each band; its destructor ends it through
 * Bitmap::Writer, which commits the file. m_failed carries an error forward, so later writes are
 * refused and the commit is skipped. A read job needs ReadFile before ReadPixels. Opens, transfers
 * and the commit run through Timed, which feeds the duration logged at the end.
 */
#include "utility/BitmapJobs.h"

#include "platform/os/Tick.h"
#include "utility/OperatorFileName.h"
#include "utility/SystemMessagePosters.h"
#include "utility/Exceptions.h"
#include "utility/Logging.h"

#include <cstdlib>
#include <cstring>

namespace {

void PutU16(std::array<uint8_t, BmpHeader::Size>& bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::array<uint8_t, BmpHeader::Size>& bytes, size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

uint32_t PaddedRowBytes(int32_t width, uint16_t bitsPerPixel) {
    // Rounds the row's bits up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 units, so 16 bytes. The 64-bit product keeps a large width from overflowing.
    return static_cast<uint32_t>((static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4);
}

double TotalMs(const KTN::Utility::StopWatch& stopWatch) {
    if (stopWatch.frequency == 0) {
        return -1.0;
    }
    return static_cast<double>(stopWatch.total) * 1000.0 / static_cast<double>(stopWatch.frequency);
}

void LogFileTime(const char* category, double milliseconds) {
    if (IsLogLineEnabled(lq::Logger::Log::Info, category)) {
        LogLine(lq::Logger::Log::Info, category) << "Time: " << milliseconds << "ms\n";
    }
}

// Times one file operation into the job's stop watch.
template <class Operation>
bool Timed(KTN::Utility::StopWatch& stopWatch, Operation operation) {
    ReadPerformanceCounter(&stopWatch.start);
    const bool done = operation();
    stopWatch.Stop();
    return done;
}

} // namespace

uint32_t BmpImageSize(int32_t width, uint16_t bitsPerPixel, int32_t height) {
    // A negative height, which marks a top-down bitmap, needs as many bytes as a positive one.
    return PaddedRowBytes(width, bitsPerPixel) * static_cast<uint32_t>(std::abs(height));
}

BmpHeader BmpHeader::For(int32_t width, int32_t height, uint16_t bitsPerPixel) {
    BmpHeader header;
    auto& b = header.bytes;
    const uint32_t imageSize = BmpImageSize(width, bitsPerPixel, height);
    const bool bitFields = bitsPerPixel == 16 || bitsPerPixel == 32;
    b[0] = 'B';
    b[1] = 'M';
    PutU32(b, 2, imageSize + Size);
    PutU32(b, 6, 0);
    // Pixels start after the 14-byte file header, the 40-byte info header and three 4-byte masks:
    // 14 + 40 + 12 = 66.
    PutU32(b, 10, Size);
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(width));
    PutU32(b, 22, static_cast<uint32_t>(height));
    PutU16(b, 26, 1);
    PutU16(b, 28, bitsPerPixel);
    PutU32(b, 30, bitFields ? 3 : 0);
    PutU32(b, 34, imageSize);
    PutU32(b, 38, 2835);
    PutU32(b, 42, 2835);
    PutU32(b, 46, 0);
    PutU32(b, 50, 0);
    // The 16-bit masks split a pixel into 5 red, 6 green and 5 blue bits; every other depth gets 8
    // bits per colour.
    PutU32(b, 54, bitsPerPixel == 16 ? 0x0000F800 : 0x00FF0000);
    PutU32(b, 58, bitsPerPixel == 16 ? 0x000007E0 : 0x0000FF00);
    PutU32(b, 62, bitsPerPixel == 16 ? 0x0000001F : 0x000000FF);
    return header;
}

// --- writing ---

BitmapWriteJob::BitmapWriteJob(int32_t width, int32_t height, uint16_t bitsPerPixel, KTN::Utility::FileDestination path)
    : m_path(std::move(path)), m_header(BmpHeader::For(width, height, bitsPerPixel)) {}

BitmapWriteJob::~BitmapWriteJob() {
    Bitmap::Writer(*this);
}

double BitmapWriteJob::FileTimeMs() const {
    return TotalMs(m_stopWatch);
}

bool BitmapWriteJob::TimedWrite(const void* data, uint32_t count) {
    if (m_file && !m_failed) {
        const bool written = Timed(m_stopWatch, [&] {
            // The exception is turned into a result inside the operation, so Timed still reaches
            // its Stop call.
            try {
                m_file->Write(std::string_view(static_cast<const char*>(data), count));
                return true;
            } catch (const KTN::Utility::SystemError&) {
                return false;
            }
        });
        if (written) {
            return true;
        }
    }
    // Only the first failure is posted; the bands that follow a failed write return false
    // silently. A write without an open file also ends here.
    if (!m_failed) {
        m_failed = true;
        SystemMessage::PostFileNotWritable(m_path.Shown(), SystemMessage::Action::None);
    }
    return false;
}

bool BitmapWriteJob::WriteFile() {
    m_failed = false;
    std::uint32_t failure = 0;
    const bool started = Timed(m_stopWatch, [&] {
        try {
            m_file = std::make_unique<KTN::Utility::AtomicFileWriter>(KTN::Utility::OnDevice(m_path));
            return true;
        } catch (const KTN::Utility::SystemError& error) {
            failure = error.errorCode;
            return false;
        }
    });
    if (!started) {
        // Drops a file left from an earlier call, so that ending the job neither commits nor logs
        // it.
        m_file.reset();
        m_failed = true;
        SystemMessage::PostFileNotWritable(KTN::Utility::FileNameForMessage(m_path, failure),
                                           SystemMessage::Action::None);
        return false;
    }
    return TimedWrite(m_header.bytes.data(), BmpHeader::Size);
}

bool BitmapWriteJob::Finish() {
    if (!m_file) {
        return false;
    }
    bool committed = false;
    if (!m_failed) {
        committed = Timed(m_stopWatch, [&] {
            try {
                m_file->Commit();
                return true;
            } catch (const KTN::Utility::SystemError&) {
                return false;
            }
        });
        if (!committed) {
            SystemMessage::PostFileNotWritable(m_path.Shown(), SystemMessage::Action::None);
        }
    }
    // Releasing the writer without a commit abandons the new file. The empty pointer also makes a
    // second Bitmap::Writer call do nothing.
    m_file.reset();
    return committed;
}

bool BitmapWriteJob::WriteRow(const uint8_t* row, uint32_t rowBytes, uint32_t paddedBytes) {
    // The zero fill supplies the padding: 15 pixel bytes in a 16-byte row leave one zero at the
    // end.
    m_buffer.assign(paddedBytes, 0);
    std::memcpy(m_buffer.data(), row, rowBytes);
    return TimedWrite(m_buffer.data(), paddedBytes);
}

bool BitmapWriteJob::WriteRows(uint16_t sourceBits, uint16_t targetBits, int32_t width, int32_t rowCount,
                               const uint8_t* rows, uint32_t byteCount) {
    // A band of no rows succeeds, even with null rows. Leaving here also keeps the division below
    // from a zero divisor.
    if (rowCount <= 0 || width <= 0 || rows == nullptr) {
        return rowCount == 0;
    }
    // The stride comes from the byte count, so source rows may carry padding of their own: 4000
    // bytes in 10 rows give a stride of 400, of which 90 pixels of 32 bits use 360.
    const uint32_t sourceStride = byteCount / static_cast<uint32_t>(rowCount);
    if (sourceBits == 32 && targetBits == 24) {
        if (sourceStride < static_cast<uint32_t>(width) * 4) {
            m_failed = true; // the band is shorter than its rows
            return false;
        }
        std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
        for (int32_t r = rowCount - 1; r >= 0; --r) {
            const uint8_t* source = rows + static_cast<size_t>(r) * sourceStride;
            for (int32_t x = 0; x < width; ++x) {
                std::memcpy(&row[static_cast<size_t>(x) * 3], source + static_cast<size_t>(x) * 4, 3);
            }
            if (!WriteRow(row.data(), static_cast<uint32_t>(row.size()), PaddedRowBytes(width, 24))) {
                return false;
            }
        }
        return true;
    }
    const uint32_t rowBytes = static_cast<uint32_t>(width) * (sourceBits / 8);
    const uint32_t padded = PaddedRowBytes(width, sourceBits);
    if (sourceStride < rowBytes) {
        // No message is posted here, and the flag keeps later writes silent and prevents the
        // commit.
        m_failed = true;
        return false;
    }
    // The whole band is assembled in reverse row order and goes out as one write, whereas the 32
    // to 24 bit path above writes row by row.
    m_buffer.assign(static_cast<size_t>(padded) * static_cast<size_t>(rowCount), 0);
    uint8_t* target = m_buffer.data();
    for (int32_t r = rowCount - 1; r >= 0; --r, target += padded) {
        std::memcpy(target, rows + static_cast<size_t>(r) * sourceStride, rowBytes);
    }
    return TimedWrite(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
}

// --- reading ---

BitmapReadJob::BitmapReadJob(std::string path)
    : m_path(std::move(path)), m_header(BmpHeader::For(0, 0, 24)) {}

BitmapReadJob::~BitmapReadJob() {
    Bitmap::Reader(*this);
}

double BitmapReadJob::FileTimeMs() const {
    return TotalMs(m_stopWatch);
}

bool BitmapReadJob::ReadFile() {
    const bool read = Timed(m_stopWatch, [&] {
        // The header is read only if the open succeeded. A true result means that the 66 bytes
        // arrived; their contents are not examined here.
        return m_file.Open(m_path, KTN::Utility::LowLevelMode::Read | KTN::Utility::LowLevelMode::OpenExisting) &&
               m_file.ReadAt(m_header.bytes.data(), BmpHeader::Size, 0);
    });
    if (!read) {
        SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    }
    return read;
}

bool BitmapReadJob::ReadPixels(void* destination, uint32_t count, uint32_t position) {
    const bool read =
        Timed(m_stopWatch, [&] { return m_file.ReadAt(destination, count, uint64_t{BmpHeader::Size} + position); });
    if (!read) {
        SystemMessage::PostFileNotReadable(m_path, SystemMessage::Action::None);
    }
    return read;
}

namespace Bitmap {

void Writer(BitmapWriteJob& job) {
    if (job.m_file) {
        // The result is dropped, so a failed commit shows only as the posted message. Finish runs
        // before the log line so that the time includes the commit.
        job.Finish();
        LogFileTime("Bitmap::Writer", job.FileTimeMs());
    }
}

void Reader(BitmapReadJob& job) {
    // This also closes a file that opened but whose header could not be read.
    if (!job.m_file.IsClosed()) {
        job.m_file.Close();
        LogFileTime("Bitmap::Reader", job.FileTimeMs());
    }
}

} // namespace Bitmap
