#pragma once
// Reads a keyboard screen file into a keyboard screen: the header chooses the keyboard (a text
// keyboard by keyboard code when the project asks for them, else the typed keyboard of the
// edited value's type), then the records are read into it through the object readers, with the
// keyboard as the host its keys register with. The keyboard positions of the process live here,
// shared by every keyboard this reader makes. GUI thread only.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "objects/popups/KeyboardReaderAbs.h"
#include "objects/reading/SerializedItem.h"

#include <functional>

class ObjectReaderTable;

class KeyboardScreenReader final : public KeyboardReaderAbs {
public:
    // readers: the object readers of the screen files (borrowed); environment: what every record
    // gets (the key host is set for each read).
    KeyboardScreenReader(const ObjectReaderTable& readers, ObjectReadEnvironment environment);
    // The environment made afresh for every read: what it names (the special functions among
    // them) may come to exist only after the reader.
    using EnvironmentSource = std::function<ObjectReadEnvironment()>;
    KeyboardScreenReader(const ObjectReaderTable& readers, EnvironmentSource environment);

    std::unique_ptr<SubscribedControl> ReadKeyboard(CGUICompositeObject* parent, ProjectRoot* project,
                                                    const std::filesystem::path& file,
                                                    const KeyboardOpening& opening) override;
    bool ReadLayoutInto(SubscribedControl& keyboard, ProjectRoot* project, const std::filesystem::path& file,
                        std::uint16_t screenWord) override;

    PopupPositionMap& Positions() { return m_positions; }

private:
    bool ReadRecords(KeyboardScreenBase& keyboard, ObjectReadEnvironment environment, ProjectRoot* project,
                     const std::string& path, std::uint16_t screenWord);

    const ObjectReaderTable& m_readers;
    EnvironmentSource m_environment;
    PopupPositionMap m_positions;
};
