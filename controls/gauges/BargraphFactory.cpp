/*
 * Chooses the bar graph class from the type code of the tag behind the reference, then checks the
 * record, constructs the object and installs its four strategies. Both the band and the scale get
 * the one axis derived from the direction, so they agree on which way the bar runs. A value
 * without a numeric class ends in null before the record is looked at.
 */
#include "controls/gauges/BargraphFactory.h"

#include "tags/DisplayableValue.h"
#include "tags/TagValue.h"

namespace BargraphFactory {

namespace {

template <class T>
std::unique_ptr<BargraphBase> Assemble(CGUICompositeObject* parent, TagBinderAbs* binder, const ObjectHeader& header,
                                       DisplayableValue* tagRef, const BargraphRecord& record,
                                       const ControlDefaults& style)
{
    // Both checks run before the object exists, so a throw leaves tagRef untouched. The strategy
    // makers would not reject a bad byte: their default branches give an upward bar or no scale.
    if (record.direction >= BargraphRecord::kDirections) {
        throw std::logic_error(kInvalidDirection);
    }
    if (record.scalePosition >= BargraphRecord::kScalePositions) {
        throw std::logic_error(kInvalidScalePosition);
    }
    auto bar = std::make_unique<Bargraph<T>>(parent, binder, header, tagRef, record, style);
    // Directions 0 and 1 (up, down) run vertically, 2 and 3 (right, left) horizontally.
    const BargraphAxis axis = record.direction < 2 ? BargraphAxis::Vertical : BargraphAxis::Horizontal;
    bar->Install(MakeBargraphOriginLine(record.direction, record.lineColour), MakeBargraphDirection(record.direction),
                 MakeBargraphBand(axis, record.scalePosition, BargraphLayout::kScaleInset),
                 MakeBargraphScale(axis, record.scalePosition, record.divisionCount, record.lineColour));
    return bar;
}

} // namespace

std::unique_ptr<BargraphBase> CreateForType(CGUICompositeObject* parent, TagBinderAbs* binder,
                                            const ObjectHeader& header, DisplayableValue* tagRef,
                                            const BargraphRecord& record, const ControlDefaults& style)
{
    // A null reference and a reference without a value both become TagTypeNone and take the
    // default branch.
    const TagValue* value = tagRef != nullptr ? tagRef->GetValue() : nullptr;
    switch (value != nullptr ? value->GetTypeCode() : TagTypeNone) {
    case TagTypeInt8: return Assemble<int8_t>(parent, binder, header, tagRef, record, style);
    case TagTypeInt16: return Assemble<int16_t>(parent, binder, header, tagRef, record, style);
    case TagTypeInt32: return Assemble<int32_t>(parent, binder, header, tagRef, record, style);
    case TagTypeInt64: return Assemble<int64_t>(parent, binder, header, tagRef, record, style);
    case TagTypeUInt8: return Assemble<uint8_t>(parent, binder, header, tagRef, record, style);
    case TagTypeUInt16: return Assemble<uint16_t>(parent, binder, header, tagRef, record, style);
    case TagTypeUInt32: return Assemble<uint32_t>(parent, binder, header, tagRef, record, style);
    case TagTypeUInt64: return Assemble<uint64_t>(parent, binder, header, tagRef, record, style);
    case TagTypeFloat: return Assemble<float>(parent, binder, header, tagRef, record, style);
    case TagTypeDouble: return Assemble<double>(parent, binder, header, tagRef, record, style);
    default: return nullptr;
    }
}

} // namespace BargraphFactory
