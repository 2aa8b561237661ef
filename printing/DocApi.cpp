/*
 * Draws a print job with cairo into a PDF that is streamed to a ".part" file and renamed when it
 * ends well. StartDoc opens the file and sets the scale and origin that the drawing calls share;
 * they work between StartPage and EndPage, in printer pixels. A cairo error in a drawing call is
 * kept in m_failed, so that EndDoc discards the document even if later calls succeed. Abandon
 * releases whatever is still open, and serves a failed start, a new start and the destructor.
 */
#include "printing/DocApi.h"

#include "platform/os/SystemCall.h"
#include "printing/PrintFont.h"

#include "utility/AtomicFile.h"
#include "utility/Logging.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <system_error>

namespace KTN::Print {

namespace {

// Passes `ok` through, so that a caller can log a failed call and return its result in one
// statement.
bool Checked(bool ok, const char* call)
{
    if (!ok && IsLogLineEnabled(lq::Logger::Log::Error, "DocApi")) {
        LogLine(lq::Logger::Log::Error, "DocApi") << call << " failed\n";
    }
    return ok;
}

// The document's bytes, as the surface hands them over, into its temporary file.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
    const int fd = *static_cast<const int*>(closure);
    // A write may take only part of the data: of 8192 bytes with 5000 written, the next round
    // sends the remaining 3192. A count of 0 is treated as an error, as the loop would otherwise
    // make no progress.
    while (length > 0) {
        const auto written = Os::SystemCall([&] { return ::write(fd, data, length); });
        if (!written || written.value == 0) {
            return CAIRO_STATUS_WRITE_ERROR;
        }
        data += written.value;
        length -= static_cast<unsigned int>(written.value);
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

DocApi::~DocApi()
{
    Abandon();
}

// The stamp is local time, so an hour repeated by a clock change can give the same stamp twice;
// `n` keeps such names apart.
std::string DocApi::FileName(std::time_t when, uint32_t n)
{
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    return "print_" + std::string(stamp) + "_" + std::to_string(n) + ".pdf";
}

bool DocApi::StartDoc(const std::string& runtimeFolder, const std::string& title, const PrinterDC& dc)
{
    // Drops a document still open from an earlier start, together with its temporary file, before
    // the members are used again.
    Abandon();
    m_pages = 0;
    m_failed = false;
    m_finalPath.clear();
    std::string folder;
    try {
        folder = Utility::DeviceFileLocation(runtimeFolder).string();
    } catch (const std::exception&) {
        return Checked(false, "StartDocW");
    }
    std::error_code error;
    // The error is not looked at here: without the folder the open below fails, and that ends the
    // start.
    std::filesystem::create_directories(folder, error);
    const std::time_t now = std::time(nullptr);
    // The temporary file is made new, never opened where something (a link too) lies already.
    std::string final;
    for (uint32_t n = 1; m_fd < 0 && n < kMaxDocumentsPerSecond; ++n) {
        final = folder + "/" + FileName(now, n);
        // symlink_status does not follow links, so a link whose target is missing also counts as a
        // taken name.
        if (std::filesystem::exists(std::filesystem::symlink_status(final, error))) {
            continue;
        }
        m_fd = ::open((final + ".part").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // EEXIST means that another print holds this temporary name, so the next number is tried.
        // Other errors would not go away with a new number.
        if (m_fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        return Checked(false, "StartDocW");
    }
    // Set before the surface is made, so that Abandon can remove the file if that fails.
    m_tempPath = final + ".part";
    const DeviceCaps& caps = dc.Caps();
    // PDF lengths are in points, 72 to the inch. At 600 pixels per inch a pixel is 0.12 points,
    // and a sheet 4960 pixels wide becomes 595.2 points.
    const double pointsPerPixel = 72.0 / caps.pixelsPerInch;
    // The surface keeps the address of m_fd and reads it at each write, so the descriptor must
    // stay open until the surface is finished.
    m_surface = cairo_pdf_surface_create_for_stream(&WriteToFile, &m_fd, caps.physicalWidth * pointsPerPixel,
                                                    caps.physicalHeight * pointsPerPixel);
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        Abandon();
        return Checked(false, "StartDocW");
    }
    cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    m_cairo = cairo_create(m_surface);
    m_scale = pointsPerPixel;
    m_originX = caps.physicalOffsetX;
    m_originY = caps.physicalOffsetY;
    m_finalPath = final;
    return true;
}

bool DocApi::StartPage()
{
    m_inPage = m_cairo != nullptr;
    return Checked(m_inPage, "StartPage");
}

bool DocApi::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits, int32_t width, int32_t rows,
                        int32_t stride)
{
    if (!m_inPage || width <= 0 || rows <= 0 || w <= 0 || h <= 0) {
        return false;
    }
    cairo_surface_t* band = cairo_image_surface_create_for_data(const_cast<uint8_t*>(bits), CAIRO_FORMAT_RGB24,
                                                                width, rows, stride);
    cairo_save(m_cairo);
    cairo_scale(m_cairo, m_scale, m_scale);
    // The origin goes to the bottom edge of the target, as the next scale turns the y axis
    // upwards. With h = 200 and rows = 100 the factor is -2: the first row starts at y + 200 and
    // the last ends at y.
    cairo_translate(m_cairo, m_originX + x, m_originY + y + h);
    // The band's rows come bottom-up: mirror it vertically while scaling.
    cairo_scale(m_cairo, static_cast<double>(w) / width, -static_cast<double>(h) / rows);
    cairo_set_source_surface(m_cairo, band, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_FAST);
    cairo_rectangle(m_cairo, 0, 0, width, rows);
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
    cairo_surface_destroy(band);
    const bool ok = cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
    // Only cairo errors count here; a call refused by the check at the top leaves the document
    // able to end well.
    m_failed = m_failed || !ok;
    return ok;
}

bool DocApi::DrawText(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alignment, const std::string& text,
                      double height)
{
    if (!m_inPage || w <= 0 || h <= 0 || height <= 0.0) {
        return false;
    }
    cairo_save(m_cairo);
    cairo_scale(m_cairo, m_scale, m_scale);
    cairo_translate(m_cairo, m_originX + x, m_originY + y);
    cairo_rectangle(m_cairo, 0, 0, w, h);
    // The clip, the font and the transformation last until cairo_restore, so nothing carries over
    // to the next drawing call.
    cairo_clip(m_cairo);
    if (cairo_font_face_t* face = PrintFont::Face()) {
        cairo_set_font_face(m_cairo, face);
    }
    cairo_set_font_size(m_cairo, height);
    cairo_text_extents_t extents{};
    cairo_text_extents(m_cairo, text.c_str(), &extents);
    // With w = 400 and a text 100 wide, left is 0, 150 or 300. A centred text wider than the box
    // starts at a negative position and is cut on both sides.
    double left = 0.0;
    if (alignment == 1) {
        left = (w - extents.x_advance) / 2.0;
    } else if (alignment == 2) {
        left = w - extents.x_advance;
    }
    cairo_font_extents_t font{};
    cairo_font_extents(m_cairo, &font);
    cairo_set_source_rgb(m_cairo, 0, 0, 0);
    // cairo places text by its baseline. For h = 40, ascent 16 and descent 4 the line starts at 10
    // and the baseline lies at 26.
    cairo_move_to(m_cairo, left, (h - (font.ascent + font.descent)) / 2.0 + font.ascent);
    cairo_show_text(m_cairo, text.c_str());
    cairo_restore(m_cairo);
    const bool ok = cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
    m_failed = m_failed || !ok;
    return ok;
}

bool DocApi::DrawRecording(int32_t x, int32_t y, int32_t w, int32_t h, const RecordedPage& page)
{
    if (!m_inPage || !page || w <= 0 || h <= 0) {
        return false;
    }
    cairo_save(m_cairo);
    cairo_scale(m_cairo, m_scale, m_scale);
    cairo_translate(m_cairo, m_originX + x, m_originY + y);
    // From here on units are those of the recorded page, hence the clip to its own width and
    // height. The two factors are independent, so a box of other proportions stretches the page.
    cairo_scale(m_cairo, static_cast<double>(w) / page.width, static_cast<double>(h) / page.height);
    cairo_rectangle(m_cairo, 0, 0, page.width, page.height);
    cairo_clip(m_cairo);
    cairo_set_source_surface(m_cairo, page.surface.get(), 0, 0);
    cairo_paint(m_cairo);
    cairo_restore(m_cairo);
    const bool ok = cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
    m_failed = m_failed || !ok;
    return ok;
}

bool DocApi::DrawPicture(int32_t x, int32_t y, int32_t w, int32_t h, const PrintPicture& picture)
{
    const int32_t pw = picture.width;
    const int32_t ph = picture.height;
    if (!m_inPage || w <= 0 || h <= 0 || pw <= 0 || ph <= 0 ||
        picture.pixels.size() < static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph)) {
        return false;
    }
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.pixels.data())), CAIRO_FORMAT_ARGB32, pw, ph,
        pw * 4);
    // The smaller factor keeps the proportions: a 200 x 100 picture in a 400 x 300 box gets min(2,
    // 3) = 2, becomes 400 x 200 and is moved down by 50 to centre it.
    const double fit = std::min(static_cast<double>(w) / pw, static_cast<double>(h) / ph);
    cairo_save(m_cairo);
    cairo_scale(m_cairo, m_scale, m_scale);
    cairo_translate(m_cairo, m_originX + x + (w - pw * fit) / 2.0, m_originY + y + (h - ph * fit) / 2.0);
    cairo_scale(m_cairo, fit, fit);
    cairo_set_source_surface(m_cairo, image, 0, 0);
    cairo_rectangle(m_cairo, 0, 0, pw, ph);
    cairo_fill(m_cairo);
    cairo_restore(m_cairo);
    cairo_surface_destroy(image);
    const bool ok = cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
    m_failed = m_failed || !ok;
    return ok;
}

