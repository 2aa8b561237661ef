#pragma once
// Hooks between LogCapture and the output policy; not for use elsewhere.

namespace lq::Logger {

class LogCapture;

namespace detail {
void InstallCapture(LogCapture* capture);
void RemoveCapture(LogCapture* capture);
// Until the writer has handed over every line output before the call.
void WaitForCapturedLines();
} // namespace detail

} // namespace lq::Logger
