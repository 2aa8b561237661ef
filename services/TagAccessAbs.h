#pragma once
// What the system services read and write of the tag model: tags by id and the system values by
// id. The tag model implements it over the tag registry and the project root's system values
// (project/ProjectTagAccess.h); TagAccessNull has no tags at all. The services below the tag
// layer reach tags only through it.

#include "platform/lq/DataModelData.h"

#include <cstdint>
#include <optional>
#include <string>

class TagAccessAbs {
public:
    virtual ~TagAccessAbs() = default;

    virtual bool HasTag(uint32_t tagId) const = 0;
    // Sets the tag as a bool (a bit tag only its bit); false when there is no such tag or the
    // tag refuses the value.
    virtual bool SetTagBool(uint32_t tagId, bool value) = 0;
    // False also when there is no such tag.
    virtual bool GetTagBool(uint32_t tagId) const = 0;
    // The tag's data object, read and written through the data model's visitor; null when
    // there is no such tag.
    virtual DataModel::DataAbs* FindTagData(uint32_t tagId) = 0;
    // The tag's name for messages; empty when it has none.
    virtual std::string GetTagName(uint32_t tagId) const = 0;

    // System values (the tag model's numbered runtime values).
    virtual bool HasSystemValue(uint32_t id) const = 0;
    // False when there is no such value or it refuses the number.
    virtual bool SetSystemValue(uint32_t id, uint32_t value) = 0;
    virtual std::optional<uint32_t> GetSystemValue(uint32_t id) const = 0;
    // The value's data object, for observers of its changes; null when there is none.
    virtual DataModel::DataAbs* FindSystemValueData(uint32_t id) = 0;
};

class TagAccessNull final : public TagAccessAbs {
public:
    bool HasTag(uint32_t) const override { return false; }
    bool SetTagBool(uint32_t, bool) override { return false; }
    bool GetTagBool(uint32_t) const override { return false; }
    DataModel::DataAbs* FindTagData(uint32_t) override { return nullptr; }
    std::string GetTagName(uint32_t) const override { return {}; }
    bool HasSystemValue(uint32_t) const override { return false; }
    bool SetSystemValue(uint32_t, uint32_t) override { return false; }
    std::optional<uint32_t> GetSystemValue(uint32_t) const override { return std::nullopt; }
    DataModel::DataAbs* FindSystemValueData(uint32_t) override { return nullptr; }
};
