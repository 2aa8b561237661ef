#pragma once
// System values: tag values whose content comes from the runtime itself (remote control,
// backlight, memory and disk space, texts of the project and the device, the start-up
// synchronisation of the communications, the control, status and date/time words). Each has an
// id 0-255 and is registered with the project under it. The factory makes them by id; Refresh
// re-reads a value's source and stores it through its own setter.

#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"
#include "tags/TagDefinitionReadContext.h"

#include <cstdint>
#include <memory>

class ProjectAbs;
class TagRegistry;

// Marks a tag value as a system value.
class SystemValue {
public:
    virtual ~SystemValue() = default;
    virtual std::uint8_t GetSystemValueId() const = 0;
};

class SystemBoolValue final : public NumericValue<bool>, public SystemValue {
public:
    SystemBoolValue(std::uint8_t id, ProjectAbs* /*project*/) : m_id(id) {}
    // Shares another value's data object (the connection states of ids 96-103).
    SystemBoolValue(std::uint8_t id, ProjectAbs* /*project*/, DataModel::Data<bool>* borrowed)
        : NumericValue<bool>(DataWord::Borrowed(borrowed), false), m_id(id)
    {
    }
    bool IsSystemValue() const override { return true; }
    std::uint8_t GetSystemValueId() const override { return m_id; }

private:
    std::uint8_t m_id;
};

class SystemUInt32Value final : public NumericValue<std::uint32_t>, public SystemValue {
public:
    SystemUInt32Value(std::uint8_t id, ProjectAbs* project) : NumericValue<std::uint32_t>(0), m_id(id), m_project(project)
    {
    }
    bool IsSystemValue() const override { return true; }
    std::uint8_t GetSystemValueId() const override { return m_id; }
    void Refresh() override;

private:
    std::uint8_t m_id;
    ProjectAbs* m_project;
};

class SystemUInt16Value final : public NumericValue<std::uint16_t>, public SystemValue {
public:
    SystemUInt16Value(std::uint8_t id, ProjectAbs* /*project*/) : NumericValue<std::uint16_t>(0), m_id(id)
    {
    }
    bool IsSystemValue() const override { return true; }
    std::uint8_t GetSystemValueId() const override { return m_id; }

private:
    std::uint8_t m_id;
};

class SystemTextValue final : public StringTagValue, public SystemValue {
public:
    SystemTextValue(std::uint8_t id, ProjectAbs* project)
        : StringTagValue(255, DataModel::StrEncoding::Utf8), m_id(id), m_project(project)
    {
    }
    bool IsSystemValue() const override { return true; }
    std::uint8_t GetSystemValueId() const override { return m_id; }
    void Refresh() override;

private:
    std::uint8_t m_id;
    ProjectAbs* m_project;
};

namespace Tag::SystemValue {

namespace Observer {
// Makes the observers that tie system values to the panel.
class Factory {
public:
    explicit Factory(ProjectAbs& project) : m_project(project) {}
    virtual ~Factory() = default;
    virtual std::unique_ptr<DataModel::ObserverAbs> CreateBacklightLevelObserver(TagValue& value);
    virtual std::unique_ptr<DataModel::ObserverAbs> CreateControlEnabledObserver(TagValue& value);
    virtual std::unique_ptr<DataModel::ObserverAbs> CreateInputEnabledObserver(TagValue& value);

private:
    ProjectAbs& m_project;
};
} // namespace Observer

namespace detail {
// Which communications reported their start-up synchronisation.
class CommunicationSyncStatus {
public:
    // std::logic_error "CommunicationSyncStatus: there is not enough space!" above 8.
    explicit CommunicationSyncStatus(std::uint8_t count);
    void MarkDone(unsigned index);
    bool IsComplete() const;

private:
    std::uint8_t m_count;
    std::uint8_t m_doneMask = 0;
};
} // namespace detail

class FactoryVRN : public SystemValueCreatorAbs {
public:
    FactoryVRN(ProjectAbs& project, std::shared_ptr<Observer::Factory> observers);
    ~FactoryVRN() override;

    std::unique_ptr<TagValue> CreateBoolValue(std::uint8_t id) override;
    std::unique_ptr<TagValue> CreateUInt32Value(std::uint8_t id) override;
    std::unique_ptr<TagValue> CreateTextValue(std::uint8_t id) override;
    // Ids 240, 241 and 242; std::logic_error "unknown system value function ID <id>" otherwise.
    std::unique_ptr<TagValue> CreateFunctionValue(std::uint8_t id) override;

    virtual void ResetBoolValue(TagValue& value);
    virtual void OnUInt32ValueCreated(TagValue& value);

    // Binds system value 25 to the backlight: reads the level into it and applies every change.
    void AttachBacklightLevel();

private:
    ProjectAbs& m_project;
    std::shared_ptr<Observer::Factory> m_observers;
    std::shared_ptr<detail::CommunicationSyncStatus> m_syncStatus;
};

// Makes the values the runtime needs when the project lacks them: 132, 136, 112, 113-120.
class SystemValueSetup {
public:
    SystemValueSetup(ProjectAbs& project, TagRegistry& registry, FactoryVRN& factory)
        : m_project(project), m_registry(registry), m_factory(factory)
    {
    }
    void CreateAll();

private:
    ProjectAbs& m_project;
    TagRegistry& m_registry;
    FactoryVRN& m_factory;
};

// Registers the special tag of kind 2 (80-87), 3 (64-71) or 4 (48-55) with communication n.
bool RegisterCommunicationSpecialTag(std::uint8_t id, DataModel::DataAbs* data);

} // namespace Tag::SystemValue
