#pragma once
// Makes the slider of the value type of its tag.

#include "controls/valuefields/Slider.h"

#include <memory>

namespace SliderFactory {

// The slider for value type codes 3 to 12 (the integer types, float and double); null for any
// other type and without a value. The slider takes the displayable value over.
std::unique_ptr<Slider> Create(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                               std::unique_ptr<DisplayableValue> value, const SliderRecord& record,
                               const ControlDefaults& style);

} // namespace SliderFactory
