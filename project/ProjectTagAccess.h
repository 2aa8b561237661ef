#pragma once
// The system services' way to the tag model (TagAccessAbs): tags from the tag registry, system
// values from the project root's list (the first value registered for an id), names from the
// project's tag name table. Made by whoever wires the services once the project root exists.
// The services call it from several threads (the device's event thread, the remote-control
// listener): a system value is looked up once, under a lock, and then kept.

#include "project/ProjectRoot.h"
#include "services/TagAccessAbs.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"

#include <map>
#include <mutex>
#include <string>

class ProjectTagAccess final : public TagAccessAbs {
public:
    ProjectTagAccess(ProjectRoot& root, TagRegistry& registry) : m_root(root), m_registry(registry) {}

    bool HasTag(uint32_t tagId) const override { return m_registry.Find(tagId) != nullptr; }
    bool SetTagBool(uint32_t tagId, bool value) override
    {
        TagValue* tag = m_registry.Find(tagId);
        return tag != nullptr && tag->SetFromBool(value);
    }
    bool GetTagBool(uint32_t tagId) const override
    {
        const TagValue* tag = m_registry.Find(tagId);
        return tag != nullptr && tag->AsBool();
    }
    DataModel::DataAbs* FindTagData(uint32_t tagId) override
    {
        TagValue* tag = m_registry.Find(tagId);
        return tag != nullptr ? tag->GetData() : nullptr;
    }
    std::string GetTagName(uint32_t tagId) const override { return m_root.GetTagName(tagId); }

    bool HasSystemValue(uint32_t id) const override { return SystemValue(id) != nullptr; }
    bool SetSystemValue(uint32_t id, uint32_t value) override
    {
        TagValue* systemValue = SystemValue(id);
        return systemValue != nullptr && systemValue->SetFromUInt32(value);
    }
    std::optional<uint32_t> GetSystemValue(uint32_t id) const override
    {
        const TagValue* systemValue = SystemValue(id);
        return systemValue != nullptr ? std::optional<uint32_t>(systemValue->AsUInt32()) : std::nullopt;
    }
    DataModel::DataAbs* FindSystemValueData(uint32_t id) override
    {
        TagValue* systemValue = SystemValue(id);
        return systemValue != nullptr ? systemValue->GetData() : nullptr;
    }

private:
    TagValue* SystemValue(uint32_t id) const
    {
        if (id > 0xFF) {
            return nullptr;
        }
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto known = m_systemValues.find(id);
        if (known != m_systemValues.end()) {
            return known->second;
        }
        TagValue* value = m_root.HasSystemValue(id) ? m_root.GetSystemValue(id) : nullptr;
        if (value != nullptr) {
            m_systemValues.emplace(id, value);
        }
        return value;
    }

    ProjectRoot& m_root;
    TagRegistry& m_registry;
    mutable std::mutex m_lock;
    mutable std::map<uint32_t, TagValue*> m_systemValues;
};
