#include "gui/FirstFrameSignal.h"

#include "platform/os/SystemCall.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void FirstFrameSignal::FrameShown()
{
    if (m_sent) {
        return;
    }
    m_sent = true;
    const char* text = std::getenv("HMI_FIRST_FRAME_FD");
    if (text == nullptr) {
        return;
    }
    int fd = -1;
    const char* end = text + std::strlen(text);
    // Only a descriptor above the standard streams, so that a stray value cannot close them.
    if (std::from_chars(text, end, fd).ptr != end || fd <= 2) {
        return;
    }
    const char byte = 1;
    // Whoever waits for the first frame may be gone already; the runtime runs on either way.
    (void)Os::SystemCall([&] { return ::write(fd, &byte, 1); });
    close(fd);
}
