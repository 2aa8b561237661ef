#include "project/PanelSystemValueSources.h"

#include "services/RemoteControl.h"

int PanelSystemValueSources::ReadRemoteControlState(int state, std::uint8_t& value)
{
    if (state < 0) {
        return 1;
    }
    return static_cast<int>(RemoteControlReadState(static_cast<uint32_t>(state), &value));
}

int PanelSystemValueSources::SetRemoteControlFlag(int flag, bool on)
{
    if (flag < 0) {
        return 1;
    }
    return static_cast<int>(RemoteControlSetControlFlag(static_cast<uint32_t>(flag), on));
}
