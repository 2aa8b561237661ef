#pragma once
// The kit's log: the few lines the kit writes itself (timer failures of the input medium, images
// and fonts that cannot be loaded). The runtime routes them to its logger; until then they go to
// standard error.

#include <functional>
#include <string_view>

namespace KitLog {

using Sink = std::function<void(std::string_view line)>;

void Write(std::string_view line);
// Replaces the sink (an empty function restores standard error). Thread-safe.
void SetSink(Sink sink);

} // namespace KitLog
