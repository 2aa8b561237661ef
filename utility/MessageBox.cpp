/*
 * Passes each message box to one replaceable function, kept with its mutex in a single holder.
 * ShowMessageBox copies the function under the lock and then calls the copy, while
 * SetMessageBoxFunction swaps it. The recorder is built on that swap: it installs itself when
 * constructed and puts the former function back when destroyed.
 */
#include "utility/MessageBox.h"

#include "platform/logger/Logger.h"

#include <cstdio>

namespace {

struct MessageBoxHolder {
    std::mutex lock;
    MessageBoxFunction function;
};

MessageBoxHolder& TheHolder() {
    // Built at first use, so that it is ready even for a box shown while other static objects are
    // still being constructed.
    static MessageBoxHolder holder;
    return holder;
}

constexpr uint32_t MbTopmost = 0x40000;
constexpr uint32_t MbSetForeground = 0x10000;
constexpr uint32_t MbIconError = 0x10;
constexpr uint32_t MbIconExclamation = 0x30;
constexpr uint32_t MbIconInformation = 0x40;

const char* LevelOf(uint32_t flags) {
    // The exclamation pattern 0x30 contains the error bit 0x10, so it is compared whole and tested
    // first. An error flag alone gives 0x10 here and falls through to the next test.
    if ((flags & MbIconExclamation) == MbIconExclamation) {
        return "Warning";
    }
    if ((flags & MbIconError) != 0) {
        return "Error";
    }
    return "Info";
}

} // namespace

uint32_t MessageBoxSystemFlags(uint32_t style) {
    uint32_t flags = 0;
    if (style & MessageBoxStyle::Topmost) {
        flags |= MbTopmost;
    }
    if (style & MessageBoxStyle::SetForeground) {
        flags |= MbSetForeground;
    }
    // Either bit gives the same icon: Fatal (33 = 32 + 1) and FatalApplication (9 = 8 + 1) both
    // become 0x40010.
    if (style & (MessageBoxStyle::ErrorIcon | MessageBoxStyle::ErrorIcon2)) {
        flags |= MbIconError;
    }
    if (style & (MessageBoxStyle::ExclamationIcon | MessageBoxStyle::ExclamationIcon2)) {
        flags |= MbIconExclamation;
    }
    if (style & MessageBoxStyle::InformationIcon) {
        flags |= MbIconInformation;
    }
    return flags;
}

void DefaultMessageBox(const std::string& caption, const std::string& text, uint32_t style) {
    const std::string line = caption + ": " + text + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    if (lq::Logger::OutputPolicy::Dynamic::IsOpen()) {
        lq::Logger::OutputPolicy::Dynamic::Output(lq::Logger::TimeFormatPolicy::HighResTicks::Format() +
                                                  LevelOf(MessageBoxSystemFlags(style)) + "[MessageBox]: " + line);
    }
}

void ShowMessageBox(const std::string& caption, const std::string& text, uint32_t style) {
    MessageBoxFunction function;
    {
        MessageBoxHolder& holder = TheHolder();
        std::lock_guard<std::mutex> guard(holder.lock);
        // The default is filled in only here, which is why an empty function may be installed and
        // why the first swap can return one.
        if (!holder.function) {
            holder.function = &DefaultMessageBox;
        }
        function = holder.function;
    }
    // Called outside the lock: a box may take as long as the operator needs.
    function(caption, text, style);
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction function) {
    MessageBoxHolder& holder = TheHolder();
    std::lock_guard<std::mutex> guard(holder.lock);
    MessageBoxFunction previous = std::move(holder.function);
    holder.function = std::move(function);
    return previous;
}

MessageBoxRecorder::MessageBoxRecorder() {
    // The function captures this, so the recorder must stay at its address; copying is deleted.
    // Nested recorders have to end in reverse order, as each one restores what it found.
    m_previous = SetMessageBoxFunction([this](const std::string& caption, const std::string& text, uint32_t style) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_boxes.push_back(Box{caption, text, style});
    });
}

MessageBoxRecorder::~MessageBoxRecorder() {
    SetMessageBoxFunction(std::move(m_previous));
}

std::vector<MessageBoxRecorder::Box> MessageBoxRecorder::Boxes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy made under the lock, so that boxes recorded later do not disturb the caller's
    // list.
    return m_boxes;
}

size_t MessageBoxRecorder::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_boxes.size();
}
