/*
 * Keeps one tag value pointer in a single word whose low bit tells ownership: set for a borrowed
 * value, clear for one that is deleted here. Operands become either a borrowed registry tag or an
 * owned constant, and the setters drop the old content through Reset before storing the new word.
 * The Bind functions stand apart: they look up a tag, check its type and throw when it does not
 * fit.
 */
#include "tags/ConstDynamic.h"

#include "utility/Logging.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "utility/Exceptions.h"

#include <bit>
#include <utility>

ConstDynamic::ConstDynamic(ConstDynamic&& other) noexcept : m_word(std::exchange(other.m_word, 0)) {}

ConstDynamic& ConstDynamic::operator=(ConstDynamic&& other) noexcept
{
    // Without this check a self-move would delete the value and leave the word empty.
    if (this != &other) {
        Reset();
        m_word = std::exchange(other.m_word, 0);
    }
    return *this;
}

ConstDynamic ConstDynamic::BorrowedFrom(TagValue* value)
{
    ConstDynamic word;
    // The low bit is free because tag values lie at even addresses; a null value gives the word 1.
    word.m_word = reinterpret_cast<std::uintptr_t>(value) | 1u;
    return word;
}

ConstDynamic ConstDynamic::Owned(std::unique_ptr<TagValue> value)
{
    ConstDynamic word;
    word.SetOwned(std::move(value));
    return word;
}

void ConstDynamic::Reset()
{
    if (IsOwned()) {
        delete Get();
    }
    m_word = 0;
}

void ConstDynamic::SetOwned(std::unique_ptr<TagValue> value)
{
    Reset();
    // Stored with the low bit clear, so Reset deletes it later; a null pointer gives 0, the empty
    // word.
    m_word = reinterpret_cast<std::uintptr_t>(value.release());
}

// The constant is built before SetOwned drops the old value, so a failed allocation leaves the old
// one in place.
void ConstDynamic::SetConstantS8(std::int8_t value) { SetOwned(MakeNumericValueS8(value)); }
void ConstDynamic::SetConstantS16(std::int16_t value) { SetOwned(MakeNumericValueS16(value)); }
void ConstDynamic::SetConstantS32(std::int32_t value) { SetOwned(MakeNumericValueS32(value)); }
void ConstDynamic::SetConstantS64(std::int64_t value) { SetOwned(MakeNumericValueS64(value)); }
void ConstDynamic::SetConstantU8(std::uint8_t value) { SetOwned(MakeNumericValueU8(value)); }
void ConstDynamic::SetConstantU16(std::uint16_t value) { SetOwned(MakeNumericValueU16(value)); }
void ConstDynamic::SetConstantU32(std::uint32_t value) { SetOwned(MakeNumericValueU32(value)); }
void ConstDynamic::SetConstantU64(std::uint64_t value) { SetOwned(MakeNumericValueU64(value)); }
void ConstDynamic::SetConstantFloat(float value) { SetOwned(MakeNumericValueFloat(value)); }
void ConstDynamic::SetConstantDouble(double value) { SetOwned(MakeNumericValueDouble(value)); }

void ConstDynamic::SetFromOperand(const TagValue* reference, bool isTag, std::uint32_t low, std::uint32_t high)
{
    if (isTag) {
        TagValue* found = TagRegistry::Instance().Find(low);
        Reset();
        // An unknown id still counts as borrowed, with a null pointer.
        m_word = reinterpret_cast<std::uintptr_t>(found) | 1u;
        return;
    }
    // The reference's type decides how the 64 bits are read: high 0x3FF00000 with low 0 is 1.0 for
    // a floating-point reference; all bits set is -1 for a signed one and 18446744073709551615
    // otherwise.
    const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
    if (reference != nullptr && reference->IsFloatingPoint()) {
        SetConstantDouble(std::bit_cast<double>(bits));
    } else if (reference != nullptr && reference->IsSigned()) {
        SetConstantS64(static_cast<std::int64_t>(bits));
    } else {
        SetConstantU64(bits);
    }
}

void ConstDynamic::Assign(ConstDynamic& source)
{
    Reset();
    if (source.IsOwned()) {
        m_word = std::exchange(source.m_word, 0);
        return;
    }
    // A borrowed pointer moves over with its mark; the source ends empty in both cases.
    m_word = reinterpret_cast<std::uintptr_t>(source.Get()) | 1u;
    source.m_word = 0;
}

void ConstDynamic::MoveAssign(std::unique_ptr<TagValue>& holder) { SetOwned(std::move(holder)); }

namespace {

// Never returns: the pointer type only lets the Bind functions write it as their return value.
TagValue* Refuse(const char* text)
{
    if (IsLogLineEnabled(lq::Logger::Log::Error, "ConstDynamic")) {
        LogLine(lq::Logger::Log::Error, "ConstDynamic") << text << "\n";
    }
    throw Exception(text);
}

} // namespace

TagValue* ConstDynamic::BindNumericTag(std::uint32_t tagId)
{
    TagValue* value = TagRegistry::Instance().Find(tagId);
    if (value == nullptr || !value->IsNumeric()) {
        return Refuse("Invalid tag");
    }
    return value;
}

TagValue* ConstDynamic::BindStringTag(std::uint32_t tagId)
{
    TagValue* value = TagRegistry::Instance().Find(tagId);
    if (value == nullptr || value->GetTypeCode() != TagTypeString) {
        return Refuse("Invalid string tag ID");
    }
    return value;
}

TagValue* ConstDynamic::BindTimeTag(std::uint32_t tagId)
{
    TagValue* value = TagRegistry::Instance().Find(tagId);
    if (value == nullptr || !value->IsNumeric()) {
        return Refuse("Invalid time tag");
    }
    return value;
}
