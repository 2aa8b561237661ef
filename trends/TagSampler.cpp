#include "trends/TagSampler.h"

#include "tags/NumericValue.h"
#include "tags/TagValue.h"
#include "utility/Exceptions.h"
#include "utility/Logging.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <type_traits>
#include <vector>

TagSampler::TagSampler(const GraphBlock& block, bool viewer, std::uint32_t tagId, std::int32_t nameId)
    : BlockColumn(block, viewer), m_tagId(tagId), m_nameId(nameId)
{
}

namespace {

// The conversion of a double to an integer of the run-time, without its undefined cases: NaN
// gives 0, values beyond the range give its nearest end.
template <class I>
I ClampedCast(double value)
{
    // Floating elements need no clamping, so NaN and infinities are stored as they are and show up
    // again when read.
    if constexpr (std::is_floating_point_v<I>) {
        return static_cast<I>(value);
    } else {
        if (std::isnan(value)) {
            return 0;
        }
        // For 64-bit types the double nearest to max() is one above it: 2^63 for std::int64_t.
        // Comparing with >= therefore catches 2^63 itself, whose cast would be undefined; with >
        // it would slip through.
        if (value <= static_cast<double>(std::numeric_limits<I>::lowest())) {
            return std::numeric_limits<I>::lowest();
        }
        if (value >= static_cast<double>(std::numeric_limits<I>::max())) {
            return std::numeric_limits<I>::max();
        }
        return static_cast<I>(value);
    }
}

// Element and conversions of one value type code: Wide is the integer a double passes through
// on its way into an element (its low bits are kept), Read takes the tag's current value.
template <class Element, class Wide, class TagType>
struct SamplerType {
    using ElementType = Element;
    using TagValueType = TagType;
    // Clamping happens at the width of Wide, then the narrowing keeps the low bits. For an Int8
    // element 300.0 becomes 300 and is stored as 44 (300 - 256); for a UInt8 element -1.0 is
    // clamped to 0 first and stays 0.
    static Element FromDouble(double value) { return static_cast<Element>(ClampedCast<Wide>(value)); }
    static double ToDouble(Element element) { return static_cast<double>(element); }
};

// Shares its element type with S8Type; the bool as third argument is what tells TypedTagSampler
// the two apart.
struct BoolType : SamplerType<std::int8_t, std::int32_t, bool> {
    static double Read(const TagValue& tag) { return tag.AsBool() ? 1.0 : 0.0; }
};
struct S8Type : SamplerType<std::int8_t, std::int32_t, std::int8_t> {
    static double Read(const TagValue& tag) { return tag.AsInt8(); }
};
struct S16Type : SamplerType<std::int16_t, std::int32_t, std::int16_t> {
    static double Read(const TagValue& tag) { return tag.AsInt16(); }
};
struct S32Type : SamplerType<std::int32_t, std::int32_t, std::int32_t> {
    static double Read(const TagValue& tag) { return tag.AsInt32(); }
};
struct S64Type : SamplerType<std::int64_t, std::int64_t, std::int64_t> {
    // A double holds integers exactly up to 2^53; larger values are rounded here, before they
    // reach the 64-bit element.
    static double Read(const TagValue& tag) { return static_cast<double>(tag.AsInt64()); }
};
struct U8Type : SamplerType<std::uint8_t, std::uint32_t, std::uint8_t> {
    static double Read(const TagValue& tag) { return tag.AsUInt8(); }
};
struct U16Type : SamplerType<std::uint16_t, std::uint32_t, std::uint16_t> {
    static double Read(const TagValue& tag) { return tag.AsUInt16(); }
};
struct U32Type : SamplerType<std::uint32_t, std::uint32_t, std::uint32_t> {
    static double Read(const TagValue& tag) { return tag.AsUInt32(); }
};
struct U64Type : SamplerType<std::uint64_t, std::uint64_t, std::uint64_t> {
    static double Read(const TagValue& tag) { return static_cast<double>(tag.AsUInt64()); }
};
struct FloatType : SamplerType<float, float, float> {
    static double Read(const TagValue& tag) { return tag.AsFloat(); }
};
struct DoubleType : SamplerType<double, double, double> {
    static double Read(const TagValue& tag) { return tag.AsDouble(); }
};

// The sampler for one type description. The storage is either empty or sized to the capacity it
// was made with, and the accessors that touch it take m_lock themselves, so they must not call
// each other while holding it.
template <class Type>
class TypedTagSampler final : public TagSampler {
public:
    using Element = typename Type::ElementType;
    // Tested on the tag's type, not on Element, because Bool and Int8 tags are both stored as
    // std::int8_t.
    static constexpr bool IsBool = std::is_same_v<typename Type::TagValueType, bool>;
    // Bool tags have no limits: no numeric class is looked for.
    using Numeric = NumericValueBase<std::conditional_t<IsBool, std::int8_t, typename Type::TagValueType>>;

    TypedTagSampler(const GraphBlock& block, TagValue& tag, bool viewer, std::uint32_t tagId, std::int32_t nameId)
        : TagSampler(block, viewer, tagId, nameId), m_tag(tag)
    {
        // The cast gives null when the tag is not of the matching numeric class; the limit and
        // range methods then fall back to Bounds or to no linked tag.
        if constexpr (!IsBool) {
            m_numeric = dynamic_cast<Numeric*>(&tag);
        }
    }

