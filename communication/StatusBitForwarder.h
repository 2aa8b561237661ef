#pragma once
// On every change of a value, its truth goes to one all-slots operation of the control status,
// so that the PLC's status words follow the runtime's own state.

#include "communication/ControlStatusService.h"
#include "communication/ProjectAbs.h"
#include "platform/lq/DataModelObserver.h"
#include "tags/TagValue.h"

namespace Tag::CS {

class StatusBitForwarder final : public DataModel::ObserverAbs {
public:
    using Operation = void (ServiceVRN::*)(bool);

    StatusBitForwarder(TagValue& value, ProjectAbs& project, Operation operation)
        : m_value(value), m_project(project), m_operation(operation)
    {
    }
    void PostUpdate(DataModel::DataAbs*) override
    {
        if (ServiceVRN* service = m_project.GetControlStatusService()) {
            (service->*m_operation)(m_value.AsBool());
        }
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    TagValue& m_value;
    ProjectAbs& m_project;
    Operation m_operation;
};

} // namespace Tag::CS
