/*
 * Edits a number or string through a text that is rebuilt at every key, and writes it to the
 * target only when the entry is accepted, apart from the echo operations. A working value as wide
 * as the kind allows sits behind the edit value; with a direct text code the display string is
 * edited instead, and the working value catches up on Enter. A typed character goes through
 * ApplyCharacter, then HoldsExactly, and only then into the edit value and onto the display. Open
 * has to attach the target and copy its format before keys arrive; AcceptEntry normalizes the
 * text, checks the limits and writes; EndEntry stops the limit observer and detaches. The pending
 * flags for replacement and sign, and the typed point, carry state from one key to the next, so an
 * operation that replaces the entry has to bring them in line.
 */
#include "controls/keyboards/TypedKeyboardScreen.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/HardwareKeys.h"
#include "controls/keyboards/KeyboardCodes.h"
#include "objects/core/ScreenObjectCommon.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/SystemMessagePosters.h"

#include <charconv>

namespace {

constexpr std::uint16_t kEntryLength = 255;

// A string working value takes precedence over the kind, which then matters for the limits alone.
std::unique_ptr<TagValue> MakeWorkingValue(TypedKeyboardScreen::WideKind kind, bool stringWorking)
{
    if (stringWorking) {
        return CreateLocalStringValue(kEntryLength, DataModel::StrEncoding::Utf8);
    }
    switch (kind) {
    case TypedKeyboardScreen::WideKind::Signed: return MakeNumericValueS64(0);
    case TypedKeyboardScreen::WideKind::Unsigned: return MakeNumericValueU64(0);
    case TypedKeyboardScreen::WideKind::Floating: return MakeNumericValueDouble(0.0);
    }
    // Reached only by a kind without a case above; the signed form serves as fallback.
    return MakeNumericValueS64(0);
}

// The view takes over the value, so nothing else has to keep it alive. m_edit is built
// differently, on a plain pointer to m_working.
std::unique_ptr<DisplayableValue> OwnedView(std::unique_ptr<TagValue> value)
{
    return std::make_unique<DisplayableValue>(std::move(value), NumberFormat::Decimal, nullptr, 0, 0);
}

// The label layout of the edit value: the unit stays behind the number, or is left out.
std::uint8_t EditLayout(std::uint8_t copied) { return copied <= 1 ? 0 : 4; }

// The text of a string value up to its first NUL character.
std::string UpToNul(const std::string& text) { return text.substr(0, text.find('\0')); }

// False without a target or without a value behind it, so callers need no null test of their own.
// Durations skip TakeEntry and the limit check when the entry is accepted.
bool IsTargetDuration(const DisplayableValue* target)
{
    return target != nullptr && target->GetValue() != nullptr && target->GetValue()->IsDuration();
}

} // namespace

// The limits are worked out first, because the refresh after it binds the children that show the
// minimum and maximum.
void LimitTagObserver::OnUpdate(DataModel::DataAbs*)
{
    m_keyboard.ApplyTypeLimits();
    m_keyboard.RefreshSubscribers();
}

TypedKeyboardScreen::TypedKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                         uint16_t screenId, uint16_t kind, ScreenObjectCommon* targetObject,
                                         DisplayableValue* targetValue, bool stringFlag,
                                         const KeyboardServices& services, WideKind wideKind)
    : KeyboardScreenBase(parent, projectRoot, rect, screenId, kind, targetObject, targetValue, services),
      m_wideKind(wideKind)
{
    // Either the caller's flag or a string behind the target is enough to make the entry a string
    // entry.
    const bool stringTarget = targetValue != nullptr && targetValue->GetValue() != nullptr &&
                              targetValue->GetValue()->IsString();
    m_working = MakeWorkingValue(wideKind, stringFlag || stringTarget);
    // m_working remains the owner: it must not be replaced or released while m_edit still looks at
    // it.
    m_edit = std::make_unique<DisplayableValue>(m_working.get(), NumberFormat::Decimal, nullptr, 0, 0);
    // The display is a string even for numbers, so it can show what no number holds: a lone "-", a
    // "-0" or a unit behind the digits.
    SetDisplayValue(OwnedView(CreateLocalStringValue(kEntryLength, DataModel::StrEncoding::Utf8)));
    SetMinimumValue(OwnedView(MakeWorkingValue(wideKind, false)));
    SetMaximumValue(OwnedView(MakeWorkingValue(wideKind, false)));
    m_directText = Keyboards::IsDirectTextCode(GetKeyboardCode());
    // Created here and not in Open, since StopObservingLimits uses it without a null test.
    m_observer = std::make_unique<LimitTagObserver>(*this);
}

// An entry still active is ended while m_observer exists; otherwise the limit tags would be left
// with a pointer to a destroyed observer.
TypedKeyboardScreen::~TypedKeyboardScreen()
{
    TypedKeyboardScreen::EndEntry();
    CloseKeyboard();
}

// With a direct text code the typed text itself is the entry and m_edit lags behind it. With other
// codes m_edit is the entry and the display follows.
DisplayableValue* TypedKeyboardScreen::GetEditValue() const { return m_directText ? GetDisplayValue() : m_edit.get(); }

