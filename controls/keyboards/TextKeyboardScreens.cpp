/*
 * Runs the on-screen keyboards that edit a tag's value as text or as a number. Open builds a
 * separate entry value from the target and binds the keyboard's displays to it. Key functions and
 * hardware characters then change that entry, and AcceptEntry checks it where the keyboard has
 * checks and writes its labeled text to the target. The keyboards share m_replacePending: while it
 * is set, the next accepted character starts a new entry instead of extending the old one. Values
 * must be in place before RefreshSubscribers, because the displays are bound to the value objects
 * themselves.
 */
#include "controls/keyboards/TextKeyboardScreens.h"

#include "controls/keyboards/EntryText.h"
#include "controls/keyboards/HardwareKeys.h"
#include "controls/keyboards/ImageValueTarget.h"
#include "controls/keyboards/KeyboardCodes.h"
#include "controls/keyboards/TargetLimits.h"
#include "platform/kit/CGUIEventHandler.h"
#include "objects/core/ScreenObjectCommon.h"
#include "tags/DisplayableValue.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/StringTagValue.h"
#include "tags/ValueFormatting.h"
#include "utility/SystemMessagePosters.h"

namespace {

constexpr std::uint16_t kTextLength = 255;

std::unique_ptr<DisplayableValue> TextView(std::unique_ptr<TagValue> value, const DisplayableValue* format)
{
    auto view = std::make_unique<DisplayableValue>(std::move(value), NumberFormat::Decimal, nullptr, 0, 0);
    view->CopyFormat(format);
    return view;
}

// Keeps the target's signedness but not its width. For a signed 16-bit target the entry is 64 bits
// wide, so a typed 40000 can be held and compared with a maximum of 32767 instead of overflowing
// first.
std::unique_ptr<TagValue> WideValueFor(const TagValue& target)
{
    if (target.IsFloatingPoint()) {
        return MakeNumericValueDouble(0.0);
    }
    if (target.IsSigned()) {
        return MakeNumericValueS64(0);
    }
    return MakeNumericValueU64(0);
}

// The source's type picks both the getter and the setter, so a 64-bit integer does not pass
// through a double on its way out. As a double, 9007199254740993 would become 9007199254740992.
void CopyNumber(TagValue& to, const TagValue& from)
{
    if (from.IsFloatingPoint()) {
        to.SetFromDouble(from.AsDouble());
    } else if (from.IsSigned()) {
        to.SetFromInt64(from.AsInt64());
    } else {
        to.SetFromUInt64(from.AsUInt64());
    }
}

// Empty text passes too, which the numeric EnterCharacter relies on after PrepareEditText has
// cleared the text. With minusToo "-0.00" passes; without it the minus alone makes the answer
// false.
bool OnlyZerosAndPoints(const std::string& text, bool minusToo)
{
    for (char c : text) {
        if (c != '0' && c != '.' && !(minusToo && c == '-')) {
            return false;
        }
    }
    return true;
}

// A text without a NUL is kept whole, since find then gives npos. "ab", NUL, "cd" becomes "ab".
std::string UpToNulText(const std::string& text) { return text.substr(0, text.find('\0')); }

} // namespace

// --- TextKeyboardScreenBase ---

TextKeyboardScreenBase::TextKeyboardScreenBase(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                               const CGUIRect& rect, uint16_t screenId, uint16_t kind,
                                               const KeyboardServices& services)
    : KeyboardScreenBase(parent, projectRoot, rect, screenId, kind, nullptr, nullptr, services)
{
    // The entry and both limits exist from construction on. Methods below call GetDisplayValue()
    // without a null check and test just the tag value inside it, so a display value must be set
    // at all times.
    SetDisplayValue(TextView(CreateLocalStringValue(kTextLength, DataModel::StrEncoding::Utf8), nullptr));
    SetMinimumValue(TextView(MakeNumericValueS64(0), nullptr));
    SetMaximumValue(TextView(MakeNumericValueS64(0), nullptr));
    SetDisabled(false);
    SetAnchorRect(CGUIRect());
}

TextKeyboardScreenBase::~TextKeyboardScreenBase()
{
    // The class is named in the call because a derived override is out of reach once this
    // destructor runs. A derived class that owns something the displays observe has to unbind it
    // in its own destructor.
    TextKeyboardScreenBase::EndEntry();
    CloseKeyboard();
}

std::uint8_t TextKeyboardScreenBase::TargetKind() const
{
    return GetTargetValue() != nullptr ? GetTargetValue()->GetKind() : std::uint8_t{0};
}

