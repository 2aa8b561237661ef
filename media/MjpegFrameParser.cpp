/*
 * Scans the stream byte by byte with a two-state machine: outside a frame it looks for FF D8,
 * inside it collects bytes until FF D9.
 */
#include "media/MjpegFrameParser.h"

namespace KTN::Controls::Webcam {

void MjpegFrameParser::Push(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = data[i];
        // Kept across calls, so a block ending in FF followed by one starting with D8 still opens
        // a frame.
        const bool afterFF = m_lastWasFF;
        m_lastWasFF = byte == 0xFF;
        if (!m_inFrame) {
            if (afterFF && byte == 0xD8) {
                m_inFrame = true;
                m_frame.assign({0xFF, 0xD8});
                m_lastWasFF = false;
            }
            continue;
        }
        m_frame.push_back(byte);
        if (afterFF && byte == 0xD9) {
            m_ready.push_back(std::move(m_frame));
            m_frame.clear();
            m_inFrame = false;
            m_lastWasFF = false;
        } else if (m_frame.size() > m_limit) {
            // The end marker is tested first, so a frame whose last byte takes it past the limit
            // is still delivered.
            m_frame.clear();
            m_inFrame = false;
        }
    }
}

std::optional<std::vector<uint8_t>> MjpegFrameParser::TakeFrame()
{
    if (m_ready.empty()) {
        return std::nullopt;
    }
    std::vector<uint8_t> frame = std::move(m_ready.front());
    m_ready.pop_front();
    return frame;
}

void MjpegFrameParser::Reset()
{
    m_frame.clear();
    m_ready.clear();
    m_inFrame = false;
    m_lastWasFF = false;
}

} // namespace KTN::Controls::Webcam
