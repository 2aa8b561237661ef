/*
 * Lets an operation depend on the concrete class of a tag value without casts, one overload per
 * value class. Forward declarations suffice because only references are passed, so an
 * implementation must include the headers of the classes it uses.
 */
#pragma once
// Dispatch on the class of a tag value (TagValue::Accept). Duration values take the signed
// 64-bit operation.

#include <cstdint>

class BitTagValue;
class StringTagValue;
template <class T>
class NumericValue;
template <class T>
class NumericValueBase;

// All overloads are pure, so adding one forces every concrete visitor to implement it.
class TagValueVisitor {
public:
    virtual ~TagValueVisitor() = default;
    virtual void Visit(StringTagValue& value) = 0;
    virtual void Visit(BitTagValue& value) = 0;
    // The bool case takes NumericValue, not NumericValueBase like the number types.
    virtual void Visit(NumericValue<bool>& value) = 0;
    virtual void Visit(NumericValueBase<double>& value) = 0;
    virtual void Visit(NumericValueBase<float>& value) = 0;
    virtual void Visit(NumericValueBase<std::int64_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::uint64_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::int32_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::uint32_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::int16_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::uint16_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::int8_t>& value) = 0;
    virtual void Visit(NumericValueBase<std::uint8_t>& value) = 0;
};