    double GetValue(std::uint32_t age) const override
    {
        // The size check and the access need the same lock, because SetValue may allocate the
        // vector in between. An age beyond the storage gives 0.0, which also covers a sampler that
        // has no storage yet.
        const std::lock_guard<std::mutex> lock(m_lock);
        if (age >= m_storage.size()) {
            return 0.0;
        }
        return Type::ToDouble(m_storage[AgeToSlot(age)]);
    }

    TagValue* GetLowLimitTag() const override { return LinkedLimit(Numeric::SlotLowLimit); }
    TagValue* GetHighLimitTag() const override { return LinkedLimit(Numeric::SlotHighLimit); }

    void GetLimitRange(double& low, double& high) const override
    {
        // Without a numeric tag the range comes from Bounds: 0 to 1 for Bool, otherwise the
        // default of GraphColumn.
        if (m_numeric == nullptr) {
            return Bounds(low, high, Numeric::SlotLowLimit);
        }
        low = Type::ToDouble(static_cast<Element>(m_numeric->GetLowLimit()));
        high = Type::ToDouble(static_cast<Element>(m_numeric->GetHighLimit()));
    }

    void GetValueRange(double& minimum, double& maximum) const override
    {
        if (m_numeric == nullptr) {
            return Bounds(minimum, maximum, Numeric::SlotMinimum);
        }
        minimum = Type::ToDouble(static_cast<Element>(m_numeric->GetMinimum()));
        maximum = Type::ToDouble(static_cast<Element>(m_numeric->GetMaximum()));
    }

    void SetValue(std::uint32_t slot, double value) override
    {
        if (slot >= GetCapacity()) {
            return;
        }
        // Converted before locking, so the lock covers only the allocation and the store.
        const Element element = Type::FromDouble(value);
        const std::lock_guard<std::mutex> lock(m_lock);
        // First write of an on-demand sampler: the whole ring is allocated at once and the other
        // slots start at zero. Later writes rely on this size, so the capacity must not grow after
        // it.
        if (m_storage.empty()) {
            m_storage.resize(GetCapacity());
        }
        m_storage[slot] = element;
    }

    // The tag is read before SetValue takes the lock, so m_lock is not held during the call into
    // the tag.
    void Sample(std::uint32_t slot) override { SetValue(slot, Type::Read(m_tag)); }

    // Takes a ring slot directly, whereas GetValue takes an age and maps it with AgeToSlot.
    double GetAt(std::uint32_t slot) const override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return slot < m_storage.size() ? Type::ToDouble(m_storage[slot]) : 0.0;
    }

    TagValue* GetTagValue() const override { return &m_tag; }

    void AllocateStorage() override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        // Elements that are already stored survive a repeated call, since resize keeps them.
        m_storage.resize(GetCapacity());
    }

    bool HasStorage() const override
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        return !m_storage.empty();
    }

private:
    // Gives a tag only when the limit is linked to one; a constant limit yields null, and its
    // number is available through GetLimitRange.
    TagValue* LinkedLimit(typename Numeric::LimitSlot slot) const
    {
        if (m_numeric == nullptr) {
            return nullptr;
        }
        const auto& limit = m_numeric->GetLimits()[slot];
        return limit.isTag ? limit.linked : nullptr;
    }

    // Bool tags range from 0 to 1; a numeric tag of an unknown class has no ranges.
    void Bounds(double& low, double& high, typename Numeric::LimitSlot) const
    {
        if constexpr (IsBool) {
            low = 0.0;
            high = 1.0;
        } else {
            GraphColumn::GetLimitRange(low, high);
        }
    }

    // Held by reference, so the tag must outlive the sampler.
    TagValue& m_tag;
    // The same object as m_tag seen through its numeric class, not a second owner; null for Bool
    // tags.
    Numeric* m_numeric = nullptr;
    // Mutable because the const readers lock it too.
    mutable std::mutex m_lock;
    std::vector<Element> m_storage;
};

// With onDemand the sampler starts without storage and reads as 0.0 until SetValue or
// AllocateStorage makes it.
template <class Type>
std::unique_ptr<TagSampler> Make(const GraphBlock& block, TagValue& tag, bool viewer, bool onDemand,
                                 std::uint32_t tagId, std::int32_t nameId)
{
    auto sampler = std::make_unique<TypedTagSampler<Type>>(block, tag, viewer, tagId, nameId);
    if (!onDemand) {
        sampler->AllocateStorage();
    }
    return sampler;
}

} // namespace

std::unique_ptr<TagSampler> MakeTagSampler(const GraphBlock& block, TagValue& tag, bool viewer, bool onDemand,
                                           std::uint32_t tagId, std::int32_t nameId)
{
    switch (tag.GetTypeCode()) {
    case TagTypeBool: return Make<BoolType>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeInt8: return Make<S8Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeInt16: return Make<S16Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeInt32: return Make<S32Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeInt64: return Make<S64Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeUInt8: return Make<U8Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeUInt16: return Make<U16Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeUInt32: return Make<U32Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeUInt64: return Make<U64Type>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeFloat: return Make<FloatType>(block, tag, viewer, onDemand, tagId, nameId);
    case TagTypeDouble: return Make<DoubleType>(block, tag, viewer, onDemand, tagId, nameId);
    // Types without a description leave the switch and reach the throw below; a new type needs
    // both a description and a case here.
    default: break;
    }
    static const char* const text = "Unsupported graph block tag value type";
    // The log line depends on the logger's level; the exception is thrown either way.
    if (IsLogLineEnabled(lq::Logger::Log::Error, "GraphBlock")) {
        LogLine(lq::Logger::Log::Error, "GraphBlock") << text << "\n";
    }
    throw Exception(text);
}
