#pragma once
// Cuts the JPEG frames (start marker FF D8 through end marker FF D9) out of the bytes of a
// multipart stream, however its blocks are split: a marker may straddle two blocks, a frame
// may span many. Bytes outside frames (part headers, boundaries) are dropped. Complete frames
// wait in order until taken; a frame that grows past the limit is dropped as corrupt.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace KTN::Controls::Webcam {

class MjpegFrameParser {
public:
    static constexpr size_t kDefaultFrameLimit = 16u * 1024u * 1024u;

    explicit MjpegFrameParser(size_t frameLimit = kDefaultFrameLimit) : m_limit(frameLimit) {}

    void Push(const uint8_t* data, size_t size);
    bool HasFrame() const { return !m_ready.empty(); }
    size_t ReadyCount() const { return m_ready.size(); }
    // The oldest complete frame.
    std::optional<std::vector<uint8_t>> TakeFrame();
    // Forgets the frame under way and every waiting frame.
    void Reset();

private:
    size_t m_limit;
    std::vector<uint8_t> m_frame;
    std::deque<std::vector<uint8_t>> m_ready;
    bool m_inFrame = false;
    bool m_lastWasFF = false;
};

} // namespace KTN::Controls::Webcam
