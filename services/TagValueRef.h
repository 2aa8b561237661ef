#pragma once
// A project setting that names a tag: an on/off flag and the tag it reaches, looked up once when
// the setting is bound. The tag is kept by its id, and only when the tag model has a tag of that
// id; the services write it through the tag access they were built with.

#include "services/TagAccessAbs.h"

#include <cstdint>
#include <optional>

class TagValueRef {
public:
    // Stores the flag and the tag of the id (none when the tag model has no such tag).
    void Bind(const TagAccessAbs& tags, bool flag, uint32_t tagId)
    {
        m_flag = flag;
        m_tagId = tags.HasTag(tagId) ? std::optional<uint32_t>(tagId) : std::nullopt;
    }

    bool IsOn() const { return m_flag; }
    std::optional<uint32_t> GetTagId() const { return m_tagId; }

private:
    bool m_flag = false;
    std::optional<uint32_t> m_tagId;
};
