#pragma once
// Makes the gauge of the value type of its tag: type 1 (colour background) for bool and the ten
// numeric types, type 2 (picture background) for the numeric types only.

#include "controls/gauges/Gauge.h"
#include "objects/reading/InertScreenObject.h"

#include <memory>

struct SerializedItemContext;

namespace GaugeFactory {

// Null for a tag the registry does not know or whose type has no gauge class.
std::unique_ptr<Gauge> Create(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                              const ObjectHeader& header, const GaugeRecord& record);
std::unique_ptr<Gauge> CreateType2(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                                   const ObjectHeader& header, const GaugeRecord& record);

// The whole build in the reader's order: the class, the scale records in file order, the
// background of the record's type, then the parts. Nothing made for an unsupported type.
std::unique_ptr<Gauge> Build(CGUICompositeObject* parent, TagBinderAbs* binder, const GaugeServices& services,
                             const ObjectHeader& header, const GaugeRecord& record);

// Build for a record read from a screen file.
MadeControl CreateForRecord(const SerializedItemContext& context, const GaugeRecord& record);

} // namespace GaugeFactory