// Builds the entry value in the target's format and fills it from the target. It needs m_timeKind
// to be set already. The duration test comes before the numeric one, so a duration takes the first
// branch whatever IsNumeric() says. A target without a tag value leaves the current entry value in
// place.
void TextKeyboardScreenBase::OpenOnTarget(DisplayableValue& target)
{
    TagValue* value = target.GetValue();
    m_auxiliary.reset();
    if (value == nullptr) {
        return;
    }
    if (value->IsDuration()) {
        SetDisplayValue(TextView(MakeNumericValueS64(0), &target));
        GetDisplayValue()->SetFromText(target.GetText(true));
        m_auxiliary = TextView(MakeNumericValueU64(0), nullptr);
    } else if (value->IsNumeric()) {
        // For kind 0 and the time kinds a wide copy with the target's format stands between target
        // and entry. The entry is then filled from the text of that copy, and ReloadFromTarget
        // goes the same way as long as m_auxiliary exists.
        if (target.GetKind() == 0 || m_timeKind) {
            m_auxiliary = TextView(WideValueFor(*value), &target);
            CopyNumber(*m_auxiliary->GetValue(), *value);
        }
        // An integer target that has a format entry is edited as a double, unless it is of a time
        // kind. The others keep the wide type that matches their own.
        const bool floating = value->IsFloatingPoint() || (target.GetFormatEntry() != nullptr && !m_timeKind);
        SetDisplayValue(TextView(floating ? MakeNumericValueDouble(0.0) : WideValueFor(*value), &target));
        if (m_auxiliary) {
            GetDisplayValue()->SetFromText(m_auxiliary->GetText(true));
            if (target.GetLabelLayout() > 1) {
                m_auxiliary->SetLabelLayout(4);
            }
        } else {
            GetDisplayValue()->AssignValueFrom(target);
        }
    } else if (value->IsString()) {
        SetDisplayValue(TextView(CreateLocalStringValue(kTextLength, DataModel::StrEncoding::Utf8), &target));
        GetDisplayValue()->SetFromText(UpToNulText(target.GetText(true)));
    }
    if (m_cursorShown) {
        // The cursor is a byte offset into the UTF-8 text, not a character count. Here it goes
        // behind the last character.
        m_cursor = GetDisplayValue()->GetText(true).size();
    }
    if (target.GetLabelLayout() > 1) {
        GetDisplayValue()->SetLabelLayout(4);
    }
}

void TextKeyboardScreenBase::Open(CGUICompositeObject*, DisplayableValue* targetValue, ScreenObjectCommon* targetObject,
                                  KeyboardCompletion* completion, const CGUIRect* rect)
{
    SetEntryActive(true);
    if (!IsInPlace()) {
        CGUIEventHandler::GetInstance().AddModalObject(this);
    }
    SetTargetValue(targetValue);
    // Has to come before OpenOnTarget, which reads m_timeKind when it chooses the type of the
    // entry value.
    m_timeKind = targetValue != nullptr && Keyboards::IsTimeKind(targetValue->GetKind());
    if (targetValue != nullptr) {
        OpenOnTarget(*targetValue);
    }
    AttachTarget(targetValue, targetObject, completion, rect);
    // The target's old content is shown first, and the first accepted character replaces it. With
    // 25 shown, typing 7 gives 7 and not 257.
    m_replacePending = targetValue != nullptr;
    if (IsInPlace() && targetObject != nullptr) {
        ShowEditValueInTarget(GetDisplayValue());
    }
    UpdateListTarget();
    // Comes after OpenOnTarget, which may have replaced the display value. Binding earlier would
    // tie the displays to a value that is no longer the entry.
    RefreshSubscribers();
    EndDeferralAll();
}

void TextKeyboardScreenBase::EndEntry()
{
    // Makes a repeated call harmless: the destructor calls this too, whether or not an entry is
    // open.
    if (!IsEntryActive()) {
        return;
    }
    DetachTarget();
    UnbindSubscribers();
}

void TextKeyboardScreenBase::SetLimitCheck(bool on)
{
    if (TagValue* value = GetDisplayValue()->GetValue()) {
        value->SetLimitCheck(on);
    }
}

std::string TextKeyboardScreenBase::GetEditText() { return GetEditValue()->GetText(true); }

void TextKeyboardScreenBase::SetEditText(const std::string& text)
{
    if (m_cursorShown) {
        m_cursor = text.size();
    }
    GetEditValue()->SetFromText(text);
}

AcceptOutcome TextKeyboardScreenBase::AcceptEntry(bool commit)
{
    AcceptOutcome outcome = AcceptOutcome::NothingToDo;
    // Without commit, or without a target, nothing is written and the outcome stays NothingToDo.
    // After a write MayClose decides from the outcome whether the edited object is released;
    // otherwise the entry stays open.
    if (commit && GetTargetValue() != nullptr) {
        outcome = WriteEntry(GetDisplayValue()->GetLabeledText());
    }
    if (MayClose(outcome)) {
        ReleaseEditedObject();
    }
    return outcome;
}

void TextKeyboardScreenBase::SetString(const std::string& text)
{
    DisplayableValue* target = GetTargetValue();
    // In this base version the call has an effect just for an in-place keyboard on a string
    // target. The alphanumeric keyboard's own version has no such condition.
    if (!IsInPlace() || target == nullptr || target->GetValue() == nullptr || !target->GetValue()->IsString()) {
        return;
    }
    const std::string cut = FitToTarget(text);
    m_cursor = cut.size();
    GetDisplayValue()->SetFromText(cut);
}

void TextKeyboardScreenBase::SetValue(double number)
{
    DisplayableValue* target = GetTargetValue();
    if (!IsInPlace() || target == nullptr || target->GetValue() == nullptr || !target->GetValue()->IsNumeric()) {
        return;
    }
    // The number is formatted in a clone of the entry value, so it takes on the entry's format
    // without disturbing what is shown. The resulting text goes through SetShownText like typed
    // text. If no clone can be made, the entry stays as it was.
    std::unique_ptr<DisplayableValue> copy = GetDisplayValue()->Clone();
    if (copy) {
        copy->GetValue()->SetFromDouble(number);
        SetShownText(copy->GetText(true));
    }
}

