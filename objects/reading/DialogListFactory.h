#pragma once
// What the compact button reader hands the list box record of a dialog (id 1172) to. The list
// control lives with the list controls above the screen objects and implements this there;
// until it does, the do-nothing variant makes an inert object of the record's rectangle.

#include "objects/pictures/PictureStyle.h"
#include "objects/reading/InertScreenObject.h"
#include "objects/text/TextStyle.h"

#include <cstdint>

class KeyHostAbs;
struct SerializedItemContext;

// The list box as the record and the dialog's reader describe it.
struct DialogListRecord {
    // From the defaults, overwritten by the styles the record's item kind carries (0: text; 5:
    // control style, then text).
    TextStyle text;
    PictureStyle control;
    std::uint8_t frameStyle = 0;
    // The dialog reader's item source and option bytes, and the project's flag bit 0.
    std::uint32_t itemSource = 0;
    std::uint8_t option1 = 0;
    std::uint8_t option2 = 0;
    bool projectFlag = false;
};

class DialogListFactoryAbs {
public:
    virtual ~DialogListFactoryAbs() = default;
    // The list box under the record's parent, in the record's rectangle; `host` is the dialog.
    virtual MadeControl CreateDialogListBox(const SerializedItemContext& context, KeyHostAbs* host,
                                            const DialogListRecord& record) = 0;
};

class DialogListFactoryNull final : public DialogListFactoryAbs {
public:
    MadeControl CreateDialogListBox(const SerializedItemContext& context, KeyHostAbs*,
                                    const DialogListRecord&) override
    {
        return MakeInertControl(context);
    }
};
