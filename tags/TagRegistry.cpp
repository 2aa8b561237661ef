/*
 * Keeps tag values in ranges of consecutive ids and finds them by id or by data object. A range
 * has to be added before values are stored in it, because storing under an uncovered id throws.
 * Storing and reading by id share one range search. Adopted values are only kept alive here, and
 * neither look-up reaches them.
 */
#include "tags/TagRegistry.h"

#include <cstddef>

CannotFindBucket::CannotFindBucket(std::uint32_t tagId)
    : std::runtime_error("Cannot find bucket for tagID=" + std::to_string(tagId))
{
}

CannotSetValueToBucket::CannotSetValueToBucket(std::uint32_t tagId)
    : std::runtime_error("Cannot set value to bucket for tagID=" + std::to_string(tagId))
{
}

namespace {
std::unique_ptr<TagRegistry>& InstanceSlot()
{
    static std::unique_ptr<TagRegistry> instance;
    return instance;
}
} // namespace

TagRegistry& TagRegistry::Instance()
{
    auto& slot = InstanceSlot();
    if (!slot) {
        slot = std::make_unique<TagRegistry>();
    }
    return *slot;
}

// A reference taken from Instance earlier dangles after this call.
void TagRegistry::DestroyInstance() { InstanceSlot().reset(); }

TagRegistry::~TagRegistry()
{
    // Adopted objects first, in the order they were adopted; then the buckets, each in id order.
    for (auto& adopted : m_adopted) {
        // Resetting one by one fixes the order, which the vector's own clear does not promise.
        adopted.reset();
    }
    m_adopted.clear();
    Clear();
}

void TagRegistry::AppendBucket(std::uint32_t firstId, std::uint32_t count)
{
    InsertBucket(m_buckets.size(), firstId, count);
}

void TagRegistry::InsertBucket(std::size_t position, std::uint32_t firstId, std::uint32_t count)
{
    Bucket bucket;
    bucket.firstId = firstId;
    bucket.entries.resize(count);
    // Clamped because inserting past the end is undefined: with two buckets, position 7 becomes 2
    // and appends.
    const std::size_t at = position < m_buckets.size() ? position : m_buckets.size();
    m_buckets.insert(m_buckets.begin() + static_cast<std::ptrdiff_t>(at), std::move(bucket));
}

const TagRegistry::Bucket* TagRegistry::FindBucket(std::uint32_t tagId) const
{
    // The first covering bucket wins, so where ranges overlap, one inserted in front hides the
    // later one.
    for (const Bucket& bucket : m_buckets) {
        if (bucket.Covers(tagId)) {
            return &bucket;
        }
    }
    return nullptr;
}

void TagRegistry::SetValue(std::uint32_t tagId, ValueWord& value)
{
    // The cast is valid because this method is not const, so the buckets it reaches are
    // modifiable.
    Bucket* bucket = const_cast<Bucket*>(FindBucket(tagId));
    if (bucket == nullptr) {
        throw CannotFindBucket(tagId);
    }
    ValueWord taken = std::move(value);
    const std::size_t index = tagId - bucket->firstId;
    if (index >= bucket->entries.size()) {
        throw CannotSetValueToBucket(tagId); // taken deletes the owned value
    }
    bucket->entries[index] = std::move(taken);
}

void TagRegistry::Clear()
{
    for (Bucket& bucket : m_buckets) {
        for (ValueWord& entry : bucket.entries) {
            entry.Reset();
        }
    }
    m_buckets.clear();
}

void TagRegistry::Adopt(std::unique_ptr<TagValue> value)
{
    if (value) {
        m_adopted.push_back(std::move(value));
    }
}

TagValue* TagRegistry::FindByData(const DataModel::DataAbs* data) const
{
    if (data == nullptr) {
        return nullptr;
    }
    for (const Bucket& bucket : m_buckets) {
        for (const ValueWord& entry : bucket.entries) {
            TagValue* value = entry.Get();
            if (value != nullptr && value->GetData() == data) {
                return value;
            }
        }
    }
    return nullptr;
}

TagValue* TagRegistry::Find(std::uint32_t tagId) const
{
    const Bucket* bucket = FindBucket(tagId);
    // Covers has already bounded the index: id 0x1000005 in a bucket starting at 0x1000000 reads
    // entry 5.
    return bucket ? bucket->entries[tagId - bucket->firstId].Get() : nullptr;
}