void TextKeyboardScreenBase::ReloadFromTarget()
{
    DisplayableValue* target = GetTargetValue();
    DisplayableValue* edited = GetEditValue();
    if (target == nullptr || edited == nullptr || target->GetValue() == nullptr) {
        return;
    }
    // The branches follow those of OpenOnTarget, in the same order, but refill the existing entry
    // value instead of making a new one. The displays bound to it therefore stay valid.
    TagValue& value = *target->GetValue();
    if (value.IsDuration()) {
        edited->SetFromText(target->GetText(true));
    } else if (value.IsString()) {
        edited->SetFromText(UpToNulText(target->GetText(true)));
    } else if (value.IsNumeric() && m_auxiliary) {
        CopyNumber(*m_auxiliary->GetValue(), value);
        edited->SetFromText(m_auxiliary->GetText(true));
    } else if (value.IsNumeric()) {
        edited->AssignValueFrom(*target);
    }
    // A selection list's chosen row is the entry, also before the operator touches a row.
    UpdateListTarget();
}

void TextKeyboardScreenBase::RefreshDisplay()
{
    // Notifies the observers even when the value itself is unchanged. MoveCursor depends on this:
    // it changes the cursor and leaves the text alone.
    if (TagValue* value = GetDisplayValue()->GetValue()) {
        value->GetData()->NotifyChanged();
    }
}

void TextKeyboardScreenBase::UnbindSubscribers()
{
    // m_bound holds plain pointers to the tags, so this must run while the observed values still
    // exist. Clearing the list afterwards lets the method be called again without effect.
    for (const auto& [child, tag] : m_bound) {
        RemoveTagObserver(tag, child);
    }
    m_bound.clear();
}

void TextKeyboardScreenBase::RefreshSubscribers()
{
    KeyboardScreenBase::RefreshSubscribers();
    // Old bindings go first, so a display is not registered twice when the subscribers are
    // refreshed during an entry.
    UnbindSubscribers();
    for (const auto& [child, id] : Subscribers()) {
        DisplayableValue* value = nullptr;
        if (id == Keyboards::kShowEntry) {
            // The limits are offered by the numeric family alone. On other keyboards a display
            // with a limit id gets no value and is skipped below, so its present helper stays.
            value = GetEditValue();
        } else if (IsNumericFamily() && id == Keyboards::kShowMinimum) {
            value = GetMinimumValue();
        } else if (IsNumericFamily() && id == Keyboards::kShowMaximum) {
            value = GetMaximumValue();
        }
        auto* common = dynamic_cast<ScreenObjectCommon*>(child);
        if (value == nullptr || common == nullptr) {
            continue;
        }
        ImageValueTarget* adapter = TargetAdapter(*child);
        common->ReleaseHelper();
        common->SetHelper(std::make_unique<ValueLinkBindingSimple>(this, adapter, value, IsPasswordTarget(),
                                                                   id != Keyboards::kShowEntry));
        if (TagValue* tag = value->GetValue()) {
            AddTagObserver(tag, adapter);
            // Remembers exactly the pair that was registered, because the keyboard's value may be
            // a different object by the time the observer is removed.
            m_bound.emplace_back(adapter, tag);
        }
        common->CallHelper();
        if (id == Keyboards::kShowEntry) {
            SetValueSubscriber(child);
            SetLastHiddenState(IsPasswordTarget());
        }
    }
}

std::size_t TextKeyboardScreenBase::CursorNext() const
{
    return Keyboards::NextCharacterBoundary(GetDisplayValue()->GetText(true), m_cursor);
}

std::size_t TextKeyboardScreenBase::CursorPrevious() const
{
    return Keyboards::PreviousCharacterBoundary(GetDisplayValue()->GetText(true), m_cursor);
}

void TextKeyboardScreenBase::MoveCursor(std::uint16_t functionId)
{
    std::size_t position = m_cursor;
    if (functionId == Keyboards::kCursorPrevious) {
        position = CursorPrevious();
    } else if (functionId == Keyboards::kCursorNext) {
        position = CursorNext();
    }
    if (position != m_cursor) {
        m_cursor = position;
        // Moving the cursor in a readable entry means the operator wants to edit it, so the next
        // character is inserted instead of replacing the text. A masked entry keeps the pending
        // replacement.
        if (!IsMasked()) {
            m_replacePending = false;
        }
        RefreshDisplay();
    }
}

void TextKeyboardScreenBase::SetShownText(const std::string& text) { GetDisplayValue()->SetFromText(text); }

void TextKeyboardScreenBase::PrepareEditText(std::string& text)
{
    // Clears the caller's copy of the text and leaves the entry value untouched. The flag stays
    // set as well: it is reset where the character is really taken, so a refused character does
    // not use up the replacement.
    if (m_replacePending) {
        text.clear();
        m_cursor = 0;
        UpdateModeIndicator(true);
    }
}

void TextKeyboardScreenBase::InsertCharacter(std::string& text, char32_t ch)
{
    const std::string bytes = Keyboards::EncodeUtf8(ch);
    const std::size_t before = m_cursor;
    // The cursor advances by bytes: with the cursor at 2 in "abcd", inserting a two-byte character
    // moves it to 4. A cursor beyond the text, or a keyboard without one, appends at the end.
    if (m_cursorShown && m_cursor <= text.size()) {
        text.insert(m_cursor, bytes);
        m_cursor += bytes.size();
    } else {
        text += bytes;
    }
    // If the value refuses the new text, the cursor goes back, as it would otherwise stand behind
    // a character that was not inserted.
    if (!GetEditValue()->SetFromText(text)) {
        m_cursor = before;
    }
    m_replacePending = false;
}

