#pragma once
// The GUI runner's texts and project images as the lower layers reach them (RunnerTextsSlot), and
// its key texts as the runtime's own texts (SystemTextsSlot): installed while the runner lives, so
// that unit texts, text-number labels, the texts of screen objects and what the keyboards and the
// message list say follow the runner's current language.

#include "rendering/LanguageSwitch.h"
#include "rendering/ProjectImageList.h"
#include "tags/RunnerTextsAbs.h"
#include "utility/SystemTexts.h"

class SysKeyText;

class RunnerTextsOfGui final : public RunnerTextsAbs, public SystemTextsAbs {
public:
    RunnerTextsOfGui(const Rnd::LanguageSwitch& texts, Rnd::ProjectImageList& images, const SysKeyText& keyTexts);
    ~RunnerTextsOfGui() override;
    RunnerTextsOfGui(const RunnerTextsOfGui&) = delete;
    RunnerTextsOfGui& operator=(const RunnerTextsOfGui&) = delete;

    std::string GetText(std::int32_t number) const override;
    std::uint32_t GetImage(std::uint16_t imageNumber, bool request) override;
    std::string GetSystemText(std::int32_t id) const override;

private:
    const Rnd::LanguageSwitch& m_texts;
    Rnd::ProjectImageList& m_images;
    const SysKeyText& m_keyTexts;
};
