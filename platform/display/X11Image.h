#pragma once
// The X11 window's picture on the client side: the presented rectangles are copied into it and
// shown from it, and it answers the window's exposures. Where the server shares memory with us
// (MIT-SHM with descriptor passing, a local server) the server reads the rectangles straight from
// it; elsewhere (a server reached over the network refuses the descriptor, or the attachment)
// they travel in PutImage requests cut to the server's request size limit.

#include "platform/kit/KitWindow.h"

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KitDisplay {

class X11Image {
public:
    // Asks the server to share the image's memory; the answer is taken by ConfirmSharing, so that
    // other questions can share the round trip.
    X11Image(xcb_connection_t* connection, int32_t width, int32_t height, uint8_t depth);
    ~X11Image();
    X11Image(const X11Image&) = delete;
    X11Image& operator=(const X11Image&) = delete;

    // Takes the server's answer; without sharing, `maxRequestBytes` cuts the PutImage requests.
    void ConfirmSharing(size_t maxRequestBytes);
    bool IsShared() const { return m_shared; }

    // Copies a rectangle of the frame (inside the image) into the image.
    void Copy(const KitFrame& frame, const KitPixelRect& rect);
    // Shows a rectangle of the image at the same place in the drawable.
    void Show(uint32_t drawable, uint32_t gc, const KitPixelRect& rect);

private:
    void MapMemory();
    void PutRows(uint32_t drawable, uint32_t gc, const KitPixelRect& rect);
    // The server reads shared memory while it runs the request: the image is written again only
    // after the last one ran. The question that proves it goes out with the request itself, so
    // that its answer is mostly there when the next frame comes, instead of a round trip to the
    // server before each frame.
    void WaitUntilRead();

    xcb_connection_t* m_connection;
    int32_t m_width;
    int32_t m_height;
    uint8_t m_depth;
    size_t m_bytes = 0;
    uint8_t* m_pixels = nullptr;
    int m_memoryFd = -1;
    uint32_t m_segment = 0;
    unsigned int m_attachSequence = 0;
    bool m_shared = false;
    bool m_showsPending = false;
    unsigned int m_readQuestion = 0; // the sequence of the question sent after the last show
    size_t m_maxRequestBytes = 0;
    std::vector<uint8_t> m_rows;
};

} // namespace KitDisplay
