#pragma once
// The document calls of a print job: start and end the document, start and end a page, and draw
// a band of the page image scaled at its place. The document is a PDF file in the print folder,
// written under a temporary name beside its final one and renamed to
// "print_<yyyyMMdd_HHmmss>_<n>.pdf" only once it is complete, so an interrupted print never
// leaves a cut-off file under a final name. The document name goes into the PDF's title only.

#include "printing/PrinterDC.h"
#include "printing/RecordedPage.h"
#include "printing/TextPage.h"

#include <cstdint>
#include <ctime>
#include <string>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace KTN::Print {

class DocApi {
public:
    DocApi() = default;
    ~DocApi();
    DocApi(const DocApi&) = delete;
    DocApi& operator=(const DocApi&) = delete;

    // The final name for a document started at `when` with counter `n`.
    static std::string FileName(std::time_t when, uint32_t n);

    // Starts the document in the runtime folder (made when missing) for the pages of `dc`.
    bool StartDoc(const std::string& runtimeFolder, const std::string& title, const PrinterDC& dc);
    bool StartPage();
    // Draws `rows` rows of `width` pixels (32 bits, red in bits 16-23, rows bottom-up, each
    // `stride` bytes) into the rectangle (x, y, w, h) of the printable area.
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* bits, int32_t width, int32_t rows,
                    int32_t stride);
    // One line of text in the box (x, y, w, h) of the printable area, in a font `height` pixels
    // high, aligned left (0), centred (1) or right (2), centred vertically and cut at the box.
    bool DrawText(int32_t x, int32_t y, int32_t w, int32_t h, int32_t alignment, const std::string& text,
                  double height);
    // A recorded page drawn into the box (x, y, w, h) of the printable area, scaled from its own
    // size: shapes and texts stay vectors and glyphs in the document.
    bool DrawRecording(int32_t x, int32_t y, int32_t w, int32_t h, const RecordedPage& page);
    // A picture in the box (x, y, w, h) of the printable area, scaled to fit and centred.
    bool DrawPicture(int32_t x, int32_t y, int32_t w, int32_t h, const PrintPicture& picture);
    bool EndPage();
    // Finishes the file and gives it its final name; false when anything failed (the
    // temporary file is then removed).
    bool EndDoc();

    // The final path (on this machine) of the last document that ended well.
    const std::string& Path() const { return m_finalPath; }
    uint32_t Pages() const { return m_pages; }

private:
    void Abandon();
    // Flushes and closes the temporary file; false when either failed.
    bool CloseFile();

    // Documents started in one second: the numbers a name can take.
    static constexpr uint32_t kMaxDocumentsPerSecond = 10000;

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    int m_fd = -1; // the temporary file
    std::string m_tempPath;
    std::string m_finalPath;
    double m_scale = 1.0;
    double m_originX = 0.0;
    double m_originY = 0.0;
    bool m_inPage = false;
    bool m_failed = false;
    uint32_t m_pages = 0;
};

} // namespace KTN::Print
