/*
 * Turns a button record into a placed picture object that shows a state and runs a function when
 * touched. ReadFields decodes the fixed record, and Deserialize then takes one of two paths: the
 * full one finds a state tag, builds the button around it, attaches actions and helpers and
 * registers it with navigation and trend graphs, while ReadCompact builds the keys and list boxes
 * of dialogs and registers them with the key host. The function id decides nearly everything on
 * both paths. Finish may delete the button, so registrations that hand out the object wait until
 * it has returned a placed one.
 */
#include "objects/actions/SerializedButton.h"
#include "objects/actions/TrendButtonLinksAbs.h"

#include "gui/RunnerGUIImpl.h"
#include "objects/actions/DateTimeEntryAction.h"
#include "objects/reading/DialogListFactory.h"
#include "objects/style/FrameStyles.h"
#include "objects/popups/KeyHostAbs.h"
#include "objects/core/ControlTagBinding.h"
#include "objects/core/PageHelpers.h"
#include "objects/text/PageTextTarget.h"
#include "objects/pictures/PictureItemReader.h"
#include "objects/pictures/PictureObject.h"
#include "objects/actions/ScreenActions.h"
#include "objects/actions/ServiceActions.h"
#include "objects/containers/SubScreenRegistry.h"
#include "objects/containers/SubscribedControl.h"
#include "utility/UpdateObserver.h"
#include "project/ControlDefaults.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "project/SysKeyText.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"

#include <bit>
#include <memory>
#include <optional>
#include <initializer_list>
#include <utility>

