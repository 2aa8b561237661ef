#pragma once
// How the screen manager has a keyboard screen read: the keyboard family lies above the screen
// objects, so the manager reaches it through this interface, which the keyboards implement and
// the manager's maker installs. GUI thread only.

#include <cstdint>
#include <filesystem>
#include <memory>

class CGUICompositeObject;
class DisplayableValue;
class ProjectRoot;
class ScreenObjectCommon;
class SubscribedControl;

// What one keyboard opening hands to the reader.
struct KeyboardOpening {
    // The keyboard's screen id, or a value type code that stands for the system keyboard of
    // that type.
    std::uint16_t screenWord = 0xFFFF;
    // The object the operator touched (may be null) and the value it edits (may be null).
    ScreenObjectCommon* requester = nullptr;
    ScreenObjectCommon* target = nullptr;
    DisplayableValue* value = nullptr;
    // Used when there is no value to edit: the type of the working value.
    std::uint8_t valueTypeCode = 3;
    std::uint8_t placement = 0;
    bool option0 = false;
    bool option2 = false;
    bool option4 = false;
    bool option5 = false;
    std::uint8_t option2Word = 0;
    std::uint8_t option3Word = 0;
    std::int32_t extra = 0;
};

class KeyboardReaderAbs {
public:
    virtual ~KeyboardReaderAbs() = default;
    // Reads the keyboard screen file under `parent` and answers its root object; null when the
    // file is not a keyboard screen or cannot be read (the reader has posted the message).
    virtual std::unique_ptr<SubscribedControl> ReadKeyboard(CGUICompositeObject* parent, ProjectRoot* project,
                                                            const std::filesystem::path& file,
                                                            const KeyboardOpening& opening) = 0;
    // Reads another layout into a keyboard that is open; false when it cannot be read.
    virtual bool ReadLayoutInto(SubscribedControl& keyboard, ProjectRoot* project, const std::filesystem::path& file,
                                std::uint16_t screenWord) = 0;
};