void TextKeyboardScreenBase::EchoToTarget()
{
    // Passes the running entry on to the edited object before it is accepted. Without an object,
    // or without a value from GetPreviousTagRef(), there is nothing to update.
    if (GetTargetObject() == nullptr) {
        return;
    }
    DisplayableValue* own = GetTargetObject()->GetPreviousTagRef();
    if (own != nullptr) {
        own->AssignValueFrom(*GetDisplayValue());
    }
}

bool TextKeyboardScreenBase::DoChar(char32_t character, uint32_t, uint32_t)
{
    std::optional<std::uint16_t> enterValue;
    // The argument configured for the accept-with-value key is handed to the mapping, so a
    // hardware character can trigger the same function with the same value as the key on the
    // screen.
    if (const auto found = KeyFunctions().find(Keyboards::kAcceptWithValue); found != KeyFunctions().end()) {
        enterValue = found->second;
    }
    const Keyboards::KeyFamily family = IsNumericFamily() ? Keyboards::KeyFamily::NumericText : Keyboards::KeyFamily::Text;
    if (const auto call = Keyboards::MapHardwareCharacter(family, GetKeyboardCode(), GetKind(), character, enterValue)) {
        RunFunction(call->functionId, call->argument);
    } else if (Keyboards::IsPrintable(character)) {
        // A printable character without a mapping is reported to the operator, while control
        // characters are dropped silently. In both cases the character counts as handled.
        ReportRefusedEntry();
    }
    return true;
}

bool TextKeyboardScreenBase::DoKeyDown(uint32_t keyIdentifier, uint32_t)
{
    const std::optional<std::uint16_t> id = Keyboards::MapCursorKey(keyIdentifier);
    // A key that is not a cursor key gives false without running a function.
    return id && RunFunction(*id, 0);
}

PlainKeyboardScreen::~PlainKeyboardScreen() = default;

// --- AlphaKeyboardScreen ---

AlphaKeyboardScreen::AlphaKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot, const CGUIRect& rect,
                                         uint16_t screenId, uint16_t kind, const KeyboardServices& services)
    : TextKeyboardScreenBase(parent, projectRoot, rect, screenId, kind, services)
{
    SetCursorShown(true);
}

AlphaKeyboardScreen::~AlphaKeyboardScreen() = default;

void AlphaKeyboardScreen::EnterCharacter(char32_t ch)
{
    DisplayableValue* display = GetDisplayValue();
    std::string text = display->GetText(true);
    // The character rules apply when the entry is a number. A point is taken once at most, and not
    // at all when the format has no decimals. These tests come before PrepareEditText, so a
    // character refused here leaves the cursor alone.
    if (display->GetValue() != nullptr && display->GetValue()->IsNumeric()) {
        const std::uint8_t kind = display->GetKind();
        if (ch == U'.') {
            if (display->GetFormatAttribute() == 0 || text.find('.') != std::string::npos) {
                return;
            }
        } else if (Keyboards::IsTimeKind(kind) ||
                   Keyboards::NumericCharacterRule(kind, ch) == Keyboards::CharacterRule::Refused) {
            return;
        }
    }
    PrepareEditText(text);
    if (CanAppend(text, ch)) {
        InsertCharacter(text, ch);
    }
}

void AlphaKeyboardScreen::Backspace()
{
    EntryChanged();
    // The operator cannot see which character would go, so a hidden entry is cleared as a whole.
    if (IsMasked() && !IsRevealed()) {
        Clear();
        return;
    }
    std::string text = GetDisplayValue()->GetText(true);
    // The cursor is limited to the text's length before it is used as an offset. The whole
    // character before it is erased: in "a" followed by a two-byte character, a cursor at 3 finds
    // the start at 1 and two bytes go.
    const std::size_t cursor = GetCursor() > text.size() ? text.size() : GetCursor();
    if (text.empty() || cursor == 0) {
        return;
    }
    const std::size_t start = Keyboards::PreviousCharacterBoundary(text, cursor);
    text.erase(start, cursor - start);
    SetCursor(start);
    GetDisplayValue()->SetFromText(text);
    m_replacePending = false;
}

void AlphaKeyboardScreen::Clear()
{
    EntryChanged();
    GetDisplayValue()->SetFromText("");
    SetCursor(0);
    m_replacePending = false;
    UpdateModeIndicator(true);
}

void AlphaKeyboardScreen::SetString(const std::string& text)
{
    // The cursor is set from the cut text, since the length of the full text could lie beyond the
    // end of what is shown.
    const std::string cut = FitToTarget(text);
    SetCursor(cut.size());
    GetDisplayValue()->SetFromText(cut);
    UpdateModeIndicator(true);
    m_replacePending = false;
}

void AlphaKeyboardScreen::BackspaceEcho()
{
    // The edit has to come first, because EchoToTarget copies whatever the entry holds at that
    // moment. The other echo methods keep the same order.
    Backspace();
    EchoToTarget();
}

void AlphaKeyboardScreen::ClearEcho()
{
    Clear();
    EchoToTarget();
}

void AlphaKeyboardScreen::EnterCharacterEcho(char32_t ch)
{
    EnterCharacter(ch);
    EchoToTarget();
}

// --- NumericKeyboardScreen ---

NumericKeyboardScreen::NumericKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                             const CGUIRect& rect, uint16_t screenId, uint16_t kind,
                                             const KeyboardServices& services)
    : TextKeyboardScreenBase(parent, projectRoot, rect, screenId, kind, services)
{
}