bool DocApi::EndPage()
{
    if (!m_inPage) {
        return Checked(false, "EndPage");
    }
    m_inPage = false;
    cairo_show_page(m_cairo);
    ++m_pages;
    return true;
}

bool DocApi::EndDoc()
{
    if (m_cairo == nullptr) {
        return Checked(false, "EndDoc");
    }
    cairo_destroy(m_cairo);
    m_cairo = nullptr;
    // Finishing writes the rest of the PDF through WriteToFile, so it must come before CloseFile;
    // the status is read afterwards to include those writes.
    cairo_surface_finish(m_surface);
    const bool written = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS && !m_failed;
    cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    // Closed in its own statement, so that the descriptor is released even when writing has
    // failed. The rename follows the flush, so the final name is given only to data already
    // synced.
    const bool closed = CloseFile();
    if (!written || !closed || std::rename(m_tempPath.c_str(), m_finalPath.c_str()) != 0) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
        m_finalPath.clear();
        return Checked(false, "EndDoc");
    }
    m_tempPath.clear();
    return true;
}

bool DocApi::CloseFile()
{
    if (m_fd < 0) {
        return true;
    }
    const bool synced = ::fsync(m_fd) == 0;
    // Closes even when the flush failed; resetting m_fd then makes a second call do nothing and
    // return true.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return synced && closed;
}

void DocApi::Abandon()
{
    if (m_cairo != nullptr) {
        cairo_destroy(m_cairo);
        m_cairo = nullptr;
    }
    if (m_surface != nullptr) {
        // Finishing can still write to m_fd, so the file is closed only after it.
        cairo_surface_finish(m_surface);
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    CloseFile();
    // EndDoc clears the temporary path, so a document that ended well is not touched here.
    if (!m_tempPath.empty()) {
        std::remove(m_tempPath.c_str());
        m_tempPath.clear();
    }
    m_inPage = false;
}

} // namespace KTN::Print
