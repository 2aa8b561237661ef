/*
 * Keeps one process-wide sink behind a mutex; writing copies it under the lock and calls the copy
 * after the release, so a sink may itself write or replace the sink.
 */
#include "platform/lq/Diagnostics.h"

#include <mutex>

namespace lq::Diagnostics {

namespace {
std::mutex& SinkMutex()
{
    static std::mutex mutex;
    return mutex;
}
Sink& CurrentSink()
{
    static Sink sink;
    return sink;
}
} // namespace

void SetSink(Sink sink)
{
    const std::lock_guard<std::mutex> lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Write(const std::string& category, const std::string& text)
{
    Sink sink;
    {
        const std::lock_guard<std::mutex> lock(SinkMutex());
        sink = CurrentSink();
    }
    if (sink) {
        sink(category, text);
    }
}

} // namespace lq::Diagnostics
