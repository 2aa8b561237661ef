#pragma once
// The special functions that switch a unit conversion: the display format group whose index is
// argument 1 moves to its next format (0x1100, NextConversion) or to the position argument 2
// names (0x1101, SetConversion). The position is kept in "AppState" for the next start, and the
// shown screens format their values anew; a script's call leaves that to the GUI request the
// script host posts after it.

#include "specialfunctions/FunctionCall.h"

#include <cstdint>

class ConfigAbs;
class DisplayFormatTable;
class GuiScreenManagerAbs;

namespace SF {

class SwitchConversion {
public:
    enum class Kind { Next, Select };

    SwitchConversion(Kind kind, DisplayFormatTable* formats, ConfigAbs* configuration, GuiScreenManagerAbs* screens)
        : m_kind(kind), m_formats(formats), m_configuration(configuration), m_screens(screens)
    {
    }
    // 0 when the group does not exist, has no formats or (SetConversion) has no such position.
    std::int32_t operator()(const Call& call) const;

private:
    Kind m_kind;
    DisplayFormatTable* m_formats;
    ConfigAbs* m_configuration;
    GuiScreenManagerAbs* m_screens;
};

} // namespace SF
