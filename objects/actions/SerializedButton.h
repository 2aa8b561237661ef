#pragma once
// The reader of button records (type 2000): a picture with its item pages, whose press and
// release actions run the record's special function. Screens of the project read the full form;
// keyboard and dialog screens read the compact form (SerializedButtonCompact, also chosen by the
// deserializer's compact-button setting). Keys of the keyboard block take their captions from
// the system key texts.

#include "objects/reading/SerializedItem.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ClickableObjectBase;
class DialogListFactoryAbs;
class DisplayableValue;
class ObjectAction;
class TagValue;
class PictureObject;
class ScreenObjectCommon;
class SysKeyText;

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

    // Keys of the keyboard block (0x400-0x4FF) show the system key text of their id and first
    // argument; the string keys 1192 and 1194 show the name text of their argument instead.
    void UpdateKeyText(ScreenObjectCommon& button, std::uint16_t functionId, std::uint32_t first,
                       const std::string& firstText) const;

protected:
    // Reads the fixed 16 bytes; false when the file ends inside them.
    bool ReadFields(ProjectStream& stream, ButtonRecordFields& record);
    // The button with its item pages and key text, not yet placed; `holder` is taken over.
    PictureObject* MakeButton(ProjectStream& stream, const ButtonRecordFields& record, DisplayableValue* holder);
    // Places the button; null (and the button deleted) when nothing can own it.
    ScreenObjectInterface* Finish(PictureObject* button);
    // A special-function action for the id with the record's arguments, swapped when asked.
    std::unique_ptr<ObjectAction> FunctionAction(ClickableObjectBase& button, std::uint16_t id,
                                                 const ButtonRecordFields& record, bool swapped) const;
    std::string ArgumentText(std::uint32_t value, bool unnamed) const;
    // The services of the environment, with its project root and clock where they are left empty.
    ActionServices Services() const;
    // The keyboard and dialog form, after the fixed part.
    ScreenObjectInterface* ReadCompact(ProjectStream& stream, const ButtonRecordFields& record);
    void SetDialogLists(DialogListFactoryAbs& lists) { m_dialogLists = &lists; }

private:
    // The state a button of a state-showing function shows (its own tag), and the bit of it.
    struct ButtonStatus {
        TagValue* tag = nullptr;
        std::uint32_t bitMask = 0;
        // A value the button shares with its owner (the trend graph's auto-scroll state).
        std::shared_ptr<TagValue> shared;
    };

    bool IsCompact() const;
    ButtonStatus StatusOfButton(const ButtonRecordFields& record) const;
    // The registrations of a placed key with the screen's key host.
    static void MarkSecretArgument(const ButtonRecordFields& record);
    void RegisterKey(PictureObject& button, const ButtonRecordFields& record) const;
    // A placed page button (next, previous, first, last) with the sub-screen registry; it leaves
    // the registry when it goes.
    void RegisterNavigation(PictureObject& button, const ButtonRecordFields& record) const;
    void LinkToTrendGraph(PictureObject& button, const ButtonRecordFields& record) const;
    void AttachActions(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    void AttachCompactActions(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    // The date-time buttons: an entry value for the clock field and its keyboard.
    bool AttachDateTimeEntry(ClickableObjectBase& button, const ButtonRecordFields& record) const;
    ScreenObjectInterface* ReadDialogListBox(ProjectStream& stream);
    const SysKeyText* KeyTexts() const;

    // Null: the dialog's list box is an inert object.
    DialogListFactoryAbs* m_dialogLists = nullptr;
};

// The reader of type 2000 in keyboard and dialog screens: keys register with the screen's key
// host, the user-management dialogs' keys get their list actions, and id 1172 is the dialog's
// list box (made through the dialog list factory).
class SerializedButtonCompact final : public SerializedButton {
public:
    SerializedButtonCompact(const SerializedItemContext& context, DialogListFactoryAbs& lists)
        : SerializedButton(context)
    {
        SetDialogLists(lists);
    }
    ScreenObjectInterface* Deserialize(ProjectStream& stream) override;
};

// The internal tag whose state a button of a switching function shows, and the bit of it for a
// station's state (0 for the whole value).
struct ButtonStatusTag {
    std::uint32_t tagId = 0;
    std::uint32_t bitMask = 0;
};

// None for functions without an internal state tag (and for a station beyond the table).
std::optional<ButtonStatusTag> StatusTagOfButton(std::uint16_t functionId, std::uint32_t first, std::uint32_t second);
