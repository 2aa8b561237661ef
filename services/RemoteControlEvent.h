#pragma once
// The relay from system value 25 (the backlight level in percent) to the backlight: every
// change of the value, on whichever thread made it, reaches the backlight's ApplyLevel. The
// tag model attaches one to the value's data object when it sets the value up.

#include "platform/lq/DataModelObserver.h"
#include "services/Backlight.h"

namespace DataModel {
class DataAbs;
}

class RemoteControlEvent final : public DataModel::ObserverAbs {
public:
    RemoteControlEvent(DataModel::DataAbs& value, KTN::Touch::Backlight& target) : m_value(value), m_target(target) {}

    // Reads the value as an unsigned 8-bit number and applies it.
    void PostUpdate(DataModel::DataAbs* data) override;
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    DataModel::DataAbs& m_value;
    KTN::Touch::Backlight& m_target;
};
