/*
 * Turns the run-time type code of a tag value into a compile-time choice of TypedSlider. Create
 * checks the value, switches on its code and lets MakeTyped build the matching instantiation
 * behind the common Slider pointer. The displayable value is handed over only in MakeTyped; on a
 * null result it is still held by the by-value parameter and is deleted on return.
 */
#include "controls/valuefields/SliderFactory.h"

#include "controls/valuefields/TypedSlider.h"
#include "tags/DisplayableValue.h"

namespace {

template <class T>
std::unique_ptr<Slider> MakeTyped(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                                  std::unique_ptr<DisplayableValue>& value, const SliderRecord& record,
                                  const ControlDefaults& style)
{
    // The common member owns the displayable value from its construction on.
    return std::make_unique<TypedSlider<T>>(parent, tagBinder, header, value.release(), record, style);
}

} // namespace

std::unique_ptr<Slider> SliderFactory::Create(CGUICompositeObject* parent, TagBinderAbs* tagBinder,
                                              const ObjectHeader& header, std::unique_ptr<DisplayableValue> value,
                                              const SliderRecord& record, const ControlDefaults& style)
{
    if (value == nullptr || value->GetValue() == nullptr) {
        return nullptr;
    }
    // T has to agree with the tag's own type, because TypedSlider reaches the tag by a
    // dynamic_cast to NumericValueBase<T>; a wrong pairing would find no tag and lose its limits.
    // A type added here also needs its explicit instantiation in TypedSlider.cpp.
    switch (value->GetValue()->GetTypeCode()) {
    case TagTypeInt8: return MakeTyped<int8_t>(parent, tagBinder, header, value, record, style);
    case TagTypeInt16: return MakeTyped<int16_t>(parent, tagBinder, header, value, record, style);
    case TagTypeInt32: return MakeTyped<int32_t>(parent, tagBinder, header, value, record, style);
    case TagTypeInt64: return MakeTyped<int64_t>(parent, tagBinder, header, value, record, style);
    case TagTypeUInt8: return MakeTyped<uint8_t>(parent, tagBinder, header, value, record, style);
    case TagTypeUInt16: return MakeTyped<uint16_t>(parent, tagBinder, header, value, record, style);
    case TagTypeUInt32: return MakeTyped<uint32_t>(parent, tagBinder, header, value, record, style);
    case TagTypeUInt64: return MakeTyped<uint64_t>(parent, tagBinder, header, value, record, style);
    case TagTypeFloat: return MakeTyped<float>(parent, tagBinder, header, value, record, style);
    case TagTypeDouble: return MakeTyped<double>(parent, tagBinder, header, value, record, style);
    default: return nullptr;
    }
}
