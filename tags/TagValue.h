#pragma once
// The interface of every process value of the runtime (a tag). The current value lives in the
// value's data object (GetData); every getter and setter goes there under the data object's
// lock, so values written by the communication library are seen at once.
//
// Setters never throw. Arguments saturate to the value's type; a setter answers false only when
// the limit check refuses the value, true also when nothing changed.

#include "platform/lq/DataModelData.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class TagValueVisitor;

// Value type codes that GetTypeCode answers.
enum TagTypeCode : int {
    TagTypeNone = 0,
    TagTypeBit = 1,
    TagTypeBool = 2,
    TagTypeInt8 = 3,
    TagTypeInt16 = 4,
    TagTypeInt32 = 5,
    TagTypeInt64 = 6,
    TagTypeUInt8 = 7,
    TagTypeUInt16 = 8,
    TagTypeUInt32 = 9,
    TagTypeUInt64 = 10,
    TagTypeFloat = 11,
    TagTypeDouble = 12,
    TagTypeString = 13,
};

class TagValue {
public:
    // Flag bits.
    static constexpr std::uint8_t FlagLocalCopy = 0x01;  // not a project tag: never logged
    static constexpr std::uint8_t FlagStandAlone = 0x02; // with bit 0 on stand-alone and local string values
    static constexpr std::uint8_t FlagLimitCheck = 0x04; // typed setters refuse values outside minimum..maximum
    static constexpr std::uint8_t FlagArrayElement = 0x08;
    static constexpr std::uint8_t FlagLogChanges = 0x10;
    static constexpr std::uint8_t FlagDefinition5 = 0x20;
    static constexpr std::uint8_t DefaultFlags = FlagLogChanges;

    static constexpr std::uint32_t NoNameNode = 0xFFFFFFFF;
    static constexpr std::uint16_t NoIndex = 0xFFFF;
    static constexpr std::uint8_t InternalCommIndex = 255;

    TagValue() = default;
    TagValue(const TagValue&) = delete;
    TagValue& operator=(const TagValue&) = delete;
    virtual ~TagValue() = default;

    // A new value of the same class holding the current value; a local copy (flag bit 0) with
    // the limit check off, registered nowhere, never logged.
    virtual std::unique_ptr<TagValue> Clone() const = 0;
    // Sets or clears the limit check; answers the previous state.
    virtual bool SetLimitCheck(bool on);
    virtual std::uint32_t GetSize() const { return 0; }
    virtual bool IsBool() const { return false; }
    virtual bool IsFloatingPoint() const { return false; }
    virtual bool IsNumeric() const { return false; }
    virtual bool IsSigned() const { return false; }
    virtual bool IsString() const { return false; }
    virtual bool IsSystemValue() const { return false; }
    virtual bool IsDuration() const { return false; }
    // Calls the target's setter for this value's type with the current value.
    virtual bool AssignTo(TagValue& target) const = 0;
    virtual int GetTypeCode() const { return TagTypeNone; }

    virtual bool SetFromString(const std::string& text);
    virtual bool SetFromDouble(double value);
    virtual bool SetFromFloat(float value);
    virtual bool SetFromUInt64(std::uint64_t value);
    virtual bool SetFromUInt32(std::uint32_t value);
    virtual bool SetFromUInt16(std::uint16_t value);
    virtual bool SetFromUInt8(std::uint8_t value);
    virtual bool SetFromInt64(std::int64_t value);
    virtual bool SetFromInt32(std::int32_t value);
    virtual bool SetFromInt16(std::int16_t value);
    virtual bool SetFromInt8(std::int8_t value);
    virtual bool SetFromBool(bool value);

    virtual bool AsBool() const { return false; }
    virtual std::int8_t AsInt8() const { return 0; }
    virtual std::int16_t AsInt16() const { return 0; }
    virtual std::int32_t AsInt32() const { return 0; }
    virtual std::int64_t AsInt64() const { return 0; }
    virtual std::uint8_t AsUInt8() const { return 0; }
    virtual std::uint16_t AsUInt16() const { return 0; }
    virtual std::uint32_t AsUInt32() const { return 0; }
    virtual std::uint64_t AsUInt64() const { return 0; }
    virtual float AsFloat() const { return 0.0f; }
    virtual double AsDouble() const { return 0.0; }

    virtual std::string ToString() const = 0;
    virtual void ResetToInitialValue() {}
    // Only system values re-read their source here.
    virtual void Refresh() {}
    virtual void ReservedOperation2() {}
    virtual void IncrementBy(std::uint32_t step, bool stopAtLimit);
    virtual void DecrementBy(std::uint32_t step, bool stopAtLimit);
    virtual DataModel::DataAbs* GetData() = 0;
    virtual const DataModel::DataAbs* GetData() const = 0;
    virtual void Accept(TagValueVisitor& visitor) = 0;
    virtual void WriteTo(std::ostream& out) const = 0;

    // Where a caller holds no value at all, the type is taken as signed 8-bit.
    static int GetValueTypeOrDefault(const TagValue* value) { return value ? value->GetTypeCode() : TagTypeInt8; }

    // Attributes from the definition record: index, name node and the three low bits of the
    // attribute byte (array element, log changes, a further flag) as flag bits 3, 4 and 5.
    void SetAttributes(std::uint16_t index, std::uint32_t nameNode, std::uint8_t attributeBits);
    void SetCommIndex(std::uint8_t commIndex) { m_commIndex = commIndex; }
    void SetFlag4(bool on) { SetFlag(FlagLogChanges, on); }
    void SetFlag(std::uint8_t mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }

    std::uint8_t GetFlags() const { return m_flags; }
    bool HasFlag(std::uint8_t mask) const { return (m_flags & mask) != 0; }
    bool IsLimitCheckOn() const { return HasFlag(FlagLimitCheck); }
    bool IsLocalCopy() const { return HasFlag(FlagLocalCopy); }
    // The value's own part of the rule whether a change goes to the user action log: changes
    // logged (bit 4), not a local copy (bit 0), not a system value.
    bool IsChangeLoggable() const { return HasFlag(FlagLogChanges) && !IsLocalCopy() && !IsSystemValue(); }

    // A sensitive value (edited through a password field) never shows its texts in the user
    // action log; the log gets a fixed mask instead.
    void SetSensitive(bool sensitive) { m_sensitive = sensitive; }
    bool IsSensitive() const { return m_sensitive; }

    std::uint16_t GetIndex() const { return m_index; }
    std::uint32_t GetNameNode() const { return m_nameNode; }
    std::uint8_t GetCommIndex() const { return m_commIndex; }

    // Number of current users of the tag's PLC value (counted by the tag subscriber).
    std::uint32_t GetUseCount() const { return m_useCount; }
    void SetUseCount(std::uint32_t count) { m_useCount = count; }

private:
    std::uint32_t m_useCount = 0;
    std::uint32_t m_nameNode = NoNameNode;
    std::uint16_t m_index = NoIndex;
    std::uint8_t m_commIndex = InternalCommIndex;
    std::uint8_t m_flags = DefaultFlags;
    bool m_sensitive = false;
};
