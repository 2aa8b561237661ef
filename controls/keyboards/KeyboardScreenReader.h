#pragma once
// Reads a keyboard screen file into a keyboard screen: the header chooses the keyboard (a text
// keyboard by keyboard code when the project asks for them, else the typed keyboard of the
// edited value's type), then the records are read into it through the object readers, with the
// keyboard as the host its keys register with. The keyboard positions of the process live here,
// shared by every keyboard this reader makes. GUI thread only.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "objects/KeyboardReaderAbs.h"
#include "objects/SerializedItem.h"

class ObjectReaderTable;

class KeyboardScreenReader final : public KeyboardReaderAbs {
public:
    // readers: the object readers of the screen files (borrowed); environment: what every record
    // gets (the key host is set for each read).
    KeyboardScreenReader(const ObjectReaderTable& readers, ObjectReadEnvironment environment);

    std::unique_ptr<SubscribedControl> ReadKeyboard(CGUICompositeObject* parent, ProjectRoot* project,
                                                    const std::filesystem::path& file,
                                                    const KeyboardOpening& opening) override;
    bool ReadLayoutInto(SubscribedControl& keyboard, ProjectRoot* project, const std::filesystem::path& file,
                        std::uint16_t screenWord) override;

    PopupPositionMap& Positions() { return m_positions; }

private:
    bool ReadRecords(KeyboardScreenBase& keyboard, ProjectRoot* project, const std::string& path,
                     std::uint16_t screenWord);

    const ObjectReaderTable& m_readers;
    ObjectReadEnvironment m_environment;
    PopupPositionMap m_positions;
};