std::uint8_t TypedKeyboardScreen::EditKind() const { return m_edit->GetKind(); }

// The format attribute copied from the target serves as the number of decimal places.
unsigned TypedKeyboardScreen::Decimals() const { return m_edit->GetFormatAttribute(); }

// Copies through the type of the working kind, not through double for all: a double has 53 bits of
// precision and would turn the integer 9007199254740993 into 9007199254740992.
void TypedKeyboardScreen::SetWide(TagValue& value, const TagValue& source) const
{
    switch (m_wideKind) {
    case WideKind::Signed: value.SetFromInt64(source.AsInt64()); break;
    case WideKind::Unsigned: value.SetFromUInt64(source.AsUInt64()); break;
    case WideKind::Floating: value.SetFromDouble(source.AsDouble()); break;
    }
}

void TypedKeyboardScreen::Open(CGUICompositeObject*, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
                               KeyboardCompletion* completion, const CGUIRect* rect)
{
    // Set before anything is attached, because EndEntry does nothing while no entry is active.
    SetEntryActive(true);
    JoinModalList();
    AttachTarget(targetValue, targetObject, completion, rect);
    m_negativePending = false;
    ForgetTypedPoint();
    // The format comes before the first display, which is built from the unit, layout and decimals
    // of m_edit.
    m_edit->CopyFormat(targetValue);
    m_edit->SetLabelLayout(EditLayout(m_edit->GetLabelLayout()));
    if (targetValue != nullptr && IsNumericWorking()) {
        OpenLimits();
    }
    // The value is shown once in its normal form; then m_edit becomes raw and reads that text
    // back, so the entry starts from what the operator sees.
    ShowEditValueOnDisplay();
    m_edit->SetRaw(true);
    m_edit->SetFromText(GetDisplayValue()->GetText(true));
    // From here the target object shows m_edit in place of its own value, until AcceptEntry ends
    // it.
    if (IsInPlace() && targetObject != nullptr) {
        ShowEditValueInTarget(m_edit.get());
    }
    UpdateListTarget();
    RefreshSubscribers();
    EndDeferralAll();
}

// Each pointer is cleared after its removal, so a second call does nothing, and either limit may
// be without a tag.
void TypedKeyboardScreen::StopObservingLimits()
{
    if (m_observer->minimumTag != nullptr) {
        RemoveTagObserver(m_observer->minimumTag, m_observer.get());
        m_observer->minimumTag = nullptr;
    }
    if (m_observer->maximumTag != nullptr) {
        RemoveTagObserver(m_observer->maximumTag, m_observer.get());
        m_observer->maximumTag = nullptr;
    }
}

// Does nothing without an active entry, which lets the destructor call it at any time. The
// observer goes first, so that no limit update arrives while the target is being detached.
void TypedKeyboardScreen::EndEntry()
{
    if (!IsEntryActive()) {
        return;
    }
    StopObservingLimits();
    DetachTarget();
}

// Acts on the value being edited: with a direct text code that is the display string and not
// m_working.
void TypedKeyboardScreen::SetLimitCheck(bool on)
{
    if (DisplayableValue* value = GetEditValue(); value != nullptr && value->GetValue() != nullptr) {
        value->GetValue()->SetLimitCheck(on);
    }
}

std::string TypedKeyboardScreen::GetEditText()
{
    DisplayableValue* value = GetEditValue();
    return value != nullptr ? value->GetText(true) : std::string();
}

void TypedKeyboardScreen::SetEditText(const std::string& text)
{
    if (DisplayableValue* value = GetEditValue()) {
        value->SetFromText(text);
    }
}

// Overwrites the display with the labeled text of m_edit. During a direct numeric entry this would
// replace the typed text with the older working value, so the callers that run while digits are
// typed go through FollowEditValue.
void TypedKeyboardScreen::ShowEditValueOnDisplay() { GetDisplayValue()->SetFromText(m_edit->GetLabeledText()); }

// Direct text entries are left out even over a floating value: there the operator's own point
// stands in the text.
bool TypedKeyboardScreen::IsFixedPoint() const { return !m_directText && m_working->IsFloatingPoint(); }

// Does nothing outside fixed-point entry, so callers can run it after any change to the text.
void TypedKeyboardScreen::FixedPointStep(std::string& text) const
{
    if (IsFixedPoint()) {
        text = Keyboards::ApplyFixedPoint(text, Decimals());
    }
}

// On refusal the text stays as it was and false tells the caller that nothing was applied.
bool TypedKeyboardScreen::TypePoint(std::string& text)
{
    std::optional<std::string> next = m_typedPoint.Point(text, Decimals());
    if (!next) {
        ReportRefusedEntry();
        return false;
    }
    text = *next;
    return true;
}

