#pragma once
// After starting another program (an outside program, a viewer of the current log file) the
// runtime's own window is brought forward again, so that the panel keeps answering touches and
// keys where the operator expects them. Without a runtime window (tests without a GUI runner)
// nothing happens.

namespace SF {

void SendNcActivateToMainWindow();

} // namespace SF
