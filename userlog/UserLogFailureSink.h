#pragma once
// Who is told, on the GUI thread, that the log's writer switched the log off because its file or
// its directory failed. The module factory hands one in that runs the log's on/off function, so
// that the switch goes the same way as any other call of it; without one the log only sets back
// the values and the setting that show it runs.

class UserLogFailureSink {
public:
    virtual ~UserLogFailureSink() = default;
    virtual void OnLogSwitchedOff() = 0;
};