NumericKeyboardScreen::~NumericKeyboardScreen() = default;

void NumericKeyboardScreen::Open(CGUICompositeObject* owner, DisplayableValue* targetValue,
                                 ScreenObjectCommon* targetObject, KeyboardCompletion* completion, const CGUIRect* rect)
{
    // The limits are made before the base Open, which binds the minimum and maximum displays to
    // these objects. Made afterwards, the displays would still observe the previous ones.
    if (targetValue != nullptr && targetValue->GetValue() != nullptr && targetValue->GetValue()->IsNumeric()) {
        const TagValue& value = *targetValue->GetValue();
        SetMinimumValue(TextView(WideValueFor(value), targetValue));
        SetMaximumValue(TextView(WideValueFor(value), targetValue));
        GetMinimumValue()->SetLabelLayout(0);
        GetMaximumValue()->SetLabelLayout(0);
        CopyTargetLimits(value, *GetMinimumValue()->GetValue(), *GetMaximumValue()->GetValue());
    }
    TextKeyboardScreenBase::Open(owner, targetValue, targetObject, completion, rect);
    ForgetTypedPoint();
    // Read after the base Open, because the entry's text comes from the target there. The sign is
    // kept apart from the value since an integer zero cannot carry a minus.
    m_negative = GetDisplayValue()->GetText(true).starts_with("-");
    RefreshDisplay();
    if (TargetKind() == NumberFormat::MinutesColonSeconds) {
        GetDisplayValue()->SetRaw(true);
    }
    m_signEdited = false;
}

void NumericKeyboardScreen::SetShownText(const std::string& text)
{
    DisplayableValue* display = GetDisplayValue();
    std::string shown = text;
    // For a floating-point entry the digits are fitted to the format's decimals before they are
    // set, so a typed digit shifts in from the right. The display is refreshed even if the value
    // comes out the same.
    if (display->GetValue() != nullptr && display->GetValue()->IsFloatingPoint()) {
        shown = Keyboards::ApplyFixedPoint(shown, display->GetFormatAttribute());
    }
    display->SetFromText(shown);
    RefreshDisplay();
}

bool NumericKeyboardScreen::TakesTypedPoint() const
{
    const DisplayableValue* display = GetDisplayValue();
    const std::uint8_t kind = TargetKind();
    return display->GetValue() != nullptr && display->GetValue()->IsFloatingPoint() &&
           display->GetFormatAttribute() > 0 && kind != 6 && !Keyboards::IsTimeKind(kind);
}

bool NumericKeyboardScreen::EnterAtTypedPoint(std::string& text, char32_t ch)
{
    // False hands the character back to EnterCharacter. True means it was dealt with here, even if
    // it was refused. Digits come this way after a point has been typed; until then they shift in
    // behind the decimals.
    if (!TakesTypedPoint() || (ch != U'.' && !m_typedPoint.Active())) {
        return false;
    }
    const unsigned decimals = GetDisplayValue()->GetFormatAttribute();
    // When the old entry is being replaced the text is empty, and a pending minus would be lost.
    // Starting from "-" keeps it.
    const std::optional<std::string> next = ch == U'.'
                                                ? m_typedPoint.Point(text.empty() && m_negative ? "-" : text, decimals)
                                                : m_typedPoint.Digit(text, ch, decimals);
    if (!next) {
        ReportRefusedEntry();
        SetShownText(GetDisplayValue()->GetText(true));
        return true;
    }
    m_replacePending = false;
    SetShownText(*next);
    return true;
}

void NumericKeyboardScreen::EnterCharacter(char32_t ch)
{
    std::string text = GetDisplayValue()->GetText(true);
    // Must happen before the text is replaced, or the first digit of the new entry would be taken
    // as a further decimal of the old one.
    if (m_replacePending) {
        ForgetTypedPoint();
    }
    PrepareEditText(text);
    if (EnterAtTypedPoint(text, ch)) {
        return;
    }
    const std::uint8_t kind = TargetKind();
    bool passes = false;
    if (kind == 6) {
        passes = true;
    } else if (ch != U'.') {
        const Keyboards::CharacterRule rule = Keyboards::NumericCharacterRule(kind, ch);
        passes = rule != Keyboards::CharacterRule::Refused;
        if (rule == Keyboards::CharacterRule::ReplacesLoneZero && OnlyZerosAndPoints(text, false)) {
            // A minus counts here if the operator set it for this entry. Replacing -5 by typing 7
            // clears the text and drops the old sign, giving 7. Pressing the sign key on 0 first
            // sets m_signEdited, so typing 7 then gives -7.
            if (!m_signEdited) {
                m_negative = false;
            }
            text = m_negative ? "-" : "";
        }
    }
    if (!passes) {
        if (ch == U'.' && !Keyboards::IsTimeKind(kind) && kind != NumberFormat::DecimalWithPoint &&
            GetDisplayValue()->GetFormatAttribute() == 0) {
            // Digits shift in behind the decimals; without any, the digits after the point would
            // make another number of the entry: the operator is told.
            ReportRefusedPoint();
        } else {
            ReportRefusedEntry();
        }
        // Sets the entry's own text again; the local text may already have been cleared for the
        // replacement.
        SetShownText(GetDisplayValue()->GetText(true));
        return;
    }
    text += Keyboards::EncodeUtf8(ch);
    m_replacePending = false;
    SetShownText(text);
}