// Takes over from the shifting in of digits once a point has been typed: the digit goes to the
// next decimal place, and text changes only if there is one.
bool TypedKeyboardScreen::PlaceDecimal(std::string& text, char32_t ch)
{
    std::optional<std::string> next = m_typedPoint.Digit(text, ch, Decimals());
    if (!next) {
        // Rounding it away or shifting it in would both write another value than the one typed.
        ReportRefusedEntry();
        return false;
    }
    text = *next;
    return true;
}

bool TypedKeyboardScreen::TakesDecimalPoint() const
{
    return EditKind() == NumberFormat::DecimalWithPoint || Decimals() > 0;
}

// Tells whether the text would survive being stored. Formats other than the two decimal kinds and
// entries that are still zero pass untested. A floating entry is parsed, brought to its stored
// form and compared with the text; an integer is tried on a copy, so that m_edit keeps its number
// if the digit is refused.
bool TypedKeyboardScreen::HoldsExactly(const std::string& text) const
{
    const std::uint8_t kind = EditKind();
    if ((kind != NumberFormat::Decimal && kind != NumberFormat::DecimalWithPoint) || Keyboards::IsZeroEntry(text)) {
        return true;
    }
    if (m_wideKind == WideKind::Floating) {
        double number = 0.0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, number);
        // The error is tested first: when from_chars fails, number is still 0.0 and says nothing
        // about the text.
        return error == std::errc() && Keyboards::ShowsExactly(text, AsStored(number));
    }
    std::unique_ptr<DisplayableValue> probe = m_edit->Clone();
    if (!probe || probe->GetValue() == nullptr) {
        return true;
    }
    probe->SetRaw(true);
    // Beyond the target type's range the entry is still what was typed: Enter clamps it to the
    // limits with the limit message, as on any field with limits of its own.
    const std::string units = IsNumericDirect() ? Keyboards::ToUnitsOfLastDecimal(text, Decimals()) : text;
    // A direct entry holds a point that an integer cannot parse, so it is tried in units of the
    // last decimal: with 2 decimals "12.5" is tried as 1250.
    return probe->SetFromText(units);
}

// An empty text leaves both value and display as they are, so a first character that is refused
// does not wipe the old value.
void TypedKeyboardScreen::ShowEntry(const std::string& text)
{
    if (text.empty()) {
        return;
    }
    GetEditValue()->SetFromText(text);
    FollowEditValue();
}

std::string TypedKeyboardScreen::WithoutUnit(const std::string& text) const
{
    // Only the display of a direct numeric entry holds the unit, shown behind the number until
    // the entry is edited.
    const std::string unit = " " + m_edit->GetFormatText();
    // A size of 1 is the separating blank alone, meaning there is no unit. With the unit "kg",
    // "12.5 kg" loses its last 3 characters and becomes "12.5".
    if (!IsNumericDirect() || unit.size() == 1 || !text.ends_with(unit)) {
        return text;
    }
    return text.substr(0, text.size() - unit.size());
}

// In a direct numeric entry the display already is the edit value, and copying m_edit over it
// would undo the typing.
void TypedKeyboardScreen::FollowEditValue()
{
    if (!IsNumericDirect()) {
        ShowEditValueOnDisplay();
    }
}

// Adds one character that has passed the format rules, and returns false with the text unchanged
// when it has no place. Refusals are reported for numbers only; a string entry ignores the
// character without a message.
bool TypedKeyboardScreen::AppendCharacter(std::string& text, char32_t ch)
{
    const auto refuse = [this] {
        if (IsNumericWorking()) {
            ReportRefusedEntry();
        }
        return false;
    };
    if (ch == U'.') {
        if (Keyboards::RefusesSecondPoint(GetKeyboardCode()) && text.find('.') != std::string::npos) {
            return refuse();
        }
    } else if (m_typedPoint.Active()) {
        return PlaceDecimal(text, ch);
    } else if (IsNumericDirect()) {
        const std::size_t point = text.find('.');
        // With 2 decimals "12.5" has one digit behind the point and takes another, while "12.50"
        // has two and refuses a 3.
        if (point != std::string::npos && text.size() - point - 1 >= Decimals()) {
            // "12.50" is 12.5: a 0 past the last place changes nothing and is taken as it stands.
            return ch == U'0' ? true : refuse();
        }
    }
    // The text is UTF-8, so one character can add several bytes.
    text += Keyboards::EncodeUtf8(ch);
    FixedPointStep(text);
    return true;
}

