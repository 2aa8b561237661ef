#pragma once
// The runtime's makers of the trend graph and its legend: the screen objects' readers hand their
// records to TrendControlFactory, which the project root's graph factory (GraphFactoryDefault)
// gives the screen manager.

#include "objects/reading/ControlFactories.h"
#include "project/GraphBlockManagerAbs.h"

class GraphRegistry;

class TrendControlFactory final : public ScreenControlFactoryAbs {
public:
    explicit TrendControlFactory(std::shared_ptr<GraphRegistry> registry = nullptr) : m_registry(std::move(registry)) {}

    MadeControl CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record) override;
    // Help screens are made by the factory that wraps this one.
    MadeControl CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord& record) override;
    // The screen of a touch scroll view is the trend legend.
    MadeControl CreateScrollScreen(const SerializedItemContext& context, const ScrollScreenRecord& record) override;

private:
    std::shared_ptr<GraphRegistry> m_registry;
};

class GraphFactoryDefault final : public GraphFactoryAbs {
public:
    GraphFactoryDefault();
    std::shared_ptr<ScreenControlFactoryAbs> CreateScreenControls() override;
    TrendButtonLinksAbs* GetButtonLinks() override;

private:
    std::shared_ptr<GraphRegistry> m_registry;
};