namespace {

// Little-endian and put together by shifts, so neither alignment nor the host's byte order
// matters: 0x11 0x00 0x00 0x01 gives 0x01000011.
uint32_t ButtonU32(const std::array<uint8_t, ButtonRecordFields::kSize>& bytes, std::size_t at)
{
    return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

// The date-time functions: the clock field (6 year down to 1 second) of an id, 0 for other ids.
uint8_t ButtonClockField(uint16_t id, uint16_t first)
{
    // With first 144, id 144 gives 6, id 146 gives 4 and id 149 gives 1; 150 is outside the six
    // and gives 0. Callers rely on 0 never being a valid field.
    return id >= first && id <= first + 5 ? static_cast<uint8_t>(6 - (id - first)) : 0;
}

constexpr uint16_t kButtonDateTimeById = 144;
constexpr uint16_t kButtonDateTimeByTable = 152;
constexpr uint16_t kButtonSelectPrinter = 800;
constexpr uint16_t kButtonGraphBlock = 3099;
constexpr uint16_t kButtonUserLogger = 4096;
constexpr uint16_t kButtonChangeLanguage = 612;
constexpr uint16_t kButtonRevealPassword = 0xFF01;
constexpr uint16_t kButtonCloseKeyboard = 1195;
constexpr uint16_t kButtonMoveKeyboard = 1185;
constexpr uint16_t kButtonMoveKeyboardB = 1186;
// The screens of the user-management dialogs that their list keys act with.
constexpr uint16_t kButtonUserEditScreen = 65123;
constexpr uint16_t kButtonUserGroupScreen = 65126;
constexpr uint16_t kButtonNoScreen = 0xFFFF;

bool ButtonIdIn(uint16_t id, std::initializer_list<uint16_t> ids)
{
    for (uint16_t candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

// A button that shows a parameter list's sort or filter state: bound to the list's indicator as
// soon as the list is there, and forgotten by the model if the button goes before. The indicator
// is not the button's own tag, so the helper follows it itself.
class ParameterIndicatorHelper final : public ObjectAction, public UpdateObserver {
public:
    ParameterIndicatorHelper(ScreenObjectCommon& button, ParameterListModel& model)
        : m_button(button), m_model(model)
    {
    }
    // Both ties must be cut here, because the model's callback and the indicator's observer entry
    // each hold the bare address of this helper.
    ~ParameterIndicatorHelper() override
    {
        m_model.ForgetPending(m_ticket);
        if (m_indicator != nullptr) {
            m_indicator->GetData()->RemoveObserver(this);
        }
    }
    ParameterIndicatorHelper(const ParameterIndicatorHelper&) = delete;
    ParameterIndicatorHelper& operator=(const ParameterIndicatorHelper&) = delete;

    void Start(uint32_t listId, ParameterIndicator which)
    {
        // The lambda may run much later, when the list appears; the ticket is what lets the
        // destructor withdraw it until then.
        m_ticket = m_model.BindIndicator(listId, which, [this](TagValue& indicator) { Attach(indicator); });
    }
    // Before Attach has run there is no binding, and the call reports false without touching the
    // button.
    bool Execute(intptr_t, intptr_t) override { return m_binding != nullptr && m_binding->Apply(); }
    void OnUpdate(DataModel::DataAbs*) override { Execute(0, 0); }

private:
    void Attach(TagValue& indicator)
    {
        // The wait is over, so the ticket goes back to the value that stands for nothing pending.
        m_ticket = ParameterListModel::kBoundAtOnce;
        m_indicator = &indicator;
        indicator.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
        // The indicator is named explicitly here; the bindings that Deserialize makes for status
        // tags pass null, as their tag is already in the button's holder.
        m_binding = std::make_unique<ControlTagBinding>(m_button, &indicator);
    }

    ScreenObjectCommon& m_button;
    ParameterListModel& m_model;
    ParameterListModel::PendingTicket m_ticket = ParameterListModel::kBoundAtOnce;
    TagValue* m_indicator = nullptr;
    std::unique_ptr<ControlTagBinding> m_binding;
};

void BindParameterListIndicator(ProjectRoot* root, PictureObject& button, const ButtonRecordFields& record)
{
    std::optional<ParameterIndicator> which;
    switch (record.functionId) {
    case 3591: which = ParameterIndicator::SortById; break;
    case 3592: which = ParameterIndicator::SortByDescription; break;
    case 3593: which = ParameterIndicator::Descending; break;
    case 3596: which = ParameterIndicator::Filter; break;
    default: break;
    }
    // Most function ids end here: without one of the four indicators or without a project root the
    // button gets no such helper.
    if (!which || root == nullptr) {
        return;
    }
    auto helper = std::make_unique<ParameterIndicatorHelper>(button.Common(), *root->GetParameterListModel());
    // The reference is taken before the move, which leaves the unique pointer empty. Start comes
    // last so that the button already owns the helper if the model calls back at once.
    ParameterIndicatorHelper& started = *helper;
    button.Common().SetHelper(std::move(helper));
    started.Start(record.first, *which);
}

} // namespace

// The two argument words are taken as they stand; whether they are tag ids, list numbers or screen
// ids depends on the function id and is settled by the methods that use them.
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

// Maps a function id to the internal tag that holds its state. A mask of 0 means the whole value,
// a nonzero mask one bit of it; nullopt means that the function shows no state from this table.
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
    // The tags run downwards as the ids go up: 128 gives 0x10000D6 and 131 gives 0x10000D3.
    case 128: case 129: case 130: case 131: return whole(0x10000D6 - (id - 128u));
    case 133: return whole(0x10000D7);
    case 2888: case 2889: return whole(0x1000012 + first);
    case 2890: case 2891: return whole(0x1000091);
    case 2893: {
        const uint32_t device = first & 0xFF;
        const uint32_t station = second & 0xFF;
        // Each device has eight 32-bit words, one bit per station. Device 1 and station 40 give
        // 0x1000092 + 8 + 1 = 0x100009B with mask 1 << 8 = 0x100. Device 7 with station 255
        // reaches exactly 0x10000D1, the last tag of the block; higher device numbers are refused.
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
    // These four share tags with the range above: 2850 gives 0x1000004, as 2846 does, and 2853
    // gives 0x1000007, as 2849 does.
    if (id >= 2850 && id <= 2853) {
        return whole(kInternal + (id - 2846u));
    }
    if (id >= 2880 && id <= 2887) {
        return whole(0x1000008 + (id - 2880u));
    }
    return std::nullopt;
}

// The setting belongs to the deserializer that is reading, not to the record, so the same bytes
// can become either sort of button.
bool SerializedButton::IsCompact() const { return Context().read.deserializer.CompactButtons().enabled; }

// Gives the tag name behind an argument. The text is empty when the record marks the argument as
// unnamed or when the project has no name table; the numeric value is still used by the callers.
std::string SerializedButton::ArgumentText(uint32_t value, bool unnamed) const
{
    const ProjectRoot* root = Environment().projectRoot;
    if (unnamed || root == nullptr || root->GetTagNameTable() == nullptr) {
        return {};
    }
    return root->GetTagName(value);
}

ActionServices SerializedButton::Services() const
{
    return Environment().ActionsWithDefaults();
}

// Texts set in the environment win over those of the running GUI; null when neither is there,
// which UpdateKeyText takes as a reason to keep the recorded text.
const SysKeyText* SerializedButton::KeyTexts() const
{
    if (Environment().keyTexts != nullptr) {
        return Environment().keyTexts;
    }
    const RunnerGUIImpl* runner = GetRunnerGUI();
    return runner != nullptr ? &runner->GetSysKeyText() : nullptr;
}

bool SerializedButton::ReadFields(ProjectStream& stream, ButtonRecordFields& record)
{
    std::array<uint8_t, ButtonRecordFields::kSize> bytes{};
    if (!stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        return false;
    }
    record = ButtonRecordFields::FromBytes(bytes);
    // The page count has to be set before MakeButton reads the children that follow the record.
    SetItemPages(record.pageCount);
    return true;
}

PictureObject* SerializedButton::MakeButton(ProjectStream& stream, const ButtonRecordFields& record,
                                            DisplayableValue* holder)
{
    // A copy, so that the help button's own frame style does not alter the header of the record.
    ObjectHeader header = Header();
    if (record.functionId == ButtonRecordFields::kHelpFunction) {
        header.frameStyle = kHelpFrameStyle;
    }
    const ControlDefaults style = Environment().ControlStyle();
    PictureObject* button = RecordHeader().KeepsExtraImage()
                                ? new ImageObject(nullptr, Context().tagBinder, header, holder)
                                : new PictureObject(nullptr, Context().tagBinder, header, holder);
    button->Common().SetFramePainter(FrameStyleFactory::Create(&button->Common(), style, header.frameStyle, false));
    // The children must be read before the key text is set, since UpdateKeyText replaces the text
    // of an item that they bring.
    ReadChildren(stream, button->Common());
    UpdateKeyText(button->Common(), record.functionId, record.first,
                  ArgumentText(record.first, record.firstUnnamed));
    return button;
}

ScreenObjectInterface* SerializedButton::Finish(PictureObject* button)
{
    // Placing comes before the parent test because it is what can give the button a parent.
    // Callers may use the button afterwards only when the result is not null.
    Place(button->Common(), *button, true);
    if (button->GetParent() == nullptr) {
        // No parent to own it: nothing would delete it.
        delete button;
        return nullptr;
    }
    return &button->Common();
}

void SerializedButton::UpdateKeyText(ScreenObjectCommon& button, uint16_t functionId, uint32_t first,
                                     const std::string& firstText) const
{
    constexpr uint16_t kSetKeyboardString = 1192;
    constexpr uint16_t kSetKeyboardStringReturn = 1194;
    constexpr uint16_t kEnterKey = 1196;
    // A high byte of 0x04 means ids 1024 to 1279. The keyboard functions 1192, 1194 and 1196 pass,
    // while 1280 is already 0x0500 and keeps its recorded text.
    if ((functionId >> 8) != 0x04) {
        return;
    }
    // The cast gives null when page 0 has no last item or when that item cannot take a text; the
    // button then stays as recorded.
    auto* target = dynamic_cast<PageTextTarget*>(button.LastItemOfPage(0));
    if (target == nullptr) {
        return;
    }
    if (functionId == kSetKeyboardString || functionId == kSetKeyboardStringReturn) {
        // Set even when the argument's text is empty, unlike the key texts below, where an empty
        // one leaves the recorded text in place.
        target->SetText(firstText);
        return;
    }
    const SysKeyText* texts = KeyTexts();
    if (texts == nullptr) {
        return;
    }
    // Printable keys and the enter key are asked for their text without a lookup first; other ids
    // must be known to the table together with their argument.
    const bool hasKeyText = (functionId >= SysKeyText::FirstPrintableKey && functionId <= SysKeyText::LastPrintableKey) ||
                            functionId == kEnterKey || texts->HasKeyText(functionId, first);
    if (!hasKeyText) {
        return;
    }
    const std::string text = texts->GetKeyText(functionId, first);
    if (!text.empty()) {
        target->SetText(text);
    }
}

ScreenObjectInterface* SerializedButton::Deserialize(ProjectStream& stream)
{
    ButtonRecordFields record;
    if (!ReadFields(stream, record)) {
        return Fail();
    }
    if (IsCompact()) {
        return ReadCompact(stream, record);
    }
    // The date-time buttons edit a value of their own: it is the object's tag from the start.
    const bool dateTime = ButtonClockField(record.functionId, kButtonDateTimeById) != 0 ||
                          ButtonClockField(record.functionId, kButtonDateTimeByTable) != 0;
    // A button of a state-showing function shows that state, which is its own tag.
    ButtonStatus status = StatusOfButton(record);
    DisplayableValue* holder = nullptr;
    if (dateTime) {
        holder = new DisplayableValue(MakeNumericValueU16(0), false, 0);
    } else if (status.shared) {
        // The shared form is tested first: StatusOfButton fills tag from the same value, and
        // taking the bare pointer would give up the share in its ownership.
        holder = new DisplayableValue(status.shared, 0, nullptr, 0, 0);
    } else if (status.tag != nullptr) {
        holder = new DisplayableValue(status.tag, 0, nullptr, 0, 0);
    }
    PictureObject* button = MakeButton(stream, record, holder);
    // Needs the finished button: the date-time actions edit the value that was passed in as holder
    // and fetch it back through the button's tag reference.
    AttachActions(*button, record);
    MarkSecretArgument(record);
    if (record.functionId == kButtonChangeLanguage && status.tag != nullptr) {
        // The button of the language now shown is marked.
        button->Common().SetHelper(
            std::make_unique<PageFromEqualityHelper>(button->Common(), record.first & 0xFFFF));
    } else if (status.tag != nullptr) {
        // A mask type wider than 32 bits is turned into the number of its lowest set bit, so 0x100
        // becomes 8. A narrower one is passed on as a mask, with 0 replaced by the constant for
        // the whole value.
        if constexpr (sizeof(status.bitMask) > sizeof(std::uint32_t)) {
            button->Common().SetHelper(std::make_unique<PageFromBitHelper>(
                button->Common(), static_cast<uint16_t>(std::countr_zero(status.bitMask))));
        } else {
            const auto mask = status.bitMask != 0 ? static_cast<uint32_t>(status.bitMask) : ControlTagBinding::kWholeValue;
            button->Common().SetHelper(std::make_unique<ControlTagBinding>(button->Common(), nullptr, mask));
        }
    }
    if (record.functionId == kButtonSelectPrinter && Services().printers != nullptr) {
        button->Common().SetHelper(std::make_unique<DisplayTextHelper>(Services().printers));
    }
    BindParameterListIndicator(Environment().projectRoot, *button, record);
    ScreenObjectInterface* placed = Finish(button);
    // The registry and the trend links receive the button itself, so one that Finish has deleted
    // must not reach them.
    if (placed != nullptr) {
        RegisterNavigation(*button, record);
        LinkToTrendGraph(*button, record);
    }
    return placed;
}

void SerializedButton::LinkToTrendGraph(PictureObject& button, const ButtonRecordFields& record) const
{
    TrendButtonLinksAbs* links = Services().trendButtons;
    // Three function ids take part. The id is passed along with both arguments so that the links
    // can tell which of the three the button is.
    if (links != nullptr && ButtonIdIn(record.functionId, {TrendButtonLinksAbs::kWindowStart, TrendButtonLinksAbs::kWindowEnd,
                                                           TrendButtonLinksAbs::kRulerTime})) {
        links->LinkButton(record.first, button, record.second, record.functionId);
    }
}

void SerializedButton::RegisterNavigation(PictureObject& button, const ButtonRecordFields& record) const
{
    SubScreenRegistry* registry = Environment().subScreens;
    if (registry == nullptr || !ButtonIdIn(record.functionId, {4608, 4609, 4611, 4612})) {
        return;
    }
    // The container of that object number takes the button, now or when it is made.
    registry->RegisterNavigationButton(record.first, button, record.functionId, Environment().MainScreen());
    // The lambda captures a pointer because capturing the reference by value would try to copy the
    // button.
    PictureObject* going = &button;
    // The registry keeps the button, so the button has to sign off when it leaves. The notice
    // holds the registry's bare address, which must stay valid for as long as the button can
    // leave.
    button.SetLeaveNotice([registry, going] { registry->ForgetButton(*going); });
}

// Finds the value whose state the button shows: first the states of the project, the trend graph
// and the graph blocks, then the internal tags. A null tag in the result means that the button
// gets no state holder.
SerializedButton::ButtonStatus SerializedButton::StatusOfButton(const ButtonRecordFields& record) const
{
    const ProjectRoot* root = Services().projectRoot;
    // Takes a getter of the project root as a member pointer, so the check for a missing root is
    // written once for the cases that use it.
    auto rootState = [&](TagValue* (ProjectRoot::*state)() const) {
        return ButtonStatus{root != nullptr ? (root->*state)() : nullptr, 0, nullptr};
    };
    switch (record.functionId) {
    case 13: return rootState(&ProjectRoot::GetAlarmListStateC);
    case 14: return rootState(&ProjectRoot::GetAlarmPriorityState);
    case 20: return rootState(&ProjectRoot::GetAlarmListStateA);
    case 137: return rootState(&ProjectRoot::GetAlarmListStateB);
    case 220: return rootState(&ProjectRoot::GetAlarmListStateD);
    case kButtonUserLogger: return rootState(&ProjectRoot::GetUserLoggerState);
    case kButtonChangeLanguage: return rootState(&ProjectRoot::GetLanguageState);
    case TrendButtonLinksAbs::kAutoScroll: {
        TrendButtonLinksAbs* links = Services().trendButtons;
        ButtonStatus status;
        status.shared = links != nullptr ? links->AutoScrollValue(record.first) : nullptr;
        // The bare pointer mirrors the shared one, so callers can test tag alone to learn whether
        // there is a state to show.
        status.tag = status.shared.get();
        return status;
    }
    case kButtonGraphBlock: {
        GraphBlocksAbs* blocks = Services().graphBlocks;
        // Block ids are 16 bits wide; the upper half of the argument is dropped.
        return {blocks != nullptr ? blocks->FindGraphData(static_cast<uint16_t>(record.first & 0xFFFF)) : nullptr, 0,
                nullptr};
    }
    default: break;
    }
    const std::optional<ButtonStatusTag> internal = StatusTagOfButton(record.functionId, record.first, record.second);
    if (!internal) {
        return {};
    }
    // The table yields an id, not a tag: when the registry does not know it, the button is built
    // without a state.
    return {TagRegistry::Instance().Find(internal->tagId), internal->bitMask, nullptr};
}

std::unique_ptr<ObjectAction> SerializedButton::FunctionAction(ClickableObjectBase& button, uint16_t id,
                                                               const ButtonRecordFields& record, bool swapped) const
{
    // The names are looked up now and stored in the action, so a touch needs no further access to
    // the name table.
    SF::Argument first = SF::Argument::FromText(record.first, ArgumentText(record.first, record.firstUnnamed));
    SF::Argument second = SF::Argument::FromText(record.second, ArgumentText(record.second, record.secondUnnamed));
    // Swapped after number and text have been joined, so each text stays with its own value.
    if (swapped) {
        std::swap(first, second);
    }
    return std::make_unique<SpecialFunctionAction>(Environment().actions.specialFunctions, id, std::move(first),
                                                   std::move(second), &button);
}

// Returns true when it has set the release action, which tells AttachActions to stop. Buttons that
// have a state tag but another function id pass the first check and fall through to false.
bool SerializedButton::AttachDateTimeEntry(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    const ActionServices services = Services();
    DisplayableValue* entry = button.Common().GetTagRef();
    if (entry == nullptr || entry->GetValue() == nullptr) {
        return false;
    }
    if (const uint8_t field = ButtonClockField(record.functionId, kButtonDateTimeById); field != 0) {
        // The first family always uses the clock keyboard; the second, below, takes its keyboard
        // from the low 16 bits of argument 1. Id 153 belongs to the second and edits field 5.
        button.SetReleaseAction(std::make_unique<DateTimeEntryAction>(
            services, record.functionId, button.Common(), *entry->GetValue(), DateTimeEntryAction::kClockKeyboard,
            field, false));
        return true;
    }
    if (const uint8_t field = ButtonClockField(record.functionId, kButtonDateTimeByTable); field != 0) {
        button.SetReleaseAction(std::make_unique<DateTimeEntryAction>(
            services, record.functionId, button.Common(), *entry->GetValue(),
            static_cast<uint16_t>(record.first & 0xFFFF), field, true));
        return true;
    }
    return false;
}

// Picks the actions by function id, and the first match wins. An id that matches none of the
// special groups ends at the last line and runs as a special function on release.
void SerializedButton::AttachActions(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    const uint16_t id = record.functionId;
    if (AttachDateTimeEntry(button, record)) {
        return;
    }
    // The script calls run the script with the arguments in order on press and swapped on release.
    if (id == 182 || id == 232) {
        // The record's id stands for a pair of calls: 182 runs function 181 twice, once on press
        // and once on release, and 232 does the same with 231.
        const uint16_t script = id == 182 ? 181 : 231;
        button.SetPressAction(FunctionAction(button, script, record, false));
        button.SetReleaseAction(FunctionAction(button, script, record, true));
        return;
    }
    // The trend graph drives its own buttons.
    if (id >= 3072 && id <= 3074) {
        return;
    }
    if (id == kButtonSelectPrinter) {
        button.SetReleaseAction(std::make_unique<PrinterCommandAction>(Services().printers, &button));
        return;
    }
    if (ButtonIdIn(id, {1280, 1282, 1283, 1284, 1285, 1286, 1288, 1334})) {
        // This group passes 0 and false, while the next one passes its first argument and true; a
        // new id has to go into the group whose argument it really carries.
        button.SetReleaseAction(std::make_unique<UserListCommandAction>(Services().userLists, id, 0, false, &button));
        return;
    }
    if (ButtonIdIn(id, {1312, 1314, 1315, 1316, 1317, 1318, 1320, 1335})) {
        button.SetReleaseAction(
            std::make_unique<UserListCommandAction>(Services().userLists, id, record.first, true, &button));
        return;
    }
    button.SetReleaseAction(FunctionAction(button, id, record, false));
}

ScreenObjectInterface* SerializedButton::ReadCompact(ProjectStream& stream, const ButtonRecordFields& record)
{
    // Has to branch before MakeButton, because a list box record goes on with styles where a
    // button's goes on with item pages.
    if (record.functionId == kDialogListBox) {
        return ReadDialogListBox(stream);
    }
    // No holder is passed: the keys read on this path are built without a state tag.
    PictureObject* button = MakeButton(stream, record, nullptr);
    // Only bit 1 of the flags is the key's.
    button->SetKeepParentInView((record.compactFlags & kKeepInViewBit) != 0);
    // Actions are attached before placing and the key is registered after it, so the host never
    // gets a key that Finish has deleted.
    AttachCompactActions(*button, record);
    ScreenObjectInterface* placed = Finish(button);
    // A key that could not be placed is gone: the host must not keep it.
    if (placed != nullptr) {
        RegisterKey(*button, record);
    }
    return placed;
}

void SerializedButton::MarkSecretArgument(const ButtonRecordFields& record)
{
    // The login from tags reads its password from the tag of argument 2: that tag is a secret,
    // masked wherever it is shown and in the user action log.
    constexpr uint16_t kLoginFromTags = 0x0540;
    if (record.functionId != kLoginFromTags) {
        return;
    }
    // An id that the registry does not know is passed over, and no tag is marked.
    if (TagValue* tag = TagRegistry::Instance().Find(record.second)) {
        tag->SetSensitive(true);
    }
}

void SerializedButton::AttachCompactActions(ClickableObjectBase& button, const ButtonRecordFields& record) const
{
    const uint16_t id = record.functionId;
    UserListsAbs* lists = Services().userLists;
    auto listControl = [&](uint16_t screenId, uint32_t argument) {
        button.SetReleaseAction(std::make_unique<UserListControlAction>(lists, id, screenId, argument, &button));
    };
    // Without the user lists there is no current screen to ask for, and 0xFFFF stands in as the
    // screen id.
    auto userScreen = [&](int which) { return lists != nullptr ? lists->CurrentUserScreen(which) : kButtonNoScreen; };
    if (lists != nullptr && ButtonIdIn(id, {1176, 1177, 1178, 1179, 1180, 1202})) {
        // For 1202 the first argument is a screen id, as its case below shows, so the list
        // argument is the second one.
        lists->AttachDialogButton(id, id == 1202 ? record.second : record.first, button.Common());
    }
    // Cases that return have set their release action or want none; those that break also get the
    // common release action after the switch.
    switch (id) {
    case 1176: listControl(userScreen(1), record.first); return;
    case 1177: listControl(kButtonUserEditScreen, record.first); return;
    case 1178:
    case 1179:
    case 1180: listControl(userScreen(0), record.first); return;
    case 1200:
    case 1208: listControl(kButtonUserGroupScreen, record.first); return;
    case 1201:
    case 1202:
    case 1209: listControl(static_cast<uint16_t>(record.first & 0xFFFF), record.second); return;
    // Keys that only register with the host.
    case 1183:
    case 1184:
    case 2064:
    case 2065:
    case 2066:
    case 2082: return;
    // Moving the keyboard and revealing a password act on press and again on release.
    case kButtonMoveKeyboard:
    case kButtonMoveKeyboardB:
    // Press is set here, and the break leads on to the same function for release.
    case kButtonRevealPassword: button.SetPressAction(FunctionAction(button, id, record, false)); break;
    default: break;
    }
    button.SetReleaseAction(FunctionAction(button, id, record, false));
}

void SerializedButton::RegisterKey(PictureObject& button, const ButtonRecordFields& record) const
{
    KeyHostAbs* host = Environment().keyHost;
    if (host == nullptr) {
        return;
    }
    const uint16_t id = record.functionId;
    if (ButtonIdIn(id, {1183, 1184, 2064, 2065, 2066, 2082, kButtonMoveKeyboard})) {
        // The host gets the button for these ids, but for the closing key only a value and for the
        // password key also a screen id, so each group has its own call.
        host->RegisterFunctionButton(button.Common(), id);
    } else if (id == kButtonCloseKeyboard) {
        host->RegisterKeyValue(id, static_cast<uint16_t>(record.first & 0xFFFF));
    } else if (id == kButtonRevealPassword) {
        // The screen being read is preferred; the environment's id serves when the context has
        // none.
        const uint16_t screen = Context().screen != nullptr ? Context().screen->GetId() : Environment().screenId;
        host->RegisterPasswordButton(button.Common(), screen);
    }
}

// Reads the styles in stream order, lets the factory make the control and then places it like a
// button. A failed read goes to Fail, while a factory that makes nothing gives a plain null.
ScreenObjectInterface* SerializedButton::ReadDialogListBox(ProjectStream& stream)
{
    PictureImagesAbs& images = PictureImagesOf(Environment());
    DialogListRecord list;
    // Starts from the default style, so that a kind which brings no style of its own still has a
    // usable one.
    list.control = PictureStyle::FromRecord(ControlStyleRecord::Defaults(), images);
    // The list box reads its styles whatever the page count says, and no item pages.
    const uint8_t kind = RecordHeader().itemKind;
    // Kind 5 carries a control style and then a text style, kind 0 the text style alone; other
    // kinds read nothing here. Skipping or swapping a read would leave the stream at the wrong
    // place for what follows.
    if (kind == 5 && !CompositeRecord::ReadFromStream36(list.control, stream, images)) {
        return Fail();
    }
    if ((kind == 0 || kind == 5) && !CompositeRecord::ReadFromStream(list.text, stream, Environment().fontLookup)) {
        return Fail();
    }
    list.frameStyle = Header().frameStyle;
    list.itemSource = Environment().dialogItemSource;
    list.option1 = Environment().dialogOption1;
    list.option2 = Environment().dialogOption2;
    const ProjectRoot* root = Services().projectRoot;
    list.projectFlag = root != nullptr && root->GetProjectFlagBit0() != 0;
    // Stands in when no factory was set, which spares the call below a null check. It lives until
    // this method returns.
    DialogListFactoryNull inert;
    DialogListFactoryAbs& factory = m_dialogLists != nullptr ? *m_dialogLists : inert;
    const MadeControl made = factory.CreateDialogListBox(Context(), Environment().keyHost, list);
    if (!made) {
        return nullptr;
    }
    Place(*made.common, *made.kitObject, made.takesTouches);
    // Same rule as in Finish: a control without a parent has no owner and is deleted here, before
    // the host can learn of it.
    if (made.kitObject->GetParent() == nullptr) {
        delete made.kitObject;
        return nullptr;
    }
    if (KeyHostAbs* host = Environment().keyHost) {
        host->SetListArea(*made.common);
    }
    return made.common;
}

// Takes the compact path whatever the deserializer's setting says; the record is read in the same
// way as in SerializedButton.
ScreenObjectInterface* SerializedButtonCompact::Deserialize(ProjectStream& stream)
{
    ButtonRecordFields record;
    if (!ReadFields(stream, record)) {
        return Fail();
    }
    return ReadCompact(stream, record);
}