// Works on the caller's copy of the text, but m_typedPoint and the raw flag change at once.
// m_replacePending is only read here: the caller clears it after success, so a refused first
// character does not use up the replacement.
bool TypedKeyboardScreen::ApplyCharacter(std::string& text, char32_t ch)
{
    if (m_replacePending) {
        text = m_negativePending ? "-" : "";
        ForgetTypedPoint();
        UpdateModeIndicator(true);
    } else if (m_negativePending && IsNumericWorking() && !text.empty() && text.front() != '-' &&
               Keyboards::IsZeroEntry(text)) {
        // The sign typed on a zero entry, which the value's own text cannot show: the digits
        // typed next make a negative number.
        text.insert(0, 1, '-');
    }
    // Strings have no format rules; CanAppend is asked before the character is added.
    if (!IsNumericWorking()) {
        return CanAppend(text, ch) && AppendCharacter(text, ch);
    }
    using Keyboards::CharacterRule;
    switch (Keyboards::NumericCharacterRule(EditKind(), ch)) {
    case CharacterRule::Refused:
        ReportRefusedEntry();
        return false;
    case CharacterRule::ReplacesLoneZero:
        // Avoids leading zeros: a 5 typed on "0" gives "5", and on "-0" gives "-5", which keeps
        // the sign typed first.
        if (text == "0") {
            text.clear();
        } else if (text == "-0") {
            text = "-";
        }
        return AppendCharacter(text, ch);
    case CharacterRule::Added:
        return AppendCharacter(text, ch);
    case CharacterRule::AddedRaw:
        m_edit->SetRaw(true);
        return AppendCharacter(text, ch);
    // The key typed for the separator may be another character; the text gets a colon in any case.
    case CharacterRule::AsSeparator:
        return AppendCharacter(text, U':');
    case CharacterRule::DecimalPoint:
        if (!TakesDecimalPoint()) {
            // Dropping the point would turn 12.5 into 125: the operator is told instead.
            ReportRefusedPoint();
            return false;
        }
        // In fixed-point entry the point is not appended as a character. m_typedPoint works out
        // the whole new text and places the digits that follow.
        if (IsFixedPoint()) {
            return TypePoint(text);
        }
        // A point typed first gets a zero in front of it, so the text starts as "0.".
        if (text.empty() && !AppendCharacter(text, U'0')) {
            return false;
        }
        return AppendCharacter(text, U'.');
    }
    return false;
}

// Numeric entries send a minus to EnterMinus, since it sets a sign and is not appended. For other
// characters the text is changed on a copy and reaches the value only if it passes.
void TypedKeyboardScreen::EnterCharacter(char32_t ch)
{
    DisplayableValue* value = GetEditValue();
    if (value == nullptr) {
        return;
    }
    if (ch == U'-' && IsNumericWorking()) {
        EnterMinus();
        return;
    }
    std::string text = value->GetText(true);
    const std::string before = text;
    // ApplyCharacter may already have moved the typed point when HoldsExactly refuses the result,
    // so its state is kept here and put back together with the old text.
    const Keyboards::TypedPointEntry typedPoint = m_typedPoint;
    const bool applied = ApplyCharacter(text, ch);
    if (applied && IsNumericWorking() && !HoldsExactly(text)) {
        // A digit the target's type cannot hold as shown: it would be stored as another value.
        m_typedPoint = typedPoint;
        ReportRefusedEntry();
        ShowEntry(before);
        return;
    }
    if (applied) {
        const bool digit = ch >= U'0' && ch <= U'9';
        if (!value->SetFromText(text) && digit && IsNumericWorking() && !IsNumericDirect()) {
            // A digit past the working type's range: the entry keeps its value, and says so.
            ReportRefusedEntry();
        }
        m_replacePending = false;
        // A sign typed first stays until a digit other than 0 gives the entry a value.
        m_negativePending = m_negativePending && Keyboards::IsZeroEntry(text);
    }
    ShowEntry(text);
}

void TypedKeyboardScreen::Backspace()
{
    DisplayableValue* value = GetEditValue();
    if (value == nullptr) {
        return;
    }
    if (IsMasked() && !IsRevealed()) {
        // A hidden entry cannot be seen to be shortened: it is cleared.
        Clear();
        return;
    }
    EntryChanged();
    // The unit goes first; otherwise a backspace on "12.5 kg" would take the g and not the 5.
    std::string text = WithoutUnit(value->GetText(true));
    if (!text.empty()) {
        if (m_typedPoint.Active()) {
            text = m_typedPoint.Backspace(text, Decimals());
        } else {
            text = Keyboards::RemoveLastCharacter(text, IsNumericWorking() ? EditKind() : std::uint8_t{6});
            FixedPointStep(text);
        }
        // An emptied number becomes zero, so that Enter still has a number to write. A string may
        // stay empty.
        if (IsNumericWorking() && text.empty()) {
            text = "0";
        }
        value->SetFromText(text);
        // Also an emptied text: the display would keep the last character while Enter wrote
        // nothing.
        FollowEditValue();
    }
    // After a backspace the operator is editing the old value, so the next character has to
    // continue it and not replace it.
    m_replacePending = false;
}

void TypedKeyboardScreen::Clear()
{
    DisplayableValue* value = GetEditValue();
    if (value == nullptr) {
        return;
    }
    m_replacePending = false;
    m_negativePending = false;
    ForgetTypedPoint();
    EntryChanged();
    // Only a password is cleared to an empty text; other entries, strings included, start again
    // from "0", which a numeric format that replaces a lone zero drops at the next digit.
    std::string text = IsPasswordTarget() ? "" : "0";
    FixedPointStep(text);
    if (!value->SetFromText(text)) {
        text = value->GetText(true);
    }
    UpdateModeIndicator(true);
    FollowEditValue();
}

