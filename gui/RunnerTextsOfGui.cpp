#include "gui/RunnerTextsOfGui.h"

#include "project/SysKeyText.h"

RunnerTextsOfGui::RunnerTextsOfGui(const Rnd::LanguageSwitch& texts, Rnd::ProjectImageList& images,
                                   const SysKeyText& keyTexts)
    : m_texts(texts), m_images(images), m_keyTexts(keyTexts)
{
    RunnerTextsSlot::Install(this);
    SystemTextsSlot::Install(this);
}

RunnerTextsOfGui::~RunnerTextsOfGui()
{
    SystemTextsSlot::Remove(this);
    RunnerTextsSlot::Remove(this);
}

std::string RunnerTextsOfGui::GetSystemText(std::int32_t id) const { return m_keyTexts.GetKeyText(id, 0); }

std::string RunnerTextsOfGui::GetText(std::int32_t number) const
{
    return number < 0 ? std::string() : m_texts.GetText(static_cast<std::uint32_t>(number));
}

std::uint32_t RunnerTextsOfGui::GetImage(std::uint16_t imageNumber, bool request)
{
    const std::int32_t id = m_images.GetImage(imageNumber, request);
    return id < 0 ? 0u : static_cast<std::uint32_t>(id);
}
