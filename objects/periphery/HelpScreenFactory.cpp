/*
 * Turns a help record, together with the reading environment, into a finished HelpScreen, and
 * hands trend graphs and scroll screens to the wrapped factory unchanged. CreateHelpScreen fills
 * two bundles, the content taken from the record and the services taken from the environment, then
 * works out the size and constructs the screen from them. Sources given to the factory win over
 * what the environment offers, so the project root's help entries and the GUI runner's texts are
 * only fallbacks.
 */
#include "objects/periphery/HelpScreenFactory.h"

#include "gui/RunnerGUIImpl.h"
#include "objects/periphery/HelpScreen.h"
#include "objects/pictures/PictureImages.h"
#include "objects/reading/SerializedItem.h"
#include "project/HelpEntryTable.h"
#include "project/ProjectRoot.h"
#include "project/RecordParts.h"

namespace {

// Without a runner each help text comes back empty, which the screen takes as no text.
std::string RunnerHelpText(std::uint32_t id)
{
    const RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? runner->GetText3(id) : std::string();
}

} // namespace

HelpScreenControlFactory::HelpScreenControlFactory(Sources sources, std::shared_ptr<ScreenControlFactoryAbs> others)
    : m_sources(std::move(sources)), m_others(others ? std::move(others) : std::make_shared<ScreenControlFactoryNull>())
{
}

MadeControl HelpScreenControlFactory::CreateTrendGraph(const SerializedItemContext& context,
                                                       const TrendGraphRecord& record)
{
    return m_others->CreateTrendGraph(context, record);
}

MadeControl HelpScreenControlFactory::CreateScrollScreen(const SerializedItemContext& context,
                                                         const ScrollScreenRecord& record)
{
    return m_others->CreateScrollScreen(context, record);
}

MadeControl HelpScreenControlFactory::CreateHelpScreen(const SerializedItemContext& context,
                                                       const HelpScreenRecord& record)
{
    const ObjectReadEnvironment& environment = context.environment;
    HelpScreen::Content content;
    content.kind = LoadU16(&record.raw[0]);
    content.scrollBar = record.raw[3] == 1;
    content.rangeTag = LoadU32(&record.raw[4]);
    content.positionTag = LoadU32(&record.raw[8]);
    CompositeRecord::Decode(content.style, record.style,
                            environment.fontLookup ? environment.fontLookup : TextFontLookup(LookUpRunnerFont));
    // With neither a given table nor a project root the entry stays null, and the screen itself
    // decides whether its kind can do without one.
    const HelpEntryTable* entries = m_sources.entries;
    if (entries == nullptr && environment.projectRoot != nullptr) {
        entries = &environment.projectRoot->GetHelpEntryTable();
    }
    content.entry = entries != nullptr ? entries->GetEntry(record.ownerId) : nullptr;
    // Null when the asking object is not an alarm entry, or when there is none.
    content.alarm = dynamic_cast<const HelpAlarmEntryAbs*>(record.owner);
    content.text = m_sources.text ? m_sources.text : RunnerHelpText;

    HelpScreen::Services services;
    services.controlStyle = environment.controlDefaults;
    services.images = environment.images != nullptr ? environment.images : &DefaultPictureImages();
    services.specialFunctions = environment.actions.specialFunctions;
    if (const ProjectRoot* root = environment.projectRoot) {
        services.videoFolder = root->GetProjectDirectory() + "appl/vid/";
        // The function keeps the bare root pointer, so the project root has to outlive the screen.
        services.videoName = [root](std::uint32_t id) { return root->GetVideoName(id); };
    }

    const ObjectHeader header = MakeObjectHeader(context.read.header);
    const bool relative = environment.geometry.sizeRelative;
    const int32_t width = HelpScreenSize(header.binding.widthTag, header.right - header.left, relative);
    const int32_t height = HelpScreenSize(header.binding.heightTag, header.bottom - header.top, relative);
    // Sizes are cut to 32767 pixels at most, so the 16.16 product, at most 0x7FFF0000, still fits
    // an int32_t.
    auto* screen = new HelpScreen(context.tagBinder, header, width * 0x10000, height * 0x10000, content, services);
    return {&screen->Common(), screen, false};
}
