/*
 * Keeps a 32-bit picture in client memory and sends rectangles of it to an X drawable. The
 * constructor maps the memory and may send an attach request, whose answer ConfirmSharing collects
 * before Show can use the shared path. Copy then fills rectangles and Show sends them, either by
 * naming the shared segment or through PutRows. On the shared path each Show leaves a question
 * pending, and the next Copy waits for its answer before it writes.
 */
#include "platform/display/X11Image.h"

#include "platform/kit/CGUIException.h"

#include <xcb/shm.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace KitDisplay {

namespace {

// The fixed part of a PutImage request; BIG-REQUESTS adds a length word.
constexpr size_t kPutImageHeader = 28;

} // namespace

X11Image::X11Image(xcb_connection_t* connection, int32_t width, int32_t height, uint8_t depth)
    : m_connection(connection), m_width(width), m_height(height), m_depth(depth)
{
    // Widened before multiplying, so a large window can't overflow 32 bits; 800 x 480 gives
    // 1,536,000 bytes. MapMemory and the destructor's munmap both rely on this size.
    m_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    MapMemory();
}

X11Image::~X11Image()
{
    // The connection must still be open here; X11Display declares it before the image, so it is
    // destroyed after it.
    if (m_showsPending) {
        xcb_discard_reply(m_connection, m_readQuestion);
    }
    if (m_shared) {
        xcb_shm_detach(m_connection, m_segment);
    }
    munmap(m_pixels, m_bytes);
}

void X11Image::MapMemory()
{
    // A memory file can be handed to the server; it starts zeroed, which is black.
    const int fd = memfd_create("hmi-window", MFD_CLOEXEC);
    if (fd >= 0 && ftruncate(fd, static_cast<off_t>(m_bytes)) == 0) {
        void* mapped = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            m_pixels = static_cast<uint8_t*>(mapped);
            // Waits for the server's answer if the extension hasn't been queried on this
            // connection yet.
            const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_connection, &xcb_shm_id);
            if (shm != nullptr && shm->present != 0) {
                m_segment = xcb_generate_id(m_connection);
                // The connection closes the descriptor it sends.
                const int passed = dup(fd);
                if (passed >= 0) {
                    // The final 1 asks for a read-only attachment. The checked form keeps a
                    // refusal for ConfirmSharing instead of putting it in the event queue.
                    m_attachSequence = xcb_shm_attach_fd_checked(m_connection, m_segment, passed, 1).sequence;
                }
            }
        }
    }
    // The mapping stays valid after its descriptor is closed.
    if (fd >= 0) {
        ::close(fd);
    }
    // Reached when the memory file couldn't be created, sized or mapped. No attach was sent, so
    // the picture stays private and Show uses PutRows.
    if (m_pixels == nullptr) {
        void* mapped = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw CGUIException("display: no memory for the window's picture");
        }
        m_pixels = static_cast<uint8_t*>(mapped);
    }
}

void X11Image::ConfirmSharing(size_t maxRequestBytes)
{
    m_maxRequestBytes = maxRequestBytes;
    // Zero means no attach request went out, so m_shared stays false.
    if (m_attachSequence == 0) {
        return;
    }
    // A remote server, or one that may not map our memory, refuses: the requests carry the pixels.
    xcb_generic_error_t* error = xcb_request_check(m_connection, xcb_void_cookie_t{m_attachSequence});
    m_shared = error == nullptr;
    std::free(error);
}

void X11Image::WaitUntilRead()
{
    // The server runs a connection's requests in order, so this reply proves the earlier image
    // requests ran; its content is unused. With several rectangles in a frame, only the first Copy
    // waits, as the flag is then cleared.
    if (m_showsPending) {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus_cookie_t{m_readQuestion}, nullptr));
        m_showsPending = false;
    }
}

void X11Image::Copy(const KitFrame& frame, const KitPixelRect& rect)
{
    WaitUntilRead();
    const size_t stride = static_cast<size_t>(m_width) * 4;
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    for (int32_t row = 0; row < rect.height; ++row) {
        const size_t y = static_cast<size_t>(rect.y + row);
        // Source and target use the same x and y but their own strides, the frame's in bytes.
        // Nothing is clipped here.
        std::memcpy(m_pixels + y * stride + static_cast<size_t>(rect.x) * 4,
                    frame.pixels + y * static_cast<size_t>(frame.stride) + static_cast<size_t>(rect.x) * 4, rowBytes);
    }
}

void X11Image::Show(uint32_t drawable, uint32_t gc, const KitPixelRect& rect)
{
    if (!m_shared) {
        PutRows(drawable, gc, rect);
        return;
    }
    xcb_shm_put_image(m_connection, drawable, gc, static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height),
                      static_cast<uint16_t>(rect.x), static_cast<uint16_t>(rect.y), static_cast<uint16_t>(rect.width),
                      static_cast<uint16_t>(rect.height), static_cast<int16_t>(rect.x), static_cast<int16_t>(rect.y),
                      m_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, m_segment, 0);
    // The newer question also covers the earlier shows, so the older answer is dropped unread.
    if (m_showsPending) {
        xcb_discard_reply(m_connection, m_readQuestion);
    }
    m_readQuestion = xcb_get_input_focus(m_connection).sequence;
    m_showsPending = true;
}

void X11Image::PutRows(uint32_t drawable, uint32_t gc, const KitPixelRect& rect)
{
    const size_t stride = static_cast<size_t>(m_width) * 4;
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    // With a limit of 4028 bytes and rows of 400, room is 4000 and each request takes 10 rows; a
    // height of 25 goes out as 10, 10 and 5. Below that size it falls back to one row per request.
    // The width must not be zero, as rowBytes is the divisor.
    const size_t room = m_maxRequestBytes > kPutImageHeader + rowBytes ? m_maxRequestBytes - kPutImageHeader : rowBytes;
    const int32_t rowsPerRequest = static_cast<int32_t>(std::max<size_t>(1, room / rowBytes));
    for (int32_t top = 0; top < rect.height; top += rowsPerRequest) {
        const int32_t rows = std::min(rowsPerRequest, rect.height - top);
        const uint8_t* first = m_pixels + static_cast<size_t>(rect.y + top) * stride + static_cast<size_t>(rect.x) * 4;
        const uint8_t* data = first;
        // Full-width rows already lie back to back and are sent straight from the picture.
        if (rowBytes != stride) {
            // The request takes the rectangle's rows back to back.
            m_rows.resize(rowBytes * static_cast<size_t>(rows));
            for (int32_t row = 0; row < rows; ++row) {
                std::memcpy(m_rows.data() + rowBytes * static_cast<size_t>(row), first + static_cast<size_t>(row) * stride,
                            rowBytes);
            }
            data = m_rows.data();
        }
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<uint16_t>(rect.width),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(rect.x), static_cast<int16_t>(rect.y + top), 0,
                      m_depth, static_cast<uint32_t>(rowBytes * static_cast<size_t>(rows)), data);
    }
}

} // namespace KitDisplay
