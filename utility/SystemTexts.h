#pragma once
// The runtime's own texts outside the table of system messages: what a keyboard says about an
// entry and the message list's column headers. They are built in and the same in every language:
// the language's "syskeytext.xml" belongs to the engineering tool, whose ids are its own, so no
// entry there replaces them.

#include <string>

namespace SystemTexts {

enum Id {
    EntryRefused,
    PointRefused,
    EntryOutsideLimits,
    EntryNotWritten,
    EntryLocked,
    MessageColumn,
    ConfirmColumn,
};

std::string Get(Id id);

} // namespace SystemTexts
