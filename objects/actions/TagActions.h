#pragma once
// The touch actions that change a tag directly: toggle a bit, alternate between two values, set a
// value, shift a single set bit, set or clear a bit (optionally written to the PLC at once).
// Writes go through the tag's typed setters, which convert with saturation, keep the tag's limits
// and notify its observers. An action without a tag does nothing.

#include "objects/core/ObjectAction.h"

#include <cstdint>

class TagValue;

class TagBitToggleAction final : public ObjectAction {
public:
    TagBitToggleAction(TagValue* tag, uint16_t bit) : m_tag(tag), m_bit(bit) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    TagValue* m_tag;
    uint16_t m_bit;
};

// Writes A when the tag's bit differs from A's, else B when it differs from B's.
class TagValueAlternateAction final : public ObjectAction {
public:
    TagValueAlternateAction(TagValue* tag, uint16_t bit, uint64_t valueB, uint64_t valueA)
        : m_tag(tag), m_bit(bit), m_valueB(valueB), m_valueA(valueA) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    TagValue* m_tag;
    uint16_t m_bit;
    uint64_t m_valueB;
    uint64_t m_valueA;
};

// A signed tag gets the low byte, half or word of the value as a signed number of its size.
class TagSetValueAction final : public ObjectAction {
public:
    TagSetValueAction(TagValue* tag, int64_t value) : m_tag(tag), m_value(value) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    TagValue* m_tag;
    int64_t m_value;
};

// Moves the lowest set bit of the tag one place left or right within `width` bits, wrapping
// around when asked; a signed tag of exactly `width` bits never uses its sign bit. A width of 0
// (or above 64) has no bit to move: such an action refuses to run.
class TagBitShiftAction final : public ObjectAction {
public:
    TagBitShiftAction(TagValue* tag, uint16_t width, bool wrap, bool left);
    bool Execute(intptr_t, intptr_t) override;
    uint16_t GetWidth() const { return m_width; }

private:
    TagValue* m_tag;
    uint16_t m_width;
    bool m_wrap;
    bool m_left;
};

class TagBitWriteAction final : public ObjectAction {
public:
    TagBitWriteAction(TagValue* tag, bool syncWrite, bool set, uint16_t bit)
        : m_tag(tag), m_syncWrite(syncWrite), m_set(set), m_bit(bit) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    TagValue* m_tag;
    bool m_syncWrite;
    bool m_set;
    uint16_t m_bit;
};
