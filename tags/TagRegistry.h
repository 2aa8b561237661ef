#pragma once
// The process-wide table of tag values by id, in buckets of consecutive ids (the project's tags
// from 0, the runtime's internal tags from 0x1000000). No lock: it is filled on the start-up
// thread before other threads use it and only read afterwards.

#include "tags/OwnedOrBorrowed.h"
#include "tags/TagValue.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class CannotFindBucket : public std::runtime_error {
public:
    explicit CannotFindBucket(std::uint32_t tagId);
};

class CannotSetValueToBucket : public std::runtime_error {
public:
    explicit CannotSetValueToBucket(std::uint32_t tagId);
};

class TagRegistry {
public:
    using ValueWord = OwnedOrBorrowed<TagValue>;

    TagRegistry() = default;
    TagRegistry(const TagRegistry&) = delete;
    TagRegistry& operator=(const TagRegistry&) = delete;
    virtual ~TagRegistry();

    // Appends a bucket of count empty entries starting at firstId.
    virtual void AppendBucket(std::uint32_t firstId, std::uint32_t count);
    // Inserts such a bucket before the bucket at position (0: at the front); a position at or
    // past the number of buckets appends.
    virtual void InsertBucket(std::size_t position, std::uint32_t firstId, std::uint32_t count);
    // Takes the word over and stores it at the id, deleting an owned value stored there before.
    // CannotFindBucket (the word stays with the caller) when no bucket covers the id.
    virtual void SetValue(std::uint32_t tagId, ValueWord& value);
    void SetValue(std::uint32_t tagId, ValueWord&& value) { SetValue(tagId, value); }
    // Deletes every bucket with its owned values.
    virtual void Clear();
    // Keeps a value made outside the buckets (a system value the project does not define)
    // until the registry is destroyed.
    virtual void Adopt(std::unique_ptr<TagValue> value);
    // The value whose data object is the given one, or null.
    virtual TagValue* FindByData(const DataModel::DataAbs* data) const;
    // The value of the id, or null.
    virtual TagValue* Find(std::uint32_t tagId) const;
    virtual std::size_t GetBucketCount() const { return m_buckets.size(); }

    // The registry, created on first use.
    static TagRegistry& Instance();
    // Destroys the registry with every owned value; the next Instance makes a new, empty one.
    static void DestroyInstance();

private:
    struct Bucket {
        std::uint32_t firstId = 0;
        std::vector<ValueWord> entries;

        bool Covers(std::uint32_t id) const { return firstId <= id && id - firstId < entries.size(); }
    };

    const Bucket* FindBucket(std::uint32_t tagId) const;

    std::vector<Bucket> m_buckets; // two in practice: a look-up walks them in order
    std::vector<std::unique_ptr<TagValue>> m_adopted;
};
