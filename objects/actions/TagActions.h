#pragma once
// The touch actions that change a tag directly: toggle a bit, alternate between two values, set a
// value, shift a single set bit, set or clear a bit. Each computes the new value from the tag's
// own and writes it to the tag and its PLC at once, as a typed value is (OperatorWrite): a value
// the PLC did not take leaves the tag as it was, logs nothing, is never written later and is said
// once per touch. The typed setters convert with saturation and keep the tag's limits. An action
// without a tag does nothing; each answers whether the tag holds its new value.
//
// A press action and the release action of the same touch share its writes (`touch`): the press
// begins the touch, and a release after a press the PLC did not take tries nothing and says nothing
// more. Without a shared touch an action is a touch of its own.

#include "objects/core/ObjectAction.h"
#include "objects/core/OperatorWrite.h"

#include <cstdint>
#include <memory>
#include <utility>

class TagValue;

// Where the press and release of one touch meet; `beginsTouch` for the press action.
struct TagActionTouch {
    std::shared_ptr<OperatorWrite> writes;
    bool beginsTouch = true;
};

class TagWriteAction : public ObjectAction {
protected:
    TagWriteAction(TagValue* tag, TagActionTouch touch) : m_tag(tag), m_touch(std::move(touch)) {}
    // `evenUnchanged`: a value the tag shows already is written too.
    bool Write(const OperatorWrite::Setter& set, bool evenUnchanged = false);

    TagValue* m_tag;

private:
    TagActionTouch m_touch;
};

class TagBitToggleAction final : public TagWriteAction {
public:
    TagBitToggleAction(TagValue* tag, uint16_t bit, TagActionTouch touch = {})
        : TagWriteAction(tag, std::move(touch)), m_bit(bit) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    uint16_t m_bit;
};

// Writes A when the tag's bit differs from A's, else B when it differs from B's.
class TagValueAlternateAction final : public TagWriteAction {
public:
    TagValueAlternateAction(TagValue* tag, uint16_t bit, uint64_t valueB, uint64_t valueA, TagActionTouch touch = {})
        : TagWriteAction(tag, std::move(touch)), m_bit(bit), m_valueB(valueB), m_valueA(valueA) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    uint16_t m_bit;
    uint64_t m_valueB;
    uint64_t m_valueA;
};

// A signed tag gets the low byte, half or word of the value as a signed number of its size.
class TagSetValueAction final : public TagWriteAction {
public:
    TagSetValueAction(TagValue* tag, int64_t value, TagActionTouch touch = {})
        : TagWriteAction(tag, std::move(touch)), m_value(value) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    int64_t m_value;
};

// Moves the lowest set bit of the tag one place left or right within `width` bits, wrapping
// around when asked; a signed tag of exactly `width` bits never uses its sign bit. A width of 0
// (or above 64) has no bit to move: such an action refuses to run.
class TagBitShiftAction final : public TagWriteAction {
public:
    TagBitShiftAction(TagValue* tag, uint16_t width, bool wrap, bool left, TagActionTouch touch = {});
    bool Execute(intptr_t, intptr_t) override;
    uint16_t GetWidth() const { return m_width; }

private:
    uint16_t m_width;
    bool m_wrap;
    bool m_left;
};

// `syncWrite` (the press-and-release bits) writes the bit even when the tag shows it already:
// the PLC may have changed it since it was last read.
class TagBitWriteAction final : public TagWriteAction {
public:
    TagBitWriteAction(TagValue* tag, bool syncWrite, bool set, uint16_t bit, TagActionTouch touch = {})
        : TagWriteAction(tag, std::move(touch)), m_syncWrite(syncWrite), m_set(set), m_bit(bit) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    bool m_syncWrite;
    bool m_set;
    uint16_t m_bit;
};
