#pragma once
// The reader of button records (type 2000): a clickable object with its item pages, whose press
// and release actions run the record's special function. Screens of the project read the full
// form; keyboard and dialog screens (the deserializer's compact-button setting) read the compact
// form, whose byte 13 keeps a touched key inside its parent and whose keys fire on press as well.

#include "objects/SerializedItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ClickableObjectBase;
class ObjectAction;

// The record's fixed 16 bytes.
struct ButtonRecordFields {
    static constexpr std::size_t kSize = 16;
    static constexpr std::uint16_t kHelpFunction = 0xFFFE;

    std::uint16_t functionId = 0;
    bool firstUnnamed = false;
    bool secondUnnamed = false;
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint8_t pageCount = 0;
    std::uint8_t compactFlags = 0;

    static ButtonRecordFields FromBytes(const std::array<std::uint8_t, kSize>& bytes);
};

class SerializedButton : public SerializedItem {
public:
    // The frame style every help button is drawn with.
    static constexpr std::uint8_t kHelpFrameStyle = 5;
    // Compact form, byte 13: keep the key inside its parent's visible area.
    static constexpr std::uint8_t kKeepInViewBit = 0x02;
    static constexpr std::uint16_t kDialogListBox = 1172;

    using SerializedItem::SerializedItem;
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;

private:
    bool IsCompact() const;
    void AttachActions(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    void AttachCompactActions(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    // A special-function action for the id with the record's arguments, swapped when asked.
    std::unique_ptr<ObjectAction> FunctionAction(ClickableObjectBase& button, std::uint16_t id,
                                                 const ButtonRecordFields& record, bool swapped) const;
    // The date-time buttons: an entry value for the clock field and its keyboard.
    bool AttachDateTimeEntry(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    std::string ArgumentText(std::uint32_t value, bool unnamed) const;
};

// The internal tag whose state a button of a switching function shows, and the bit of it for a
// station's state (0 for the whole value).
struct ButtonStatusTag {
    std::uint32_t tagId = 0;
    std::uint32_t bitMask = 0;
};

// None for functions without an internal state tag (and for a station beyond the table).
std::optional<ButtonStatusTag> StatusTagOfButton(std::uint16_t functionId, std::uint32_t first, std::uint32_t second);
