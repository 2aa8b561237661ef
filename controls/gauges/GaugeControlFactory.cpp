/*
 * Turns the bar graph and gauge records of a screen into controls, or into inert objects in the
 * do-nothing variant. A bar graph is assembled here: a tag reference is made and given its
 * keyboard's settings, the bar graph is built around it, and the disabled state, the release
 * action and the helper follow. Gauge records go on to GaugeFactory.
 */
#include "controls/gauges/GaugeControlFactory.h"
#include "objects/pictures/ValuePicture.h"

#include "controls/gauges/BargraphFactory.h"
#include "controls/gauges/GaugeFactory.h"
#include "objects/actions/ScreenActions.h"
#include "objects/reading/SerializedItem.h"
#include "project/ScreenReadContext.h"
#include "objects/shapes/ShapeObject.h"
#include "project/ControlDefaults.h"
#include "project/KeyboardTable.h"
#include "project/ProjectRoot.h"
#include "tags/DisplayableValue.h"

#include <memory>

namespace {

// As a keyboard's screen id this means there is no keyboard to open: the bar graph is then
// disabled and gets no release action.
constexpr uint16_t kNoKeyboardScreen = 0xFFFF;

const FormatTable* FormatsOf(const ObjectReadEnvironment& environment)
{
    return environment.texts != nullptr ? environment.texts->formats : nullptr;
}

} // namespace

MadeControl GaugeControlFactoryNull::CreateBargraph(const SerializedItemContext& context, const BargraphRecord&)
{
    return MakeInertControl(context);
}

MadeControl GaugeControlFactoryNull::CreateGauge(const SerializedItemContext& context, const GaugeRecord&)
{
    return MakeInertControl(context);
}

MadeControl GaugeControlFactoryVRN::CreateBargraph(const SerializedItemContext& context, const BargraphRecord& record)
{
    const ObjectReadEnvironment& environment = context.environment;
    // Held by a unique_ptr until the bar graph exists, since the factory gets only the raw
    // pointer: if it makes nothing, the early return still frees the tag reference.
    auto tagRef = std::make_unique<DisplayableValue>(record.tagId, uint8_t{0}, FormatsOf(environment),
                                                     static_cast<uint16_t>(record.formatId), uint8_t{4});
    const PictureKeyboard keyboard = PictureKeyboardOf(environment, record.keyboardIndex);
    keyboard.ApplyTo(*tagRef);
    std::unique_ptr<BargraphBase> made =
        BargraphFactory::CreateForType(context.parent, context.tagBinder, MakeObjectHeader(context.read.header),
                                       tagRef.get(), record, environment.ControlStyle());
    if (!made) {
        return {};
    }
    tagRef.release(); // the bar graph's common member owns it now
    BargraphBase* bar = made.release();
    bar->SetDisabled(keyboard.screenId == kNoKeyboardScreen);
    if (keyboard.screenId != kNoKeyboardScreen) {
        bar->SetReleaseAction(std::make_unique<KeyboardAction>(environment.actions.screens, &bar->Common(),
                                                               keyboard.screenId, keyboard.options));
    }
    // Installed and then run once straight away, after the disabled state and the release action
    // are settled.
    bar->Common().SetHelper(std::make_unique<InvalidateUnlessInvisible>(*bar));
    bar->Common().CallHelper();
    return {&bar->Common(), bar, keyboard.screenId != kNoKeyboardScreen};
}

MadeControl GaugeControlFactoryVRN::CreateGauge(const SerializedItemContext& context, const GaugeRecord& record)
{
    return GaugeFactory::CreateForRecord(context, record);
}
