/*
 * Answers text and image requests from the runner's language switch and image list, giving an
 * empty text or id 0 for negative numbers.
 */
#include "gui/RunnerTextsOfGui.h"

RunnerTextsOfGui::RunnerTextsOfGui(const Rnd::LanguageSwitch& texts, Rnd::ProjectImageList& images)
    : m_texts(texts), m_images(images)
{
    RunnerTextsSlot::Install(this);
}

RunnerTextsOfGui::~RunnerTextsOfGui()
{
    RunnerTextsSlot::Remove(this);
}

std::string RunnerTextsOfGui::GetText(std::int32_t number) const
{
    // The test must come before the cast, which would turn -1 into 4294967295.
    return number < 0 ? std::string() : m_texts.GetText(static_cast<std::uint32_t>(number));
}

std::uint32_t RunnerTextsOfGui::GetImage(std::uint16_t imageNumber, bool request)
{
    const std::int32_t id = m_images.GetImage(imageNumber, request);
    return id < 0 ? 0u : static_cast<std::uint32_t>(id);
}
