#pragma once
// Turns a bar graph record into a complete bar graph: the class by the tag's value type, then the
// direction, then the scale position, then the four strategies for them.

#include "controls/gauges/Bargraph.h"

#include <memory>
#include <stdexcept>

namespace BargraphFactory {

inline constexpr const char* kInvalidDirection = "BargraphFactory: Invalid direction value";
inline constexpr const char* kInvalidScalePosition = "BargraphFactory: Invalid scale position value";

// No object for a tag that is not one of the ten numeric types (bit, bool, string, duration, or
// none), whatever the record says; a direction above 3 or a scale position above 2 throws
// std::logic_error before anything is made. The bar graph takes the tag reference over.
std::unique_ptr<BargraphBase> CreateForType(CGUICompositeObject* parent, TagBinderAbs* binder,
                                            const ObjectHeader& header, DisplayableValue* tagRef,
                                            const BargraphRecord& record, const ControlDefaults& style);

} // namespace BargraphFactory
