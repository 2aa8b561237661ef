/*
 * Turns trend records into live controls and ties each graph to one shared registry.
 * GraphFactoryDefault creates that registry, passes it to the control makers it hands out and
 * exposes it as the button links, so buttons and graphs meet in the same object.
 */
#include "trends/TrendControlFactory.h"

#include "objects/containers/SubscribedControl.h"
#include "objects/periphery/TrendLegend.h"
#include "objects/reading/SerializedItem.h"
#include "project/ProjectRoot.h"
#include "trends/GraphRegistry.h"
#include "trends/TrendGraph.h"

MadeControl TrendControlFactory::CreateTrendGraph(const SerializedItemContext& context, const TrendGraphRecord& record)
{
    ProjectRoot* root = context.environment.projectRoot;
    // Without a root the graph is still built: it gets no block manager, posts an error and has no
    // samples to draw.
    GraphBlockManagerAbs* blocks = root != nullptr ? root->GetGraphBlockManager() : nullptr;
    const ObjectHeader header = MakeObjectHeader(context.read.header);
    // In a container the graph starts with auto-scroll off and its end margin counts as 0.
    const bool inContainer = context.screen != nullptr && context.screen->GetContainerFlag();
    auto* graph = new TrendGraph(context.parent, context.tagBinder, header, record.raw, record.curves, blocks, inContainer);
    graph->SetMenuServices(context.environment.actions.specialFunctions, context.environment.ControlStyle());
    if (root != nullptr) {
        graph->SetClickInterval(root->GetClickIntervalMs());
    }
    if (m_registry && root != nullptr) {
        // The lambda keeps a bare pointer, so the root must outlive any name lookup.
        m_registry->SetNames([root](std::uint32_t id) { return root->GetTagName(id); });
    }
    // The graph holds the registry weakly and removes itself on destruction; a null registry is
    // skipped.
    graph->AttachRegistry(m_registry, header.objectId);
    return {&graph->Common(), graph, true};
}

MadeControl TrendControlFactory::CreateHelpScreen(const SerializedItemContext& context, const HelpScreenRecord&)
{
    return MakeInertControl(context);
}

MadeControl TrendControlFactory::CreateScrollScreen(const SerializedItemContext& context,
                                                    const ScrollScreenRecord& record)
{
    return MakeTrendLegend(context, record);
}

GraphFactoryDefault::GraphFactoryDefault() : m_registry(std::make_shared<GraphRegistry>()) {}

std::shared_ptr<ScreenControlFactoryAbs> GraphFactoryDefault::CreateScreenControls()
{
    return std::make_shared<TrendControlFactory>(m_registry);
}

// Ownership stays with the shared pointers; callers must not delete the result.
TrendButtonLinksAbs* GraphFactoryDefault::GetButtonLinks() { return m_registry.get(); }
