/*
 * Keeps tags and system values in two separate maps from id to an owned data object. The Add
 * methods fill the maps and return a reference to the stored object, the Find methods hand out
 * that same object as a raw pointer, and the number and bool access reads and writes through it.
 * The maps have no lock, so adding an id while another thread looks one up would be a race.
 */
#pragma once
// Tags and system values for the services tests: plain data objects by id. Set up the ids before
// the code under test runs; the values themselves may then change on any thread.

#include "services/DataNumber.h"
#include "services/TagAccessAbs.h"

#include <map>
#include <memory>
#include <string>

namespace TestSupport {

class FakeTagAccess : public TagAccessAbs {
public:
    // A bool tag, or a tag of any data type.
    DataModel::DataAbs& AddTag(uint32_t id, std::string name = {}) {
        return AddTagData(id, std::make_unique<DataModel::Data<bool>>(false), std::move(name));
    }
    DataModel::DataAbs& AddTagData(uint32_t id, std::unique_ptr<DataModel::DataAbs> data, std::string name = {}) {
        // Adding an id a second time replaces its entry and destroys the old data object, so a
        // reference or pointer handed out earlier must not be used any more.
        auto& entry = m_tags[id];
        entry.data = std::move(data);
        entry.name = std::move(name);
        return *entry.data;
    }
    // An unsigned 32-bit system value unless another data object is given.
    DataModel::DataAbs& AddSystemValue(uint32_t id, std::unique_ptr<DataModel::DataAbs> data = nullptr) {
        auto& slot = m_systemValues[id];
        // The slot owns the object in both cases; the default starts at 0.
        slot = data ? std::move(data) : std::make_unique<DataModel::Data<uint32_t>>(0);
        return *slot;
    }

    bool HasTag(uint32_t tagId) const override { return m_tags.count(tagId) != 0; }
    bool SetTagBool(uint32_t tagId, bool value) override {
        DataModel::DataAbs* data = FindTagData(tagId);
        return data != nullptr && StoreDataNumber(*data, value ? 1 : 0);
    }
    bool GetTagBool(uint32_t tagId) const override {
        const auto it = m_tags.find(tagId);
        // An unknown id and data that gives no number both read as false.
        return it != m_tags.end() && ReadDataNumber(*it->second.data).value_or(0) != 0;
    }
    DataModel::DataAbs* FindTagData(uint32_t tagId) override {
        const auto it = m_tags.find(tagId);
        return it == m_tags.end() ? nullptr : it->second.data.get();
    }
    std::string GetTagName(uint32_t tagId) const override {
        const auto it = m_tags.find(tagId);
        return it == m_tags.end() ? std::string() : it->second.name;
    }
    bool HasSystemValue(uint32_t id) const override { return m_systemValues.count(id) != 0; }
    bool SetSystemValue(uint32_t id, uint32_t value) override {
        DataModel::DataAbs* data = FindSystemValueData(id);
        return data != nullptr && StoreDataNumber(*data, value);
    }
    std::optional<uint32_t> GetSystemValue(uint32_t id) const override {
        const auto it = m_systemValues.find(id);
        if (it == m_systemValues.end()) {
            return std::nullopt;
        }
        const std::optional<uint64_t> number = ReadDataNumber(*it->second);
        // Only the low 32 bits are kept: a stored 0x100000001 would come back as 1. Data that
        // gives no number looks the same to the caller as an unknown id.
        return number ? std::optional<uint32_t>(static_cast<uint32_t>(*number)) : std::nullopt;
    }
    DataModel::DataAbs* FindSystemValueData(uint32_t id) override {
        const auto it = m_systemValues.find(id);
        return it == m_systemValues.end() ? nullptr : it->second.get();
    }

private:
    struct Tag {
        std::unique_ptr<DataModel::DataAbs> data;
        std::string name;
    };
    std::map<uint32_t, Tag> m_tags;
    std::map<uint32_t, std::unique_ptr<DataModel::DataAbs>> m_systemValues;
};

} // namespace TestSupport
