#pragma once
// The body of the shut-down command: what every shutdown request runs on the GUI thread (the
// touchscreen enabled again, the project services stopped, "Shutting down..." on the splash
// screen, the GUI kit's quit command queued). The GUI runner installs the body; until a runner
// has installed one, Do does nothing.

#include <functional>
#include <utility>

class ShutdownCommand {
public:
    using Body = std::function<void()>;

    static void Do()
    {
        const Body body = BodySlot();
        if (body) {
            body();
        }
    }

    // Returns the body installed before.
    static Body SetBody(Body body) { return std::exchange(BodySlot(), std::move(body)); }

private:
    static Body& BodySlot()
    {
        static Body body;
        return body;
    }
};
