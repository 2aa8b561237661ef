#pragma once
// Nested suspension of the operator's input while the screen manager changes screens (and for
// good once the runtime shuts down): touches are discarded while it lasts, and when the outermost
// suspension ends the touches queued until then are dropped.

namespace JX {

class InputSuspension {
public:
    virtual ~InputSuspension() = default;
    virtual void BeginInputSuspend() = 0;
    virtual void EndInputSuspend() = 0;
};

} // namespace JX