void NumericKeyboardScreen::ToggleSign()
{
    TagValue* value = GetDisplayValue()->GetValue();
    if (value == nullptr || !value->IsSigned()) {
        return;
    }
    std::string text = GetDisplayValue()->GetText(true);
    // m_negative is switched along with the text because the minus of "-0" is lost once an integer
    // value has taken it. EnterCharacter later restores the sign from this flag.
    m_negative = !m_negative;
    if (text.starts_with("-")) {
        text.erase(0, 1);
    } else {
        text.insert(0, 1, '-');
    }
    m_signEdited = true;
    SetShownText(text);
}

void NumericKeyboardScreen::Backspace()
{
    EntryChanged();
    if (IsMasked() && !IsRevealed()) {
        Clear();
        return;
    }
    std::string text = GetDisplayValue()->GetText(true);
    if (text.empty()) {
        return;
    }
    // Once a point has been typed, the point's own state has to follow the deletion, so it works
    // out the new text itself.
    if (m_typedPoint.Active()) {
        SetShownText(m_typedPoint.Backspace(text, GetDisplayValue()->GetFormatAttribute()));
        m_replacePending = false;
        return;
    }
    text = text.substr(0, Keyboards::PreviousCharacterBoundary(text, text.size()));
    // What is left may be no number at all: "-5" shrinks to "-", and "0.05" to "0.0". Both become
    // a plain zero without a sign.
    if (text.empty() || OnlyZerosAndPoints(text, true)) {
        text = "0";
        m_negative = false;
    }
    SetShownText(text);
    m_replacePending = false;
}

void NumericKeyboardScreen::Clear()
{
    EntryChanged();
    ForgetTypedPoint();
    SetShownText("0");
    UpdateModeIndicator(true);
    m_negative = false;
    m_replacePending = false;
}

void NumericKeyboardScreen::SetValue(double number)
{
    ForgetTypedPoint();
    // The sign is taken from the number before formatting, so a small negative value whose text
    // rounds to zero still counts as negative.
    m_negative = number < 0.0;
    std::unique_ptr<DisplayableValue> copy = GetDisplayValue()->Clone();
    if (copy) {
        copy->GetValue()->SetFromDouble(number);
        SetShownText(copy->GetText(true));
    }
    m_replacePending = false;
}

bool NumericKeyboardScreen::IncDec(bool up, bool stepOfOne, bool echo)
{
    TagValue* shown = GetDisplayValue()->GetValue();
    if (shown == nullptr || !shown->IsNumeric()) {
        return true;
    }
    ForgetTypedPoint();
    // The limit check is on for the length of the step, and the earlier setting is put back at the
    // end. A return added in between would leave it switched on.
    const bool oldCheck = shown->SetLimitCheck(true);
    std::unique_ptr<TagValue> copy = shown->Clone();
    // A BCD value is stepped as the decimal number it shows. The stored 0x19 is 25 as an integer;
    // it becomes 19, goes up to 20 and is stored as 0x20.
    const bool bcd = TargetKind() == NumberFormat::Bcd;
    if (bcd) {
        copy->SetFromInt64(BcdToBinary(copy->AsInt64()));
    }
    const std::uint32_t step = stepOfOne ? 1 : 10;
    up ? copy->IncrementBy(step, true) : copy->DecrementBy(step, true);
    if (bcd) {
        copy->SetFromInt64(BinaryToBcd(copy->AsInt64()));
    }
    if (Keyboards::IsTimeKind(TargetKind()) && TargetKind() != NumberFormat::MinutesColonSeconds) {
        // Time values can step onto something that is not a valid time, and the second step goes
        // on in the same direction. With a carry of 40, for example, 1260 becomes 1300. As this
        // happens on the copy, the displays do not see the value in between.
        if (const std::uint32_t s = Keyboards::TimeCarryStep(copy->AsInt64(), 1, 40); s != 0) {
            up ? copy->IncrementBy(s, true) : copy->DecrementBy(s, true);
        }
    }
    CopyNumber(*shown, *copy);
    RefreshDisplay();
    if (IsInPlace() && GetTargetObject() != nullptr) {
        if (echo) {
            EchoToTarget();
        }
        RunTargetHelper();
    }
    shown->SetLimitCheck(oldCheck);
    return true;
}

void NumericKeyboardScreen::BackspaceEcho()
{
    Backspace();
    EchoToTarget();
}

void NumericKeyboardScreen::ToggleSignEcho()
{
    ToggleSign();
    EchoToTarget();
}

void NumericKeyboardScreen::ClearEcho()
{
    Clear();
    EchoToTarget();
}

void NumericKeyboardScreen::EnterCharacterEcho(char32_t ch)
{
    EnterCharacter(ch);
    EchoToTarget();
}

bool NumericKeyboardScreen::NeedsSignPrefix(const std::string& plainText) const
{
    // Tells whether a zero should be shown with a minus that the value cannot hold. A text such as
    // "-5" or "-0.00" gives false, so it does not get a second minus.
    return m_negative && OnlyZerosAndPoints(plainText, false);
}

void NumericKeyboardScreen::SetNegativePending(bool negative)
{
    // A negative sign set this way counts as set by the operator, so the next digit keeps it. A
    // positive one clears both flags.
    m_negative = negative;
    m_signEdited = negative;
}

