#pragma once
// The readers of the screens that are not main screens and not keyboards: the pop-up dialog (its
// header makes a PopupDialog, its buttons are ordinary project buttons) and the message screen
// (only a screen of kind 34, read into a plain screen control). Each lives for one read of one
// whole file; a file that cannot be opened or read, or a screen of another kind, is reported as
// not readable with its path and gives nothing. GUI thread only.

#include "objects/popups/PopupPositionStore.h"
#include "objects/reading/ObjectReaderTable.h"
#include "project/ScreenReadContext.h"

#include <cstdint>
#include <memory>
#include <string>

class CGUICompositeObject;
class ConfigAbs;
class PopupDialog;
class ScreenContainerAbs;
class ScreenObjectFactoryAbs;
class SubscribedControl;

// What a read needs besides the file: the readers of the records, the texts and the objects'
// environment (its texts pointer and screen id are filled by the read).
struct PopupScreenRead {
    const ObjectReaderTable& readers;
    ScreenReadContext context;
    ObjectReadEnvironment environment;
};

class PopupDialogReader {
public:
    PopupDialogReader(PopupPositionMap& positions, ConfigAbs* config) : m_positions(positions), m_config(config) {}

    // The dialog made under parent; null after a report.
    std::unique_ptr<PopupDialog> Read(PopupScreenRead read, const std::string& path, std::uint16_t screenId,
                                      CGUICompositeObject* parent);

private:
    PopupPositionMap& m_positions;
    ConfigAbs* m_config;
};

class MessageScreenReader {
public:
    static constexpr int kMessageScreenKind = 34;

    // The message screen made under parent; null after a report.
    std::unique_ptr<SubscribedControl> Read(PopupScreenRead read, const std::string& path, std::uint16_t screenId,
                                            CGUICompositeObject* parent);
};
