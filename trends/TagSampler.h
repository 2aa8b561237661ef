#pragma once
// The columns of tag values of a graph block. Each sampler stores its tag's samples in the
// tag's own width and signedness, one element per ring slot; values leave and enter as doubles.
// The live sampler is filled by the block's thread, the viewer sampler when an archive is
// loaded for viewing. Storage is made at once or, on demand, at the first write.

#include "trends/BlockColumn.h"

#include <cstdint>
#include <memory>

class TagValue;

class TagSampler : public BlockColumn {
public:
    TagSampler(const GraphBlock& block, bool viewer, std::uint32_t tagId, std::int32_t nameId);

    bool IsValueColumn() const override { return true; }
    std::int32_t GetNameId() const override { return m_nameId; }

    // Stores the value (converted to the element type) in the slot, making the storage first
    // when there is none. A slot at or beyond the capacity is ignored.
    virtual void SetValue(std::uint32_t slot, double value) = 0;
    // Reads the tag's current value into the slot.
    virtual void Sample(std::uint32_t slot) = 0;
    // The element of a slot; 0.0 beyond the storage.
    virtual double GetAt(std::uint32_t slot) const = 0;
    virtual TagValue* GetTagValue() const { return nullptr; }
    virtual void AllocateStorage() = 0;
    virtual bool HasStorage() const = 0;

    std::uint32_t GetTagId() const { return m_tagId; }

private:
    std::uint32_t m_tagId;
    std::int32_t m_nameId;
};

// The sampler of the tag's value type; throws Exception "Unsupported graph block tag value
// type" (after a log line on "GraphBlock") for bit, string and duration tags.
std::unique_ptr<TagSampler> MakeTagSampler(const GraphBlock& block, TagValue& tag, bool viewer, bool onDemand,
                                           std::uint32_t tagId, std::int32_t nameId);
