/*
 * Turns a button record into a clickable object with its actions and, for some functions, a value
 * of its own. Deserialize reads the fixed fields, picks the value the button holds, creates the
 * button, reads its children and attaches actions chosen by the function id. Compact buttons take
 * their own set of actions and show no status. The button is placed last, and one that ends up
 * without a parent is deleted.
 */
#include "objects/SerializedButton.h"

#include "objects/ClickableObjectBase.h"
#include "objects/DateTimeEntryAction.h"
#include "objects/PageHelpers.h"
#include "objects/ScreenActions.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"

#include <bit>
#include <initializer_list>
#include <utility>

namespace {

// Reads four bytes with the lowest first, whatever the machine's byte order: 11 00 00 01 in hex
// gives 0x1000011. The caller must leave room for at + 3, as nothing is checked here.
uint32_t ButtonU32(const std::array<uint8_t, ButtonRecordFields::kSize>& bytes, std::size_t at)
{
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

// The date-time functions: the clock field (6 year down to 1 second) of an id, 0 for other ids.
uint8_t ButtonClockField(uint16_t id, uint16_t first)
{
    // Counts down from the first id of a run of six: with first 144, id 144 gives 6, id 149 gives
    // 1 and id 150 gives 0.
    return id >= first && id <= first + 5 ? static_cast<uint8_t>(6 - (id - first)) : 0;
}

constexpr uint16_t kButtonDateTimeById = 144;
constexpr uint16_t kButtonDateTimeByTable = 152;

bool ButtonIdIn(uint16_t id, std::initializer_list<uint16_t> ids)
{
    for (uint16_t candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

} // namespace

// The layout is fixed: the function id in bytes 0 and 1, the two unnamed flags in 2 and 3, the
// arguments from 4 and 8, then the page count and the compact flags in 12 and 13.
ButtonRecordFields ButtonRecordFields::FromBytes(const std::array<uint8_t, kSize>& bytes)
{
    ButtonRecordFields fields;
    fields.functionId = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    fields.firstUnnamed = bytes[2] != 0;
    fields.secondUnnamed = bytes[3] != 0;
    fields.first = ButtonU32(bytes, 4);
    fields.second = ButtonU32(bytes, 8);
    fields.pageCount = bytes[12];
    fields.compactFlags = bytes[13];
    return fields;
}

// Finds the internal tag whose state a switching function's button shows; other ids give nullopt.
// A bitMask of 0 means that the whole value counts, not a single bit.
std::optional<ButtonStatusTag> StatusTagOfButton(uint16_t id, uint32_t first, uint32_t second)
{
    constexpr uint32_t kInternal = 0x1000000;
    auto whole = [](uint32_t tag) { return std::optional<ButtonStatusTag>(ButtonStatusTag{tag, 0}); };
    switch (id) {
    case 101: return whole(0x1000011);
    case 102: return whole(0x1000010);
    case 103: return whole(0x10000DA);
    case 126: return whole(0x10000D8);
    case 127: return whole(0x10000D9);
    // The tags run downwards as the ids rise: 128 gives 0x10000D6 and 131 gives 0x10000D3.
    case 128: case 129: case 130: case 131: return whole(0x10000D6 - (id - 128u));
    case 133: return whole(0x10000D7);
    case 2888: case 2889: return whole(0x1000012 + first);
    case 2890: case 2891: return whole(0x1000091);
    case 2893: {
        const uint32_t device = first & 0xFF;
        const uint32_t station = second & 0xFF;
        // Each device has eight tags of 32 stations. Device 1 with station 40 gives tag 0x1000092
        // + 8 + 1 = 0x100009B and bit 8, so the mask is 0x100. Device 7 with station 255 reaches
        // 0x10000D1, the last tag allowed.
        const uint32_t tag = 0x1000092 + 8 * device + station / 32;
        if (device > 7 || tag > 0x10000D1) {
            return std::nullopt;
        }
        return ButtonStatusTag{tag, uint32_t{1} << (station % 32)};
    }
    default: break;
    }
    if (id >= 2816 && id <= 2819) {
        return whole(kInternal + (id - 2816u));
    }
    if (id >= 2842 && id <= 2849) {
        return whole(kInternal + (id - 2842u));
    }
    // These four ids share tags with 2846 to 2849: 2850 gives 0x1000004, just as 2846 does.
    if (id >= 2850 && id <= 2853) {
        return whole(kInternal + (id - 2846u));
    }
    if (id >= 2880 && id <= 2887) {
        return whole(0x1000008 + (id - 2880u));
    }
    return std::nullopt;
}

bool SerializedButton::IsCompact() const { return Context().read.deserializer.CompactButtons().enabled; }

std::string SerializedButton::ArgumentText(uint32_t value, bool unnamed) const
{
    // An empty text stands for an argument without a name: one flagged unnamed, or one that cannot
    // be looked up because the project or its name table is absent.
    const ProjectRoot* root = Environment().projectRoot;
    if (unnamed || root == nullptr || root->GetTagNameTable() == nullptr) {
        return {};
    }
    return root->GetTagName(value);
}

ScreenObjectInterface* SerializedButton::Deserialize(ProjectStream& stream)
{
    std::array<uint8_t, ButtonRecordFields::kSize> bytes{};
    if (!stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        return Fail();
    }
    const ButtonRecordFields record = ButtonRecordFields::FromBytes(bytes);
    // A copy, so that the help function can change the frame style without touching the reader's
    // own header.
    ObjectHeader header = Header();
    if (record.functionId == ButtonRecordFields::kHelpFunction) {
        header.frameStyle = kHelpFrameStyle;
    }
    SetItemPages(record.pageCount);
    // The list box of a dialog belongs to the list controls; the record makes no button.
    if (IsCompact() && record.functionId == kDialogListBox) {
        return nullptr;
    }

    const ControlDefaults style = Environment().controlDefaults != nullptr ? *Environment().controlDefaults
                                                                          : ControlDefaults{};
    // The date-time buttons edit a value of their own: it is the object's tag from the start.
    const bool dateTime = ButtonClockField(record.functionId, kButtonDateTimeById) != 0 ||
                          ButtonClockField(record.functionId, kButtonDateTimeByTable) != 0;
    // A switching function's button shows the state of its internal tag, which is its own tag.
    const std::optional<ButtonStatusTag> status =
        IsCompact() ? std::nullopt : StatusTagOfButton(record.functionId, record.first, record.second);
    // A status tag that the registry does not know gives the button neither a holder nor a page
    // helper; the button itself is still made.
    const bool showsStatus = status && TagRegistry::Instance().Find(status->tagId) != nullptr;
    DisplayableValue* holder = nullptr;
    if (dateTime) {
        holder = new DisplayableValue(MakeNumericValueU16(0), false, 0);
    } else if (showsStatus) {
        holder = new DisplayableValue(status->tagId, 0, nullptr, 0, 0);
    }
    // The button starts without a parent; placing it below is what can give it one.
    auto* button = new ClickableObjectBase(nullptr, Context().tagBinder, header, holder, style, false);
    ReadChildren(stream, button->Common());
    if (IsCompact()) {
        button->SetKeepParentInView((record.compactFlags & kKeepInViewBit) != 0);
        AttachCompactActions(*button, record);
    } else {
        AttachActions(*button, record);
    }
    if (showsStatus) {
        // With a mask the page follows one bit of the tag, passed as its index: mask 0x100 becomes
        // bit 8. Without one the page follows the value.
        if (status->bitMask != 0) {
            button->Common().SetHelper(std::make_unique<PageFromBitHelper>(
                button->Common(), static_cast<uint16_t>(std::countr_zero(status->bitMask))));
        } else {
            button->Common().SetHelper(std::make_unique<PageFromValueHelper>(button->Common()));
        }
    }
    Place(button->Common(), *button, true);
    if (button->GetParent() == nullptr) {
        // No parent to own it: nothing would delete it.
        delete button;
        return nullptr;
    }
    return &button->Common();
}

// Builds the action for a special function from the record's two arguments, each with its raw
// value and its name text. The id is passed separately because the script buttons run a different
// function from the one in their record. Swapping moves value and name together.
std::unique_ptr<ObjectAction> SerializedButton::FunctionAction(ClickableObjectBase& button, uint16_t id,
                                                               const ButtonRecordFields& record, bool swapped) const
{
    SF::Argument first = SF::Argument::FromText(record.first, ArgumentText(record.first, record.firstUnnamed));
    SF::Argument second = SF::Argument::FromText(record.second, ArgumentText(record.second, record.secondUnnamed));
    if (swapped) {
        std::swap(first, second);
    }
    return std::make_unique<SpecialFunctionAction>(Environment().actions.specialFunctions, id, std::move(first),
                                                   std::move(second), &button);
}

// Returns true once a date-time action is attached. False means the button is no date-time button
// or holds no value to edit, and AttachActions then goes on to the other cases.
bool SerializedButton::AttachDateTimeEntry(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    // A local copy: the project root and clock filled in below serve this action and leave the
    // environment as it is.
    ActionServices services = Environment().actions;
    if (services.projectRoot == nullptr) {
        services.projectRoot = Environment().projectRoot;
    }
    if (services.clock == nullptr) {
        services.clock = Environment().clock;
    }
    // This is the value holder Deserialize gave the button; the action edits the value inside it,
    // so the holder must exist before actions are attached.
    DisplayableValue* entry = button.Common().GetTagRef();
    if (entry == nullptr || entry->GetValue() == nullptr) {
        return false;
    }
    if (const uint8_t field = ButtonClockField(record.functionId, kButtonDateTimeById); field != 0) {
        button.SetReleaseAction(std::make_unique<DateTimeEntryAction>(
            services, record.functionId, button.Common(), *entry->GetValue(), DateTimeEntryAction::kClockKeyboard,
            field, false));
        return true;
    }
    if (const uint8_t field = ButtonClockField(record.functionId, kButtonDateTimeByTable); field != 0) {
        // The second run of ids, 152 to 157, takes its keyboard from the low 16 bits of the first
        // argument in place of the fixed clock keyboard: 0x12345 gives 0x2345.
        button.SetReleaseAction(std::make_unique<DateTimeEntryAction>(
            services, record.functionId, button.Common(), *entry->GetValue(),
            static_cast<uint16_t>(record.first & 0xFFFF), field, true));
        return true;
    }
    return false;
}

void SerializedButton::AttachActions(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    // Date-time buttons are settled first, since their release must open an entry and not run the
    // plain function action at the end.
    const uint16_t id = record.functionId;
    if (AttachDateTimeEntry(button, record)) {
        return;
    }
    // The script calls run the script with the arguments in order on press and swapped on release.
    if (id == 182 || id == 232) {
        // The function run is one below the id in the record: 182 runs 181 and 232 runs 231.
        const uint16_t script = id == 182 ? 181 : 231;
        button.SetPressAction(FunctionAction(button, script, record, false));
        button.SetReleaseAction(FunctionAction(button, script, record, true));
        return;
    }
    // The trend graph drives its own buttons; the printer and user-list buttons are bound by
    // their subsystems.
    if ((id >= 3072 && id <= 3074) || id == 800 || ButtonIdIn(id, {1280, 1282, 1283, 1284, 1285, 1286, 1288, 1334}) ||
        ButtonIdIn(id, {1312, 1314, 1315, 1316, 1317, 1318, 1320, 1335})) {
        return;
    }
    button.SetReleaseAction(FunctionAction(button, id, record, false));
}

// Attaches the actions of a compact button. The listed ids get none here, three ids act on press
// and release, and the rest act on release alone.
void SerializedButton::AttachCompactActions(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    const uint16_t id = record.functionId;
    // Keys that only register with the keyboard's host, and the user-list keys of the dialogs.
    if (ButtonIdIn(id, {1183, 1184, 2064, 2065, 2066, 2082, 1176, 1177, 1178, 1179, 1180, 1200, 1201, 1202, 1208,
                        1209})) {
        return;
    }
    // Moving the keyboard and revealing a password act on press and again on release.
    if (id == 1185 || id == 1186 || id == 0xFF01) {
        // Both actions take the arguments in the same order, unlike the script calls, so the
        // function is called the same way on press and on release.
        button.SetPressAction(FunctionAction(button, id, record, false));
    }
    button.SetReleaseAction(FunctionAction(button, id, record, false));
}
