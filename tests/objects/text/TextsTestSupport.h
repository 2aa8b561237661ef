#pragma once
// What the text suites share: the project's texts by id, a font look-up onto the system's sans
// font, and a text style with distinct colours.

#include "objects/text/TextStyle.h"
#include "platform/kit/CGUIResourceManager.h"
#include "tags/RunnerTextsAbs.h"

#include <map>
#include <string>

namespace TextsTest {

inline constexpr const char* kSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The first text table of the GUI runner; installed for its life.
class ProjectTexts final : public RunnerTextsAbs {
public:
    ProjectTexts() { RunnerTextsSlot::Install(this); }
    ~ProjectTexts() override { RunnerTextsSlot::Remove(this); }
    ProjectTexts(const ProjectTexts&) = delete;
    ProjectTexts& operator=(const ProjectTexts&) = delete;

    std::string GetText(std::int32_t number) const override
    {
        const auto found = texts.find(number);
        return found == texts.end() ? std::string() : found->second;
    }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }

    std::map<std::int32_t, std::string> texts;
};

// Every request gets the sans font at the requested size.
inline uint32_t SansFont(const Rnd::FontRequest& request)
{
    return static_cast<uint32_t>(CGUIResourceManager::GetInstance().RegisterFont(kSansFont, request.size, 0));
}

inline TextStyle MakeTextStyle(uint8_t source, uint32_t textId, uint8_t flags = 0)
{
    TextStyle style;
    style.source = source;
    style.textId = textId;
    style.flags = flags;
    style.textColour = 0xFFFF0000u;
    style.backgroundColour = 0xFF0000FFu;
    style.blinkBackgroundColour = 0xFF00FF00u;
    return style;
}

} // namespace TextsTest
