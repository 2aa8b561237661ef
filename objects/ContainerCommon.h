#pragma once
// The common member of the sub-screen containers and their pages: after its own reaction to a tag
// change it hands the change to its object. GUI thread only.

#include "objects/ScreenObjectCommon.h"

#include <functional>

class ContainerCommon final : public ScreenObjectCommon {
public:
    using Reaction = std::function<void(DataModel::DataAbs*)>;

    ContainerCommon(CGUIObject* owner, TagBinderAbs* tagBinder) : ScreenObjectCommon(owner, tagBinder, false, false, false)
    {
    }

    void SetReaction(Reaction reaction) { m_reaction = std::move(reaction); }
    // The object is being destroyed: tag changes no longer reach it.
    void Detach()
    {
        BeginDestruction();
        m_reaction = nullptr;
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
};
