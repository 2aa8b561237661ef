/*
 * Maps each text id to a fixed English string, returned by value.
 */
#include "utility/SystemTexts.h"

namespace SystemTexts {

std::string Get(Id id)
{
    switch (id) {
    case EntryRefused: return "The value entered was not accepted";
    case PointRefused: return "A decimal point cannot be entered for this value";
    case EntryOutsideLimits: return "The value entered is outside its limits: the nearest limit is shown";
    case EntryNotWritten: return "The value entered could not be written to the PLC";
    case EntryLocked: return "The value is locked now: the value entered was not written";
    case MessageColumn: return "Message";
    case ConfirmColumn: return "Confirm";
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an enumerator lacking a text.
    return {};
}

} // namespace SystemTexts