bool NumericKeyboardScreen::ClampTo(DisplayableValue* limit, bool above)
{
    TagValue* shown = GetDisplayValue()->GetValue();
    // A missing entry, a missing limit or an entry that is not a number counts as inside, because
    // there is nothing to compare.
    const TagValue* bound = limit != nullptr ? limit->GetValue() : nullptr;
    if (shown == nullptr || bound == nullptr || !shown->IsNumeric()) {
        return true;
    }
    bool outside = false;
    bool negative = false;
    // The comparison uses the entry's own type. Comparing 64-bit integers as doubles could make
    // two neighbouring large numbers look equal.
    if (shown->IsFloatingPoint()) {
        outside = above ? shown->AsDouble() > bound->AsDouble() : shown->AsDouble() < bound->AsDouble();
        negative = bound->AsDouble() < 0.0;
    } else if (shown->IsSigned()) {
        outside = above ? shown->AsInt64() > bound->AsInt64() : shown->AsInt64() < bound->AsInt64();
        negative = bound->AsInt64() < 0;
    } else {
        outside = above ? shown->AsUInt64() > bound->AsUInt64() : shown->AsUInt64() < bound->AsUInt64();
    }
    if (!outside) {
        return true;
    }
    // The limit becomes the entry, and the next character replaces it. After a clamp to -20 the
    // minus stays pending, so typing can go on with another negative number.
    CopyNumber(*shown, *bound);
    SetNegativePending(negative);
    m_replacePending = true;
    RefreshDisplay();
    ReportClampedEntry();
    return false;
}

bool NumericKeyboardScreen::CheckLimits()
{
    // The maximum is not tested once the minimum has clamped the entry, so the operator gets one
    // report for each attempt.
    return ClampTo(GetMinimumValue(), false) && ClampTo(GetMaximumValue(), true);
}

bool NumericKeyboardScreen::MinutesValid()
{
    if (TargetKind() != NumberFormat::MinutesColonSeconds) {
        return true;
    }
    TagValue* shown = GetDisplayValue()->GetValue();
    // The last two digits are the seconds: 1275 leaves 75 and is refused, 1259 leaves 59 and
    // passes.
    return shown == nullptr || shown->AsInt64() % 100 <= 59;
}

AcceptOutcome NumericKeyboardScreen::AcceptEntry(bool commit)
{
    if (commit && GetTargetValue() != nullptr) {
        // Tested before raw mode is switched off, so a refused entry remains on the screen as it
        // was typed.
        if (!MinutesValid()) {
            ReportRefusedEntry();
            return AcceptOutcome::Refused;
        }
        GetDisplayValue()->SetRaw(false);
        const bool duration = GetTargetValue()->GetValue() != nullptr && GetTargetValue()->GetValue()->IsDuration();
        // Open takes limits from numeric targets. A duration may therefore still have the zeros of
        // the constructor as limits, and a check against them would force the entry to 0. A
        // clamped entry is not written; the operator sees the limit and can accept again.
        if (!duration && !CheckLimits()) {
            return AcceptOutcome::Clamped;
        }
    }
    return TextKeyboardScreenBase::AcceptEntry(commit);
}

StepKeyboardScreen::~StepKeyboardScreen() = default;

// Goes straight to the text base, so the minute and limit checks of the numeric keyboard are not
// applied here.
AcceptOutcome StepKeyboardScreen::AcceptEntry(bool commit) { return TextKeyboardScreenBase::AcceptEntry(commit); }

// --- BufferedNumericKeyboardScreen ---

BufferedNumericKeyboardScreen::BufferedNumericKeyboardScreen(CGUICompositeObject* parent, ProjectRoot* projectRoot,
                                                             const CGUIRect& rect, uint16_t screenId, uint16_t kind,
                                                             const KeyboardServices& services)
    : NumericKeyboardScreen(parent, projectRoot, rect, screenId, kind, services),
      m_editLine(TextView(CreateLocalStringValue(kTextLength, DataModel::StrEncoding::Utf8), nullptr))
{
}

BufferedNumericKeyboardScreen::~BufferedNumericKeyboardScreen()
{
    // The entry display observes the edit line, which goes before the base class's end of entry.
    UnbindSubscribers();
}

void BufferedNumericKeyboardScreen::Open(CGUICompositeObject* owner, DisplayableValue* targetValue,
                                         ScreenObjectCommon* targetObject, KeyboardCompletion* completion,
                                         const CGUIRect* rect)
{
    // The line is filled before the base Open binds the entry display, so the display starts with
    // the target's text.
    if (targetValue != nullptr) {
        m_editLine->SetFromText(targetValue->GetLabeledText());
    }
    NumericKeyboardScreen::Open(owner, targetValue, targetObject, completion, rect);
    m_negativePending = false;
}

std::string BufferedNumericKeyboardScreen::LineText() const
{
    const std::string text = m_editLine->GetText(true);
    // Cuts off the unit that SetShownText put behind a blank: "12.5 kg" gives "12.5". Without a
    // blank the whole line is returned.
    return text.substr(0, text.find(' '));
}

void BufferedNumericKeyboardScreen::SetShownText(const std::string& text)
{
    // The text goes both to the number and to the line. The line can show states on the way to a
    // number, such as "12." or a lone "-", which a numeric value does not keep.
    GetDisplayValue()->SetFromText(text);
    const std::string unit = GetDisplayValue()->GetFormatText();
    m_editLine->SetFromText(unit.empty() ? text : text + " " + unit);
}

