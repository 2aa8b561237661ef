#pragma once
// Diagnostic lines of the communication library (why an address was refused, why a tag was
// not placed). Nothing is written until the runtime installs a sink that forwards to its log.

#include <functional>
#include <string>

namespace lq::Diagnostics {

using Sink = std::function<void(const std::string& category, const std::string& text)>;

void SetSink(Sink sink);
void Write(const std::string& category, const std::string& text);

} // namespace lq::Diagnostics
