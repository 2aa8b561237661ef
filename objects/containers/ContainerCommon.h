#pragma once
// The common member of the sub-screen containers and their pages: after its own reaction to a tag
// change it hands the change to its object, and it hands on the screen's activation,
// deactivation and language change. GUI thread only.

#include "objects/core/ScreenObjectCommon.h"

#include <functional>

class ContainerCommon final : public ScreenObjectCommon {
public:
    using Reaction = std::function<void(DataModel::DataAbs*)>;

    ContainerCommon(CGUIObject* owner, TagBinderAbs* tagBinder) : ScreenObjectCommon(owner, tagBinder, false, false, false)
    {
    }

    void SetReaction(Reaction reaction) { m_reaction = std::move(reaction); }
    void SetScreenHooks(std::function<void()> activating, std::function<void()> deactivated)
    {
        m_activating = std::move(activating);
        m_deactivated = std::move(deactivated);
    }
    void SetLanguageHook(std::function<void()> languageChanged) { m_languageChanged = std::move(languageChanged); }
    // The object is being destroyed: tag changes and screen events no longer reach it.
    void Detach()
    {
        BeginDestruction();
        m_reaction = nullptr;
        m_activating = nullptr;
        m_deactivated = nullptr;
        m_languageChanged = nullptr;
    }

    void OnScreenActivating() override
    {
        if (m_activating) {
            m_activating();
        }
    }
    void OnScreenDeactivated() override
    {
        if (m_deactivated) {
            m_deactivated();
        }
    }

    void OnLanguageChanged() override
    {
        if (m_languageChanged) {
            m_languageChanged();
        }
    }

    void Refresh(DataModel::DataAbs* changed) override
    {
        ScreenObjectCommon::Refresh(changed);
        if (m_reaction) {
            m_reaction(changed);
        }
    }

private:
    Reaction m_reaction;
    std::function<void()> m_activating;
    std::function<void()> m_deactivated;
    std::function<void()> m_languageChanged;
};
