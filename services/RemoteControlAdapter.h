#pragma once
// Between the remote-control link and the runtime's system values: every change the link reports
// becomes a kit command that sets system value 18 (connected), 19 (control allowed) or 21 (input
// allowed) on the GUI thread; the observers of system values 20 and 22 write the two permissions
// back into the link. Failures become system message 8.

#include "utility/UpdateObserver.h"
#include "services/TagAccessAbs.h"

#include <cstdint>
#include <memory>

// Opens the link while the project is read, on every device. A link that does not open is posted
// as system message 8 "Initialize RemoteControl" with the result, and the start goes on; on a
// device whose configuration says it has no remote-access side ([Panel] NoRemoteAccess=1, a
// desktop) it is one line in the debug log instead. True when the link is open.
bool RemoteControlInitialize();
// Closes the link; a failure to close it is posted as system message 8 "Finalize RemoteControl"
// with the result.
void RemoteControlFinalize();
// Registers the adapter with the link; the changes then go to the target's system values.
void RemoteControlSetCallback(std::shared_ptr<TagAccessAbs> target);
// Unregisters it again (the project root's end, before the link closes).
void RemoteControlRemoveCallback();

class RemoteControlAdapter {
public:
    static constexpr uint32_t ConnectedValue = 18;
    static constexpr uint32_t ControlAllowedValue = 19;
    static constexpr uint32_t InputAllowedValue = 21;

    // The link's callback (state listener thread): only posts the change to the GUI thread.
    static void OnStateChange(uint32_t type, uint32_t value);
};

// Observes system value 20 (control, type 1) or 22 (input, type 2) and switches the permission
// when the value changes (on the GUI thread).
class RemoteControlFlagCommand final : public UpdateObserver {
public:
    enum Variant : uint32_t { Control = 1, Input = 2 };

    RemoteControlFlagCommand(DataModel::DataAbs& value, Variant variant) : m_value(value), m_variant(variant) {}

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    DataModel::DataAbs& m_value;
    Variant m_variant;
};