void BufferedNumericKeyboardScreen::EnterCharacter(char32_t ch)
{
    std::string text = LineText();
    if (m_replacePending) {
        // A sign set while the replacement was pending carries over to the new entry: 5 is shown,
        // the sign key makes it -5, and typing 7 gives -7.
        text = m_negativePending ? "-" : "";
        SetCursor(0);
        UpdateModeIndicator(true);
    }
    const unsigned decimals = GetDisplayValue()->GetFormatAttribute();
    const std::uint8_t kind = TargetKind();
    const std::size_t separator = text.find_first_of(".:");
    const bool digit = ch >= U'0' && ch <= U'9';
    if (!(kind == 0 || kind == 5 || kind == 6) || !(digit || ch == U'.')) {
        return;
    }
    // Stops when the decimals are used up. With two decimals "1.25" has 4 - 1 - 1 = 2 characters
    // behind the separator and takes no more, while "1.2" has one and can take another.
    if (separator != std::string::npos && text.size() - separator - 1 >= decimals) {
        return;
    }
    if (ch == U'.' && (decimals == 0 || separator != std::string::npos)) {
        return;
    }
    // A lone zero gives way to the new digit but keeps its minus, so 5 typed on "-0" gives "-5"
    // and not "-05".
    if (text == "0") {
        text.clear();
    } else if (text == "-0") {
        text = "-";
    }
    // For kind 5 the point key enters a colon, which is why the separator search above looks for
    // both characters.
    text += ch == U'.' && kind == 5 ? std::string(":") : Keyboards::EncodeUtf8(ch);
    m_negativePending = false;
    m_replacePending = false;
    SetShownText(text);
}

void BufferedNumericKeyboardScreen::Backspace()
{
    EntryChanged();
    // Works on the line without its unit; SetShownText adds the unit again. Deleting the last
    // character leaves "0", not an empty line.
    std::string text = Keyboards::RemoveLastCharacter(LineText(), TargetKind());
    SetShownText(text.empty() ? "0" : text);
    m_replacePending = false;
}

void BufferedNumericKeyboardScreen::ToggleSign()
{
    TagValue* value = GetDisplayValue()->GetValue();
    if (value == nullptr || !value->IsSigned()) {
        return;
    }
    std::string text = LineText();
    if (text.starts_with("-")) {
        text.erase(0, 1);
    } else {
        text.insert(0, 1, '-');
        m_negativePending = true;
    }
    SetShownText(text);
}

void BufferedNumericKeyboardScreen::Clear()
{
    EntryChanged();
    SetShownText("0");
    UpdateModeIndicator(true);
    m_replacePending = false;
    m_negativePending = false;
}

void BufferedNumericKeyboardScreen::SetValue(double number)
{
    std::unique_ptr<DisplayableValue> copy = GetDisplayValue()->Clone();
    if (copy) {
        copy->GetValue()->SetFromDouble(number);
        SetShownText(copy->GetText(true));
    }
    UpdateModeIndicator(true);
    m_replacePending = false;
}

AcceptOutcome BufferedNumericKeyboardScreen::AcceptEntry(bool commit)
{
    // Cancelling releases the edited object at once. The checks below, which could keep the
    // keyboard open, belong to a committed entry.
    if (!commit || GetTargetValue() == nullptr) {
        ReleaseEditedObject();
        return AcceptOutcome::NothingToDo;
    }
    TagValue* shown = GetDisplayValue()->GetValue();
    if (shown != nullptr && shown->IsNumeric() && !shown->IsFloatingPoint()) {
        const unsigned decimals = GetDisplayValue()->GetFormatAttribute();
        // An integer entry with decimals is brought to its full number of places before it is
        // checked, so that a partly typed fraction gets the right weight. With two decimals "12.5"
        // stands for 1250 units and not for 125.
        std::string digits = Keyboards::ToUnitsOfLastDecimal(LineText(), decimals);
        if (decimals > 0) {
            digits = Keyboards::ApplyFixedPoint(digits, decimals);
            if (TargetKind() == NumberFormat::MinutesColonSeconds) {
                // Puts a colon where the decimal point stands. In "12.50" with two decimals that
                // is index 5 - 2 - 1 = 2, which gives "12:50".
                digits[digits.size() - decimals - 1] = ':';
            }
        }
        // The number has to be set before the call below, because the minute and limit checks read
        // the display value and not the line.
        SetShownText(digits);
    }
    return NumericKeyboardScreen::AcceptEntry(commit);
}

// --- the choice by keyboard code ---

std::unique_ptr<KeyboardScreenBase> CreateTextKeyboard(const KeyboardScreenFactory::Screen& s,
                                                       std::uint16_t keyboardCode, const DisplayableValue*)
{
    switch (Keyboards::TextKeyboardClassFor(keyboardCode)) {
    case Keyboards::TextKeyboardClass::Alpha:
        return std::make_unique<AlphaKeyboardScreen>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind, s.services);
    case Keyboards::TextKeyboardClass::Numeric:
        return std::make_unique<NumericKeyboardScreen>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind,
                                                       s.services);
    case Keyboards::TextKeyboardClass::BufferedNumeric:
        return std::make_unique<BufferedNumericKeyboardScreen>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind,
                                                               s.services);
    case Keyboards::TextKeyboardClass::Step:
        return std::make_unique<StepKeyboardScreen>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind, s.services);
    // Leaves the switch for the shared return, which also covers a result outside the listed
    // classes, so the caller gets a keyboard for any code.
    case Keyboards::TextKeyboardClass::Plain:
        break;
    }
    return std::make_unique<PlainKeyboardScreen>(s.parent, s.projectRoot, s.rect, s.screenId, s.kind, s.services);
}
