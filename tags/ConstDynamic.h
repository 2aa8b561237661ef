#pragma once
// An operand that is either an owned constant (a stand-alone value) or a borrowed tag value of
// the registry, in one pointer-sized word: 0 empty; bit 0 clear and above 1 owned; bit 0 set
// borrowed (the word 1 is a borrowed nothing). Its user reads the value the same way in both
// cases. Move-only; an owned value is deleted when the word is reset, overwritten or destroyed.

#include "tags/TagValue.h"

#include <cstdint>
#include <memory>

class ConstDynamic {
public:
    ConstDynamic() = default;
    ConstDynamic(const ConstDynamic&) = delete;
    ConstDynamic& operator=(const ConstDynamic&) = delete;
    ConstDynamic(ConstDynamic&& other) noexcept;
    ConstDynamic& operator=(ConstDynamic&& other) noexcept;
    ~ConstDynamic() { Reset(); }

    static ConstDynamic BorrowedFrom(TagValue* value);
    static ConstDynamic MakeBorrowed(TagValue* value) { return BorrowedFrom(value); }
    static ConstDynamic Owned(std::unique_ptr<TagValue> value);

    // Deletes an owned value; the word becomes 0.
    void Reset();

    void SetConstantS8(std::int8_t value);
    void SetConstantS16(std::int16_t value);
    void SetConstantS32(std::int32_t value);
    void SetConstantS64(std::int64_t value);
    void SetConstantU8(std::uint8_t value);
    void SetConstantU16(std::uint16_t value);
    void SetConstantU32(std::uint32_t value);
    void SetConstantU64(std::uint64_t value);
    void SetConstantFloat(float value);
    void SetConstantDouble(double value);

    // An operand of a project record: a tag (looked up in the registry and borrowed, found or
    // not) or a 64-bit constant whose kind follows the reference value (double for a floating
    // reference, signed 64-bit for a signed one, else unsigned 64-bit).
    void SetFromOperand(const TagValue* reference, bool isTag, std::uint32_t low, std::uint32_t high);

    // Initialises this empty word from source (a move): an owned value stays owned, anything
    // else becomes borrowed (an empty source gives the word 1); source becomes 0.
    void Assign(ConstDynamic& source);
    // Deletes the owned value and takes the holder's object as owned; the holder is emptied.
    void MoveAssign(std::unique_ptr<TagValue>& holder);

    TagValue* Get() const { return reinterpret_cast<TagValue*>(m_word & ~static_cast<std::uintptr_t>(1)); }
    TagValue* operator->() const { return Get(); }
    bool HasValue() const { return Get() != nullptr; }
    bool IsOwned() const { return m_word > 1 && (m_word & 1u) == 0; }
    bool IsBorrowed() const { return (m_word & 1u) != 0; }
    std::uintptr_t GetRaw() const { return m_word; }

    // Binding checks of typed operands: the registry's value of the id when it fits, else an
    // Exception ("Invalid tag", "Invalid string tag ID", "Invalid time tag") after a log line on
    // the channel "ConstDynamic".
    static TagValue* BindNumericTag(std::uint32_t tagId);
    static TagValue* BindStringTag(std::uint32_t tagId);
    static TagValue* BindTimeTag(std::uint32_t tagId);

private:
    void SetOwned(std::unique_ptr<TagValue> value);

    std::uintptr_t m_word = 0;
};

static_assert(sizeof(ConstDynamic) == sizeof(void*), "ConstDynamic is one pointer-sized word");
