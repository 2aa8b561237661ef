#pragma once
// The runtime's makers of the trend graph and its legend: the screen objects' readers hand their
// records to TrendControlFactory, which the project root's graph factory (GraphFactoryDefault)
// gives the screen manager.

#include "objects/ControlFactories.h"
#include "project/GraphBlockManagerAbs.h"

class TrendControlFactory final : public ScreenControlFactoryAbs {
public:
    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record) override;
    // Help screens are made by the factory that wraps this one.
    MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord& record) override;
    // The screen of a touch scroll view is the trend legend.
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) override;
};

class GraphFactoryDefault final : public GraphFactoryAbs {
public:
    std::shared_ptr<ScreenControlFactoryAbs> CreateScreenControls() override;
};
