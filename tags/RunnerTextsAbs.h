#pragma once
// What the lower layers need of the GUI runner's project texts and images: the first text
// table (unit texts, text-number labels) and the kit image of a project image number. The GUI
// runner installs itself in RunnerTextsSlot when it is created and removes itself when it goes;
// until then (and in tests without a runner) a do-nothing variant answers empty texts and image 0.

#include "platform/os/Replaceable.h"

#include <cstdint>
#include <string>

class RunnerTextsAbs {
public:
    virtual ~RunnerTextsAbs() = default;
    // The text of a text number in the first text table; empty when the number has none.
    virtual std::string GetText(std::int32_t number) const = 0;
    // The kit image id of a project image number (loaded on first use when request is set).
    virtual std::uint32_t GetImage(std::uint16_t imageNumber, bool request) = 0;
};

class RunnerTextsNull final : public RunnerTextsAbs {
public:
    std::string GetText(std::int32_t) const override { return {}; }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }
};

using RunnerTextsSlot = Os::Replaceable<RunnerTextsAbs, RunnerTextsNull>;