// Flips the sign the display shows: "5" becomes "-5" and then "5" again, and an empty entry
// becomes "-". On a string the key adds a "-" character at the end, and if m_edit refuses it the
// display goes back to the text of m_edit.
void TypedKeyboardScreen::ToggleSign()
{
    if (GetEditValue() == nullptr) {
        return;
    }
    DisplayableValue& display = *GetDisplayValue();
    if (!IsNumericWorking()) {
        if (m_edit->SetFromText(display.GetText(true) + "-")) {
            ShowEditValueOnDisplay();
        } else {
            display.SetFromText(m_edit->GetText(true));
        }
        m_replacePending = false;
        return;
    }
    if (!m_working->IsSigned()) {
        // "-5" on a value that cannot be negative would be written as 5.
        ReportRefusedEntry();
        return;
    }
    const std::string text = display.GetText(true);
    ShowSign(text.empty() || text.front() != '-');
}

void TypedKeyboardScreen::NegateWorking()
{
    switch (m_wideKind) {
    case WideKind::Signed:
        // Two's complement without overflow: the smallest number stays itself.
        m_working->SetFromInt64(
            static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(m_working->AsInt64())));
        break;
    case WideKind::Floating: m_working->SetFromDouble(-m_working->AsDouble()); break;
    // ToggleSign and EnterMinus refuse a sign on an unsigned value before it gets this far.
    case WideKind::Unsigned: break;
    }
}

// Sets the sign and does not flip it, so a repeated call with the same argument leaves the text
// unchanged.
void TypedKeyboardScreen::ShowSign(bool negative)
{
    DisplayableValue& display = *GetDisplayValue();
    std::string text = display.GetText(true);
    const bool shownNegative = !text.empty() && text.front() == '-';
    if (shownNegative) {
        text.erase(0, 1);
    }
    if (negative) {
        text.insert(0, 1, '-');
    }
    if (IsNumericDirect() && negative != shownNegative) {
        // The text shown is what Enter writes; the working value is where a step key starts, and
        // a step after the sign starts from the number the sign turned, not from the one before.
        NegateWorking();
    }
    // The sign pending for the digits typed next follows the sign shown: a sign removed but still
    // pending made the next digits negative although the entry showed none.
    m_negativePending = negative;
    if (!IsNumericDirect()) {
        m_edit->SetFromText(text);
    }
    // The display gets the text itself and not what m_edit made of it: an integer holds "-0" as 0,
    // and the operator would not see the sign just typed.
    display.SetFromText(text);
}

// True while the next digit starts a new number, either because it replaces the old value or
// because the entry is still zero. Only then can a minus be a sign typed first.
bool TypedKeyboardScreen::BeforeAnyDigit()
{
    return m_replacePending || Keyboards::IsZeroEntry(GetEditValue()->GetText(true));
}

void TypedKeyboardScreen::EnterMinus()
{
    const std::string text = GetEditValue()->GetText(true);
    if (!m_working->IsSigned() || !BeforeAnyDigit()) {
        // A minus inside a number has no meaning; on a value that cannot be negative it would
        // be dropped.
        ReportRefusedEntry();
        return;
    }
    // A minus typed first makes the new value negative whatever the value shown; typed again it
    // changes nothing.
    const bool shownNegative = !text.empty() && text.front() == '-';
    // While a replacement is pending, the sign shown belongs to the old value and does not count.
    // With -50 shown, a minus sets m_negativePending and leaves "-50" on display; a 1 then starts
    // from "-" and gives "-1". A second minus finds the flag set and does nothing.
    const bool negative = m_replacePending ? m_negativePending : m_negativePending || shownNegative;
    if (!negative) {
        ShowSign(true);
    }
}

// A direct numeric entry ignores whole texts. For other entries the text is cut to fit the target
// first, and the same cut text goes to the value and the display.
void TypedKeyboardScreen::SetString(const std::string& text)
{
    DisplayableValue* value = GetEditValue();
    if (value == nullptr || IsNumericDirect()) {
        return;
    }
    ForgetTypedPoint();
    EntryChanged();
    const std::string cut = FitToTarget(text);
    value->SetFromText(cut);
    GetDisplayValue()->SetFromText(cut);
    UpdateModeIndicator(true);
    m_replacePending = false;
}

// Sets m_working whatever the keyboard code is and then rewrites the display, so the typed text of
// a direct entry is replaced as well.
void TypedKeyboardScreen::SetValue(double number)
{
    if (m_edit == nullptr) {
        return;
    }
    UpdateModeIndicator(true);
    ForgetTypedPoint();
    EntryChanged();
    m_working->SetFromDouble(number);
    ShowEditValueOnDisplay();
}

