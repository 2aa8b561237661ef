#pragma once
// What the GUI thread does with an exception of one piece of handed-over work (a posted call, a
// GUI request, a periodic task, a frame step): the runtime's fatal error (ShutDownError) goes on
// to the application; anything else becomes system message 1 with its text and a log line in
// category "RunnerGUIImpl", and the GUI loop carries on.

#include <exception>
#include <functional>
#include <string>

namespace GuiFault {

// Runs the work; reports what it throws as above. True when it finished without an exception.
bool RunReported(const char* where, const std::function<void()>& work);

// Reports the exception in flight (inside a catch block); rethrows a ShutDownError.
void ReportCurrent(const char* where);

std::string Describe(const std::exception_ptr& error);

} // namespace GuiFault
