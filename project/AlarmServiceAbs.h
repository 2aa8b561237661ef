#pragma once
// What start-up and the GUI loop need of the alarm subsystem: a factory that builds the project's
// alarm service, the service's start-up operation and its periodic refresh. The do-nothing
// service keeps no alarms.

#include <memory>

class ProjectRoot;

namespace Alarm {

class ServiceAbs {
public:
    virtual ~ServiceAbs() = default;
    // Hands the service's update observer to its alarm data; once, at the end of start-up.
    virtual void AttachObserver() = 0;
    // Lets the alarm back end push its current values to its observers; the GUI loop calls it
    // once a second when the project asks for it.
    virtual void PeriodicRefresh() = 0;
};

class ServiceNull : public ServiceAbs {
public:
    void AttachObserver() override {}
    void PeriodicRefresh() override {}
};

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    // The alarm service for the project, or none when none can be made.
    virtual std::shared_ptr<ServiceAbs> Create(ProjectRoot& root) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    std::shared_ptr<ServiceAbs> Create(ProjectRoot&) override { return std::make_shared<ServiceNull>(); }
};

} // namespace Alarm