// Times are stored as decimal digit groups, so a step over 59 has to skip 40. Upwards, 1259
// becomes 1260 and with 40 more 1300; downwards, 1300 becomes 1299 and with 40 less 1259.
// TimeCarryStep returns 0 when no correction is needed.
void TypedKeyboardScreen::StepTimeCarry(TagValue& copy, bool up) const
{
    const auto carry = [&copy, up](std::int64_t divisor, std::uint32_t step) {
        if (const std::uint32_t s = Keyboards::TimeCarryStep(copy.AsInt64(), divisor, step); s != 0) {
            up ? copy.IncrementBy(s, true) : copy.DecrementBy(s, true);
        }
    };
    switch (EditKind()) {
    case NumberFormat::HoursMinutes:
    case NumberFormat::MinutesSeconds:
        carry(1, 40);
        break;
    case NumberFormat::HoursMinutesSeconds:
        // The seconds have to be corrected before the minutes, because their carry can bring the
        // minutes to 60: 125959 plus 1 is 125960, then 126000, and only the 4000 makes it 130000.
        carry(1, 40);
        carry(100, 4000);
        break;
    case NumberFormat::MinutesSecondsMilliseconds:
        carry(1000, 40000);
        break;
    default:
        break;
    }
}

// Steps a copy and hands its formatted text to m_edit, so the working value never holds a halfway
// number such as 1260 in a time. If m_edit refuses the result, the display shows the value it
// still has.
bool TypedKeyboardScreen::IncDec(bool up, bool stepOfOne, bool echo)
{
    if (!IsNumericWorking()) {
        return true;
    }
    ForgetTypedPoint();
    std::unique_ptr<TagValue> copy = m_working->Clone();
    copy->SetLimitCheck(m_working->IsLimitCheckOn());
    const bool oldCheck = m_working->SetLimitCheck(true);
    // BCD digits have to be stepped as a plain number: 0x19 stands for 19, becomes 20 and is
    // stored as 0x20, while adding 1 directly would give 0x1A, which is no BCD number.
    const bool bcd = EditKind() == NumberFormat::Bcd;
    if (bcd) {
        copy->SetFromInt64(BcdToBinary(copy->AsInt64()));
    }
    const std::uint32_t step = stepOfOne ? 1 : 10;
    up ? copy->IncrementBy(step, true) : copy->DecrementBy(step, true);
    if (bcd) {
        copy->SetFromInt64(BinaryToBcd(copy->AsInt64()));
    }
    StepTimeCarry(*copy, up);
    DisplayableValue copyView(copy.get(), m_edit->GetKind(), m_edit->GetFormatTable(), m_edit->GetFormatIndex(), 0);
    // The copy has to write its text in the same mode in which m_edit reads it.
    copyView.SetRaw(m_edit->IsRaw());
    m_edit->SetFromText(copyView.GetText(true));
    ShowEditValueOnDisplay();
    if (IsInPlace() && GetTargetObject() != nullptr) {
        DisplayableValue* own = GetTargetObject()->GetPreviousTagRef();
        // Only the echo form writes the step through to the target's own value; the target helper
        // runs in both forms.
        if (echo && own != nullptr && own->GetValue() != nullptr) {
            SetWide(*own->GetValue(), *m_working);
        }
        RunTargetHelper();
    }
    // Put back, because the check was switched on for this step alone.
    m_working->SetLimitCheck(oldCheck);
    return true;
}

void TypedKeyboardScreen::EchoToTarget()
{
    if (!IsInPlace() || GetTargetObject() == nullptr) {
        return;
    }
    // The target's own value holder, replaced while it shows the edit value; never written
    // through a missing one.
    DisplayableValue* own = GetTargetObject()->GetPreviousTagRef();
    if (own != nullptr && GetEditValue() != nullptr) {
        own->SetFromText(GetEditValue()->GetText(true));
    }
}

void TypedKeyboardScreen::BackspaceEcho()
{
    Backspace();
    EchoToTarget();
}

// A string or unsigned entry returns before ToggleSign is reached, so there is no refusal message
// here.
void TypedKeyboardScreen::ToggleSignEcho()
{
    if (!IsNumericWorking() || !m_working->IsSigned()) {
        return;
    }
    // The check is on during both the edit and the echo, and then returns to its former state. A
    // return added in between would leave it on for later typing.
    const bool oldCheck = m_working->SetLimitCheck(true);
    ToggleSign();
    EchoToTarget();
    m_working->SetLimitCheck(oldCheck);
}

void TypedKeyboardScreen::ClearEcho()
{
    const bool oldCheck = m_working->SetLimitCheck(true);
    Clear();
    EchoToTarget();
    m_working->SetLimitCheck(oldCheck);
}

void TypedKeyboardScreen::EnterCharacterEcho(char32_t ch)
{
    const bool oldCheck = m_working->SetLimitCheck(true);
    EnterCharacter(ch);
    EchoToTarget();
    m_working->SetLimitCheck(oldCheck);
}

