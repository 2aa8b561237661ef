#pragma once
// The runtime's own texts outside the table of system messages (what a keyboard says about an
// entry, the message list's column headers) in the language shown. They follow the language as
// the captions of the runtime's dialogs do: a "data" entry of the language's "syskeytext.xml"
// with the text's id replaces the built-in English text. The GUI runner installs its key texts
// in the slot while it lives; without it, or without an entry, the English text stands.
// GUI thread only (the key texts are loaded again at every language switch).

#include "platform/os/Replaceable.h"

#include <cstdint>
#include <string>

class SystemTextsAbs {
public:
    virtual ~SystemTextsAbs() = default;
    // The language's text of the id; empty when it has none.
    virtual std::string GetSystemText(std::int32_t id) const = 0;
};

class SystemTextsNull final : public SystemTextsAbs {
public:
    std::string GetSystemText(std::int32_t) const override { return {}; }
};

using SystemTextsSlot = Os::Replaceable<SystemTextsAbs, SystemTextsNull>;

namespace SystemTexts {

// The ids of the "data" entries (the user dialogs' captions use -2 to -7).
enum Id : std::int32_t {
    EntryRefused = -100,
    PointRefused = -101,
    EntryOutsideLimits = -102,
    EntryNotWritten = -103,
    EntryLocked = -104,
    MessageColumn = -105,
    ConfirmColumn = -106,
};

// The text of the id in the language shown, else the built-in English one.
std::string Get(Id id);
// The built-in English text.
const char* English(Id id);

} // namespace SystemTexts
