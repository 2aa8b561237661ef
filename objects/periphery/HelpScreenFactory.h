#pragma once
// The screen controls' factory with the real help screen: it makes a HelpScreen from the help
// record and the help context of the screen being read (the help entry number and the object
// that asked), and leaves trend graphs and the screens of touch scroll views to the factory it
// wraps (the do-nothing one when none is given).

#include "objects/reading/ControlFactories.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class HelpEntryTable;

// Where the help screens' entries and texts come from.
struct HelpScreenSources {
    // The project's help entries; null: those of the project root being read with.
    const HelpEntryTable* entries = nullptr;
    // The help texts of the current language; empty: the GUI runner's.
    std::function<std::string(std::uint32_t)> text;
};

class HelpScreenControlFactory final : public ScreenControlFactoryAbs {
public:
    using Sources = HelpScreenSources;

    explicit HelpScreenControlFactory(Sources sources = {}, std::shared_ptr<ScreenControlFactoryAbs> others = nullptr);

    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record) override;
    MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord& record) override;
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) override;

private:
    Sources m_sources;
    std::shared_ptr<ScreenControlFactoryAbs> m_others;
};