// Starts the entry over from the target. Raw is switched off while format and value are copied and
// shown, then switched on for the reading back, as in Open. Without a target value the working
// value stays as it was.
void TypedKeyboardScreen::ReloadFromTarget()
{
    ForgetTypedPoint();
    EntryChanged();
    m_edit->SetRaw(false);
    DisplayableValue* target = GetTargetValue();
    m_edit->CopyFormat(target);
    m_edit->SetLabelLayout(EditLayout(m_edit->GetLabelLayout()));
    if (target != nullptr && target->GetValue() != nullptr) {
        TagValue& value = *target->GetValue();
        // Durations are asked for first and travel as text in the target's format; other numbers
        // are copied in the wide type without passing through a text.
        if (value.IsDuration()) {
            m_edit->SetFromText(target->GetText(true));
        } else if (value.IsNumeric()) {
            SetWide(*m_working, value);
        } else if (value.IsString()) {
            // Characters behind the terminator are not part of the entry: "AB", a NUL and "XY"
            // load as "AB". A text without a NUL is taken whole.
            m_working->SetFromString(UpToNul(target->GetText(true)));
        }
    }
    ShowEditValueOnDisplay();
    m_edit->SetRaw(true);
    m_edit->SetFromText(GetDisplayValue()->GetText(true));
    // A selection list's chosen row is the entry, also before the operator touches a row.
    UpdateListTarget();
}

void TypedKeyboardScreen::RefreshDisplay()
{
    if (!IsNumericDirect()) {
        ShowEditValueOnDisplay();
    }
    if (TagValue* shown = GetDisplayValue()->GetValue()) {
        // Announced even when the text is the same, so that observers of the display are told on
        // every refresh.
        shown->GetData()->NotifyChanged();
    }
}

void TypedKeyboardScreen::RefreshSubscribers()
{
    KeyboardScreenBase::RefreshSubscribers();
    DisplayableValue* target = GetTargetValue();
    // Limits are not bound for durations, which AcceptEntry does not check against them either.
    const bool limitsShown = target != nullptr && target->GetValue() != nullptr && !target->GetValue()->IsDuration();
    for (const auto& [child, id] : Subscribers()) {
        if ((id == Keyboards::kShowMinimum || id == Keyboards::kShowMaximum) && limitsShown) {
            BindChild(*child, id == Keyboards::kShowMinimum ? GetMinimumValue() : GetMaximumValue(), true, false);
        } else if (id == Keyboards::kShowEntry) {
            const bool hidden = IsPasswordTarget();
            // Compared before the new state is stored, so the binding learns that the entry has
            // just become hidden or visible.
            const bool changed = hidden != GetLastHiddenState();
            SetLastHiddenState(hidden);
            BindChild(*child, GetDisplayValue(), false, changed);
            SetValueSubscriber(child);
        }
    }
}

// Returns true when the working value lies within the limit, or when no copy can be made to
// compare with. Otherwise the limit becomes the entry: with a maximum of 100, an entry of 250
// turns into 100, which is shown and reported.
bool TypedKeyboardScreen::ClampTo(DisplayableValue& limit, bool above)
{
    std::unique_ptr<DisplayableValue> copy = m_edit->Clone();
    if (!copy) {
        return true;
    }
    copy->SetRaw(true);
    // The limit is read through the format of the edit value, so that both sides of the comparison
    // are in the same units.
    copy->SetFromText(limit.GetText(true));
    const TagValue& bound = *copy->GetValue();
    bool outside = false;
    bool negative = false;
    switch (m_wideKind) {
    case WideKind::Signed:
        outside = above ? m_working->AsInt64() > bound.AsInt64() : m_working->AsInt64() < bound.AsInt64();
        negative = bound.AsInt64() < 0;
        break;
    case WideKind::Unsigned:
        outside = above ? m_working->AsUInt64() > bound.AsUInt64() : m_working->AsUInt64() < bound.AsUInt64();
        break;
    case WideKind::Floating:
        outside = above ? m_working->AsDouble() > bound.AsDouble() : m_working->AsDouble() < bound.AsDouble();
        negative = bound.AsDouble() < 0.0;
        break;
    }
    if (!outside) {
        return true;
    }
    SetWide(*m_working, bound);
    const std::string unit = m_edit->GetFormatText();
    const std::string text = m_edit->GetText(true);
    GetDisplayValue()->SetFromText(m_edit->GetLabelLayout() != 0 && !unit.empty() ? text + " " + unit : text);
    SetNegativePending(negative);
    // The next digit replaces the limit just shown; without this it would be appended to it.
    m_replacePending = true;
    ReportClampedEntry();
    return false;
}

bool TypedKeyboardScreen::CheckLimits()
{
    // The maximum goes first, and after it has clamped the minimum is not tested, so there is at
    // most one message for each Enter.
    return ClampTo(*GetMaximumValue(), true) && ClampTo(*GetMinimumValue(), false);
}

