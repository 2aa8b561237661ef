/*
 * Turns a slider record into a live slider. The record's tag is looked up, a value on that tag
 * goes to the factory, and the finished slider gets its knob items, its place and a helper that
 * moves the knob. Problems with the tag are posted as system messages and leave the slider out,
 * while a missing range tag is only reported. The order matters: the record is checked before
 * anything is built, and the helper first runs when the knob is complete.
 */
#include "controls/valuefields/SerializedSlider.h"

#include "controls/valuefields/SliderFactory.h"
#include "objects/core/ObjectAction.h"
#include "project/ControlDefaults.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tags/TagRegistry.h"
#include "utility/SystemMessagePosters.h"

#include <string>

namespace {

// The slider's helper: the knob follows the value while the slider is shown.
class SliderKnobUpdate final : public ObjectAction {
public:
    explicit SliderKnobUpdate(Slider& slider) : m_slider(slider) {}
    bool Execute(intptr_t, intptr_t) override
    {
        // A hidden slider skips the update, so value changes cost it no knob movement.
        if (!m_slider.Invisible) {
            m_slider.UpdateKnobFromValue();
        }
        return true;
    }

private:
    Slider& m_slider;
};

std::string SliderName(const ObjectHeader& header)
{
    return "Slider " + std::to_string(header.objectId) + ": ";
}

// A range end that names a tag the project does not have.
void ReportMissingEndTag(const ObjectHeader& header, const SliderRecord& record, bool minimum)
{
    // An end counts as a named tag only if its flag is set and the record does not take both
    // limits from the tag itself. The id below means something only in that case, so it is used
    // only together with this flag.
    const bool named = record.Has(minimum ? SliderRecord::kMinimumIsTag : SliderRecord::kMaximumIsTag) &&
                       !record.Has(SliderRecord::kTagLimits);
    const uint32_t id = SliderRecord::TagIdOf(minimum ? record.minimum : record.maximum);
    if (named && TagRegistry::Instance().Find(id) == nullptr) {
        SystemMessage::PostError(SliderName(header) + (minimum ? "minimum" : "maximum") + " tag " +
                                     std::to_string(id) + " does not exist; the tag's own limit is used",
                                 SystemMessage::Action::None);
    }
}

} // namespace

ScreenObjectInterface* SerializedSlider::Deserialize(ProjectStream& stream)
{
    uint8_t bytes[SliderRecord::kSize];
    if (!stream.Read(bytes, SliderRecord::kSize)) {
        return Fail();
    }
    const SliderRecord record = SliderRecord::FromBytes(bytes);
    // A record without a tag is left out silently; only an id that the project lacks gets a
    // message.
    if (record.tagId == SliderRecord::kNoTag) {
        return nullptr;
    }
    TagValue* tag = TagRegistry::Instance().Find(record.tagId);
    if (tag == nullptr) {
        SystemMessage::PostError(SliderName(Header()) + "tag " + std::to_string(record.tagId) +
                                     " does not exist; the slider is left out",
                                 SystemMessage::Action::None);
        return nullptr;
    }
    // Static, because the reference below may refer to it when the environment brings no defaults.
    static const ControlDefaults kDefaultStyle;
    const ControlDefaults& style =
        Environment().controlDefaults != nullptr ? *Environment().controlDefaults : kDefaultStyle;
    auto value = std::make_unique<DisplayableValue>(record.tagId, uint8_t{0}, nullptr, uint16_t{0}, uint8_t{0});
    std::unique_ptr<Slider> made =
        SliderFactory::Create(Context().parent, Context().tagBinder, Header(), std::move(value), record, style);
    if (made == nullptr) {
        SystemMessage::PostError(SliderName(Header()) + "tag " + std::to_string(record.tagId) +
                                     " is not a number; the slider is left out",
                                 SystemMessage::Action::None);
        return nullptr;
    }
    // Reported only once the slider exists, so a slider that is left out gives one message and not
    // several.
    ReportMissingEndTag(Header(), record, true);
    ReportMissingEndTag(Header(), record, false);
    // From here on the parent owns the slider (a slider read without a parent stays with the
    // reader's caller through its common member).
    Slider& slider = *made.release();
    ReadChildren(stream, slider.Knob().Common());
    Place(slider.Common(), slider, true);
    // The slider sets the knob's rectangle from the track position, so the knob's own geometry is
    // switched off before its items are loaded.
    slider.Knob().Common().SetGeometryEnabled(false);
    slider.Knob().Common().LoadItems(false, Header().binding, Environment().geometry);
    slider.Common().SetHelper(std::make_unique<SliderKnobUpdate>(slider));
    // Runs the helper once by hand, so the knob shows the current value without waiting for the
    // first change.
    slider.Common().CallHelper();
    return &slider.Common();
}
