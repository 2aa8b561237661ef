#pragma once
// The GUI runner's texts and project images as the lower layers reach them (RunnerTextsSlot):
// installed while the runner lives, so that unit texts, text-number labels and the texts of screen
// objects follow the runner's current language.

#include "rendering/LanguageSwitch.h"
#include "rendering/ProjectImageList.h"
#include "tags/RunnerTextsAbs.h"

class RunnerTextsOfGui final : public RunnerTextsAbs {
public:
    RunnerTextsOfGui(const Rnd::LanguageSwitch& texts, Rnd::ProjectImageList& images);
    ~RunnerTextsOfGui() override;
    RunnerTextsOfGui(const RunnerTextsOfGui&) = delete;
    RunnerTextsOfGui& operator=(const RunnerTextsOfGui&) = delete;

    std::string GetText(std::int32_t number) const override;
    std::uint32_t GetImage(std::uint16_t imageNumber, bool request) override;

private:
    const Rnd::LanguageSwitch& m_texts;
    Rnd::ProjectImageList& m_images;
};