// Brings working value, display and the returned text into agreement, and has to run before
// CheckLimits, which looks at the working value alone.
std::string TypedKeyboardScreen::TakeEntry(const std::string& entry)
{
    std::string text = Keyboards::WithoutSignOfZero(entry);
    if (text.empty()) {
        text = "0"; // a lone "-" stands for zero
    }
    const bool decimal = EditKind() == NumberFormat::Decimal || EditKind() == NumberFormat::DecimalWithPoint;
    if (IsNumericDirect()) {
        // The typed text is the value, point and all: the working value, which the limits are
        // checked on, is what it says (an integer in units of its last decimal), and a text
        // without a point is written as the whole number it shows.
        if (m_working->IsFloatingPoint()) {
            m_edit->SetFromText(text);
        } else {
            // With 2 decimals a typed "12.5" becomes 1250 in the working value, while "12.50" is
            // shown and returned for writing.
            m_edit->SetFromText(Keyboards::ToUnitsOfLastDecimal(text, Decimals()));
            if (decimal && Decimals() > 0) {
                text = Keyboards::WithDecimals(text, Decimals());
            }
        }
        GetDisplayValue()->SetFromText(text);
    } else {
        if (text != entry) {
            m_edit->SetFromText(text);
        }
        // A floating working value keeps a minus zero (its setter sees no change), which its text
        // shows: neither the display nor the target gets that sign.
        ShowEditValueOnDisplay();
        GetDisplayValue()->SetFromText(Keyboards::WithoutSignOfZero(GetDisplayValue()->GetText(true)));
        text = Keyboards::WithoutSignOfZero(m_edit->GetText(true));
    }
    return text;
}

// Without commit nothing is checked or written and only the closing steps run. Clamped, refused or
// failed entries return before those steps, so the entry stays in raw mode and in place and can be
// corrected.
AcceptOutcome TypedKeyboardScreen::AcceptEntry(bool commit)
{
    AcceptOutcome outcome = AcceptOutcome::NothingToDo;
    if (commit && GetTargetValue() != nullptr) {
        std::string text = GetEditText();
        if (IsNumericWorking() && !IsTargetDuration(GetTargetValue())) {
            text = TakeEntry(text);
        }
        if (!IsTargetDuration(GetTargetValue()) && IsNumericWorking() && !CheckLimits()) {
            return AcceptOutcome::Clamped;
        }
        if (EditKind() == NumberFormat::MinutesColonSeconds && IsNumericWorking()) {
            // The last two digits are the seconds: 1275 leaves 75 and is refused, 1259 leaves 59
            // and passes. The remainder needs an integer, so a floating value loses its fraction
            // first.
            const std::int64_t value = m_working->IsFloatingPoint() ? static_cast<std::int64_t>(m_working->AsDouble())
                                                                    : m_working->AsInt64();
            if (value % 100 > 59) {
                ReportRefusedEntry();
                return AcceptOutcome::Refused;
            }
        }
        // A direct entry writes the typed text, since m_edit does not follow it in every case;
        // other entries write what m_edit holds, without the sign of a zero.
        outcome = WriteEntry(m_directText ? text : Keyboards::WithoutSignOfZero(m_edit->GetText(true)));
        if (!MayClose(outcome)) {
            return outcome;
        }
    }
    if (EditKind() != NumberFormat::MinutesColonSeconds) {
        m_edit->SetRaw(false);
    }
    if (IsInPlace() && GetTargetObject() != nullptr) {
        EndShowEditValueInTarget();
    }
    return outcome;
}

// Maps a hardware character to a keyboard function and runs it. The result is true even for a
// character that was refused or ignored, so it counts as handled. Control characters without a
// function are dropped silently.
bool TypedKeyboardScreen::DoChar(char32_t character, uint32_t, uint32_t)
{
    std::optional<std::uint16_t> enterValue;
    if (const auto found = KeyFunctions().find(Keyboards::kAcceptWithValue); found != KeyFunctions().end()) {
        enterValue = found->second;
    }
    if (const auto call = Keyboards::MapHardwareCharacter(Keyboards::KeyFamily::Typed, GetKeyboardCode(), GetKind(),
                                                          character, enterValue)) {
        if (call->functionId == Keyboards::kSign && character == U'-' && IsNumericWorking() && BeforeAnyDigit()) {
            // A "-" typed before the digits means a negative number, whatever sign the old value
            // shows: flipping that sign turned "-12" typed over -50 into 12.
            RunFunction(Keyboards::kEnterKey, call->argument);
        } else {
            RunFunction(call->functionId, call->argument);
        }
    } else if (Keyboards::IsPrintable(character)) {
        // "1e30" must not become 130: a character the entry cannot take is refused for all to see.
        ReportRefusedEntry();
    }
    return true;
}

BoolKeyboardScreen::BoolKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                       uint16_t screenId, uint16_t kind, ScreenObjectCommon* targetObject,
                                       DisplayableValue* targetValue, bool stringFlag,
                                       const KeyboardServices& services)
    : TypedKeyboardScreen(parent, projectRoot, rect, screenId, kind, targetObject, targetValue, stringFlag, services,
                          WideKind::Unsigned)
{
}

BoolKeyboardScreen::~BoolKeyboardScreen() = default;

// The limits are 0 and 1 whatever the target says, also when a limit tag changes. The format is
// copied so that both are shown the way the target shows its value.
void BoolKeyboardScreen::ApplyTypeLimits()
{
    GetMinimumValue()->CopyFormat(GetTargetValue());
    GetMinimumValue()->GetValue()->SetFromInt8(0);
    GetMaximumValue()->CopyFormat(GetTargetValue());
    GetMaximumValue()->GetValue()->SetFromInt8(1);
}
