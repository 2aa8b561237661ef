#pragma once
// Hooks between LogCapture and the output policy; not for use elsewhere.

namespace lq::Logger {

class LogCapture;

namespace detail {
void InstallCapture(LogCapture* capture);
void RemoveCapture(LogCapture* capture);
} // namespace detail

} // namespace lq::Logger
