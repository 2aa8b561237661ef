#pragma once
// The one way the runtime shows a native message box. The function behind it is process-wide
// and replaceable: by default the box goes to stderr and, when the log is open, to the log, and
// returns at once (this machine has no modal system box); tests install a recorder.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace MessageBoxStyle {
inline constexpr uint32_t Topmost = 1;
inline constexpr uint32_t SetForeground = 2;
inline constexpr uint32_t ErrorIcon = 8;
inline constexpr uint32_t ExclamationIcon = 16;
inline constexpr uint32_t ErrorIcon2 = 32;
inline constexpr uint32_t ExclamationIcon2 = 64;
inline constexpr uint32_t InformationIcon = 128;
// The "Fatal Error" boxes.
inline constexpr uint32_t Fatal = 33;
// The top-level exception policy's "Fatal Application Error" box.
inline constexpr uint32_t FatalApplication = 9;
} // namespace MessageBoxStyle

// The system flags a style becomes: 0x40000 topmost, 0x10000 foreground, 0x10 error icon,
// 0x30 exclamation icon, 0x40 information icon, ORed together. No button flag: one OK button.
uint32_t MessageBoxSystemFlags(uint32_t style);

// Caption and text are UTF-8.
void ShowMessageBox(const std::string& caption, const std::string& text, uint32_t style);

using MessageBoxFunction = std::function<void(const std::string& caption, const std::string& text, uint32_t style)>;
// Replaces the process-wide function and returns the previous one (empty before first use);
// an empty function restores the default at the next box.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function);
// What the default does: one line on stderr, and the same line in the log when it is open.
void DefaultMessageBox(const std::string& caption, const std::string& text, uint32_t style);

// Test sink: while it lives, every box is recorded instead of shown.
class MessageBoxRecorder {
public:
    struct Box {
        std::string caption;
        std::string text;
        uint32_t style;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<Box> Boxes() const;
    size_t Count() const;

private:
    mutable std::mutex m_lock;
    std::vector<Box> m_boxes;
    MessageBoxFunction m_previous;
};
