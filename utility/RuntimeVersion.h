#pragma once
// The runtime's version as it appears in the log banner, "-version" and the boot error log.
// The text ends with a blank on purpose: every place that shows it relies on that.

namespace KTN::Core {

inline constexpr const char* RuntimeVersionText = "10.6.8 (46693) ";

} // namespace KTN::Core
