/*
 * Hands each line to the installed sink, or to standard error with a newline added when it lacks
 * one.
 */
#include "platform/kit/KitLog.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

std::mutex g_mutex;
KitLog::Sink g_sink;

} // namespace

namespace KitLog {

void Write(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // The sink runs under the lock, so it must not call Write or SetSink itself: the mutex is
        // not recursive.
        g_sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    if (line.empty() || line.back() != '\n') {
        std::fputc('\n', stderr);
    }
}

void SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace KitLog
