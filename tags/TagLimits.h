#pragma once
// The limits of one numeric tag as its definition gives them, kept until every definition has
// been read (a limit may name a tag defined later) and then applied to the value.

#include "tags/NumericValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class TagLimits {
public:
    // Flag bits of the definition's limits record.
    static constexpr std::uint8_t UseDefaults = 0x01;
    static constexpr std::uint8_t MaximumIsTag = 0x10;
    static constexpr std::uint8_t HighIsTag = 0x08;
    static constexpr std::uint8_t LowIsTag = 0x04;
    static constexpr std::uint8_t MinimumIsTag = 0x02;

    virtual ~TagLimits() = default;
    // The type's default limits as constants.
    virtual void ResetDefaults() = 0;
    // Resolves the four words into the value's limits; a tag id without a value gets a new
    // placeholder value of the same type (initial value 0) in the registry.
    virtual void Apply() = 0;
    // The raw words (64-bit words: their low half).
    virtual std::uint32_t GetMaximumWord() const { return 0xFFFFFFFF; }
    virtual std::uint32_t GetHighWord() const { return 0xFFFFFFFF; }
    virtual std::uint32_t GetLowWord() const { return 0xFFFFFFFF; }
    virtual std::uint32_t GetMinimumWord() const { return 0xFFFFFFFF; }

    std::uint8_t GetFlags() const { return m_flags; }

protected:
    explicit TagLimits(std::uint8_t flags) : m_flags(flags) {}

private:
    std::uint8_t m_flags;
};

// Words are 32 bits, or 64 bits for the 64-bit integers and double.
template <class T>
class TypedTagLimits : public TagLimits {
public:
    using Word = std::conditional_t<(sizeof(T) == 8), std::uint64_t, std::uint32_t>;

    TypedTagLimits(std::uint8_t flags, NumericValueBase<T>& value, Word maximum, Word high, Word low, Word minimum)
        : TagLimits(flags), m_value(value), m_words{maximum, high, low, minimum}
    {
    }

    void ResetDefaults() override;
    void Apply() override;
    std::uint32_t GetMaximumWord() const override { return static_cast<std::uint32_t>(m_words[0]); }
    std::uint32_t GetHighWord() const override { return static_cast<std::uint32_t>(m_words[1]); }
    std::uint32_t GetLowWord() const override { return static_cast<std::uint32_t>(m_words[2]); }
    std::uint32_t GetMinimumWord() const override { return static_cast<std::uint32_t>(m_words[3]); }

private:
    NumericValueBase<T>& m_value;
    Word m_words[4]; // maximum, high limit, low limit, minimum
};

// Applies every queued object in order (defaults or the four limits) and empties the queue.
void ApplyLimits(std::vector<std::unique_ptr<TagLimits>>& queue);

extern template class TypedTagLimits<std::int8_t>;
extern template class TypedTagLimits<std::uint8_t>;
extern template class TypedTagLimits<std::int16_t>;
extern template class TypedTagLimits<std::uint16_t>;
extern template class TypedTagLimits<std::int32_t>;
extern template class TypedTagLimits<std::uint32_t>;
extern template class TypedTagLimits<std::int64_t>;
extern template class TypedTagLimits<std::uint64_t>;
extern template class TypedTagLimits<float>;
extern template class TypedTagLimits<double>;
