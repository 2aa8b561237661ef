// Group 1 (screens, pop-ups, script calls, conditional skip, refresh) and group 2 (single-tag
// operations, bits, shifts, synchronous reads and writes, the device clock).

#include "scripting/ScriptInterpreter.h"

#include "scripting/ScriptContext.h"
#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/DateTime.h"
#include "utility/DateTimeClockModel.h"
#include "utility/SystemErrorText.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemTimeRecord.h"

#include <array>

namespace {

using KTN::Utility::DateTime;

// A jump (group 0, command 2) has this length: two header bytes and a four-byte distance. The skip
// does not look at what follows, so a command of another length behind the condition would be
// entered in its middle or passed only in part.
constexpr std::uint32_t kSkipNext = 6;

// Changes to the screen whose number a tag holds. Both operands are read before the lookup, so a
// missing tag leaves the position behind the command.
void ScreenChangeByTag(ScriptContext& context)
{
    const std::uint32_t id = context.ReadLong();
    const std::uint8_t flags = context.ReadByte();
    TagValue* tag = TagRegistry::Instance().Find(id);
    if (tag == nullptr) {
        return; // no condition to read: no change
    }
    ScriptHost& host = context.Runtime().Host();
    // Read now, so that the decision rests on a fresh value and not on the last one stored.
    host.ReadTagSync(*tag);
    // A negative number turns into a large one and fails the range test: -1 becomes 4294967295,
    // which is also what the message shows. The test has to come before the cast to 16 bits, which
    // would make screen 1 out of 65537.
    const auto screen = static_cast<std::uint32_t>(tag->AsInt32());
    if (screen <= 0xFFFF && host.IsScreen(static_cast<std::uint16_t>(screen))) {
        ScriptInterpreter::ChangeScreen(context, static_cast<std::uint16_t>(screen), flags);
        return;
    }
    SystemMessage::PostFunctionFailed("ScreenChangeVar", "Invalid screen id " + std::to_string(screen),
                                      SystemMessage::Action::None);
}

void CallScript(ScriptContext& context)
{
    const std::uint8_t kind = context.ReadByte();
    const std::uint16_t number = context.ReadWord();
    ScriptRuntime& runtime = context.Runtime();
    // Kinds 1 and 4 have runners of their own; every other kind runs the script directly and also
    // passes the index of the calling script.
    if (kind == 1) {
        runtime.RunEventScript(number, false);
    } else if (kind == 4) {
        runtime.RunScriptWithParam(number, false);
    } else {
        runtime.RunScriptDirect(number, context.scriptIndex);
    }
}

// The running bit moved one place within the n low bits (the sign bit of a signed tag excluded).
void RunningBit(TagValue& tag, std::uint32_t n, bool wrap, bool upward)
{
    // Only the full width is reduced: 16 places on a signed 16-bit tag become 15, while 8 places
    // on the same tag stay 8.
    if (tag.IsSigned() && n == tag.GetSize() * 8) {
        --n;
    }
    // Also catches a width that has just become 0, and keeps the shift by n - 1 within 64 bits.
    if (n == 0 || n > 64) {
        return;
    }
    const std::uint64_t v = tag.AsUInt64();
    const std::uint64_t top = std::uint64_t{1} << (n - 1);
    std::uint64_t low = 0;
    // The lowest set bit within the n places counts as the running bit. Every other bit is lost
    // when the tag is written: 6 moved upward gives 4.
    for (std::uint32_t bit = 0; bit < n && low == 0; ++bit) {
        if ((v >> bit) & 1u) {
            low = std::uint64_t{1} << bit;
        }
    }
    const bool none = low == 0; // stands for 2 to the nth
    // Upward, an empty tag starts at bit 0. From the top place the bit returns to 1 if wrapping is
    // on; otherwise the tag is not written.
    if (upward) {
        if (v == 0) {
            tag.SetFromUInt64(1);
        } else if (!none && low < top) {
            tag.SetFromUInt64(low << 1);
        } else if (wrap) {
            tag.SetFromUInt64(1);
        }
        return;
    }
    // Downward, an empty tag starts at the top place, with or without wrapping. With n = 4, a
    // value of 16 has no bit in the four places, counts as one step above them and becomes 8.
    if (v == 0) {
        tag.SetFromUInt64(top);
    } else if (!none && low == 1) {
        if (wrap) {
            tag.SetFromUInt64(top);
        }
    } else {
        tag.SetFromUInt64(none ? top : low >> 1);
    }
}

template <class Signed>
Signed ShiftSignedLeft(Signed value, std::uint32_t s)
{
    using Unsigned = std::make_unsigned_t<Signed>;
    // Serves the types up to 32 bits; Shift handles 64-bit tags itself, as the limit of 32 would
    // cut them short.
    if (s >= 32 || s >= sizeof(Signed) * 8) {
        return 0;
    }
    // Shifted as unsigned and then cut to the type, so bits may move into the sign: 64 shifted by
    // 1 in an 8-bit tag gives -128.
    return static_cast<Signed>(static_cast<Unsigned>(static_cast<Unsigned>(value) << s));
}

template <class Signed>
Signed ShiftSignedRight(Signed value, std::uint32_t s)
{
    // Beyond the width only the sign remains.
    const std::uint32_t limit = sizeof(Signed) * 8 - 1;
    // An 8-bit -128 shifted by 200 is shifted by 7 and gives -1; a positive value ends at 0.
    const std::uint32_t by = std::min<std::uint32_t>(s, std::min<std::uint32_t>(limit, 31));
    return static_cast<Signed>(static_cast<std::int64_t>(value) >> by);
}

template <class Unsigned>
Unsigned ShiftUnsigned(Unsigned value, std::uint32_t s, bool left)
{
    // A shift by the width or more gives 0 in both directions, without running the C++ shift,
    // which would be undefined from the promoted width on. The cast drops what leaves the type:
    // 0x81 shifted left by 1 in 8 bits is 0x02.
    const std::uint32_t width = sizeof(Unsigned) * 8;
    if (left) {
        return s < width ? static_cast<Unsigned>(value << s) : 0;
    }
    return s < std::min<std::uint32_t>(width, 32) || (width == 64 && s < 64) ? static_cast<Unsigned>(value >> s) : 0;
}

void Shift(TagValue& tag, std::uint32_t s, bool left)
{
    // Reads and writes with the tag's own type, so that bits are lost at its width and not at 64
    // bits. Types not listed, floating-point ones among them, stay unchanged.
    switch (tag.GetTypeCode()) {
    case TagTypeInt8: tag.SetFromInt8(left ? ShiftSignedLeft(tag.AsInt8(), s) : ShiftSignedRight(tag.AsInt8(), s)); return;
    case TagTypeInt16:
        tag.SetFromInt16(left ? ShiftSignedLeft(tag.AsInt16(), s) : ShiftSignedRight(tag.AsInt16(), s));
        return;
    case TagTypeInt32:
        tag.SetFromInt32(left ? ShiftSignedLeft(tag.AsInt32(), s) : ShiftSignedRight(tag.AsInt32(), s));
        return;
    case TagTypeInt64: {
        const std::int64_t v = tag.AsInt64();
        if (left) {
            tag.SetFromInt64(s >= 64 ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(v) << s));
        } else {
            tag.SetFromInt64(v >> std::min<std::uint32_t>(s, 63)); // the sign fills beyond 63
        }
        return;
    }
    case TagTypeUInt8: tag.SetFromUInt8(ShiftUnsigned(tag.AsUInt8(), s, left)); return;
    case TagTypeUInt16: tag.SetFromUInt16(ShiftUnsigned(tag.AsUInt16(), s, left)); return;
    case TagTypeUInt32: tag.SetFromUInt32(ShiftUnsigned(tag.AsUInt32(), s, left)); return;
    case TagTypeUInt64: tag.SetFromUInt64(ShiftUnsigned(tag.AsUInt64(), s, left)); return;
    default: return;
    }
}

// The inverted pattern cut to the tag's type; false for a type without a bit pattern.
bool Invert(int typeCode, std::uint64_t r, std::uint64_t& inverted)
{
    // Signed types are extended to 64 bits after the cut, so that the signed setter in BitLogic
    // gets a value within the tag's range. The pattern 5 inverts to -6 in an 8-bit signed tag and
    // to 250 in an unsigned one.
    switch (typeCode) {
    case TagTypeBit:
    case TagTypeBool: inverted = r == 0 ? 1 : 0; return true;
    case TagTypeInt8: inverted = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int8_t>(~r))); return true;
    case TagTypeInt16: inverted = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int16_t>(~r))); return true;
    case TagTypeInt32: inverted = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(~r))); return true;
    case TagTypeInt64:
    case TagTypeUInt64: inverted = ~r; return true;
    case TagTypeUInt8: inverted = static_cast<std::uint8_t>(~r); return true;
    case TagTypeUInt16: inverted = static_cast<std::uint16_t>(~r); return true;
    case TagTypeUInt32: inverted = static_cast<std::uint32_t>(~r); return true;
    default: return false;
    }
}

// Combines tag A with B and writes the result back to A. The commands come in pairs, even with a
// constant B and odd with a tag B: 16 and 17 and, 18 and 19 or, 20 and 21 exclusive or, 22 and 23
// inverted and, 24 and 25 inverted or. Command 26 inverts A alone and has no B to read.
void BitLogic(ScriptContext& context, std::uint8_t command)
{
    TagValue* a = context.ReadTag();
    std::uint64_t b = 0;
    if (command != 26) {
        if (command % 2 == 0) {
            b = context.ReadQuad();
        } else {
            TagValue* tag = context.ReadTag();
            // A missing tag B counts as 0, so an and with it clears A, while an or leaves the bits
            // of A as they are.
            b = tag != nullptr ? tag->AsUInt64() : 0;
        }
    }
    if (a == nullptr) {
        return;
    }
    const std::uint64_t va = a->AsUInt64();
    std::uint64_t r = 0;
    if (command <= 21) {
        r = command <= 17 ? (va & b) : command <= 19 ? (va | b) : (va ^ b);
    } else {
        // Bit and bool tags are combined by truth value, since inverting all 64 bits of a 1 would
        // still leave a non-zero number.
        const bool logical = a->GetTypeCode() == TagTypeBit || a->GetTypeCode() == TagTypeBool;
        if (logical) {
            r = command <= 23 ? !(va != 0 && b != 0) : command <= 25 ? (va == 0 && b == 0) : va == 0;
        } else {
            // The bits are combined first and inverted afterwards at the width of A: command 22 on
            // an 8-bit unsigned 12 with the constant 10 gives 8 and then 247.
            const std::uint64_t before = command <= 23 ? (va & b) : command <= 25 ? (va | b) : va;
            if (!Invert(a->GetTypeCode(), before, r)) {
                ScriptInterpreter::ReportBadCommand(context, ScriptTexts::kBadCommand);
                return;
            }
        }
    }
    if (a->IsSigned()) {
        a->SetFromInt64(static_cast<std::int64_t>(r));
    } else {
        a->SetFromUInt64(r);
    }
}

// The tags of a clock command; false (reported) when one of them does not exist.
template <std::size_t N>
bool ReadClockTags(ScriptContext& context, std::array<TagValue*, N>& tags)
{
    bool all = true;
    // The loop goes on after a missing tag, so all N ids are consumed and the next command is
    // found. The caller touches no tag unless all of them exist.
    for (TagValue*& tag : tags) {
        tag = context.ReadTag();
        all = all && tag != nullptr;
    }
    if (!all) {
        ScriptInterpreter::ReportBadCommand(context, ScriptTexts::kBadTag);
    }
    return all;
}

void SetClock(DateTime& record)
{
    // A refused change is posted as a system message; nothing is returned, so the script runs on.
    if (!KTN::Utility::ClockChangeReport::SetSystemClock(record.ToSystemTimeRecord())) {
        SystemMessage::PostError("Setting time failed: " + GetLastErrorText(),
                                 SystemMessage::Action::None);
    }
}

void ClockCommand(ScriptContext& context, std::uint8_t command)
{
    // Setting commands overwrite only their own fields, and the others go to the clock as this
    // record holds them. Command 31 sets the date and command 32 the time.
    DateTime now;
    switch (command) {
    case 28: {
        std::array<TagValue*, 6> t{};
        if (ReadClockTags(context, t)) {
            t[0]->SetFromUInt8(now.Hour());
            t[1]->SetFromUInt8(now.Minute());
            t[2]->SetFromUInt8(now.Second());
            t[3]->SetFromUInt8(now.Day());
            t[4]->SetFromUInt8(now.Month());
            t[5]->SetFromUInt16(now.Year());
        }
        return;
    }
    case 29:
    case 33: {
        std::array<TagValue*, 1> t{};
        if (ReadClockTags(context, t)) {
            // Day 0 of the week is written as 7. Command 29 stores the week number instead.
            const std::uint8_t weekday = now.Weekday() == 0 ? 7 : now.Weekday();
            t[0]->SetFromUInt8(command == 29 ? now.IsoWeekNumber() : weekday);
        }
        return;
    }
    case 30: {
        std::array<TagValue*, 6> t{};
        if (ReadClockTags(context, t)) {
            now.SetHour(static_cast<std::uint8_t>(t[0]->AsUInt32()));
            now.SetMinute(static_cast<std::uint8_t>(t[1]->AsUInt32()));
            now.SetSecond(static_cast<std::uint8_t>(t[2]->AsUInt32()));
            now.SetDay(static_cast<std::uint8_t>(t[3]->AsUInt32()));
            now.SetMonth(static_cast<std::uint8_t>(t[4]->AsUInt32()));
            now.SetYear(static_cast<std::uint16_t>(t[5]->AsUInt32()));
            SetClock(now);
        }
        return;
    }
    case 31: {
        std::array<TagValue*, 3> t{};
        if (ReadClockTags(context, t)) {
            now.SetDay(static_cast<std::uint8_t>(t[0]->AsUInt32()));
            now.SetMonth(static_cast<std::uint8_t>(t[1]->AsUInt32()));
            now.SetYear(static_cast<std::uint16_t>(t[2]->AsUInt32()));
            SetClock(now);
        }
        return;
    }
    // Only command 32 arrives here, because GroupTag passes on 28 to 33 and the others have their
    // own cases.
    default: {
        std::array<TagValue*, 3> t{};
        if (ReadClockTags(context, t)) {
            now.SetHour(static_cast<std::uint8_t>(t[0]->AsUInt32()));
            now.SetMinute(static_cast<std::uint8_t>(t[1]->AsUInt32()));
            now.SetSecond(static_cast<std::uint8_t>(t[2]->AsUInt32()));
            SetClock(now);
        }
        return;
    }
    }
}

// The tag's mark is taken away for the read, so that the read may store the PLC value.
void ReadTagNow(ScriptHost& host, TagValue& tag)
{
    // The destructor sets the mark again however the function is left, an exception included. It
    // sets it to true whatever it was before, so a tag that had no mark has one afterwards.
    struct Remark {
        TagValue& tag;
        ~Remark() { tag.GetData()->ExchangeFlag(true); }
    } remark{tag};
    tag.GetData()->ExchangeFlag(false);
    host.ReadTagSync(tag);
}

} // namespace

// Runs one command of group 1. The operands are read into locals one by one, because the order in
// which C++ evaluates the arguments of a call is not fixed and the bytes must be taken in
// sequence.
void ScriptInterpreter::GroupStandard(ScriptContext& context)
{
    ScriptHost& host = context.Runtime().Host();
    switch (context.command) {
    case 0: {
        TagValue* condition = context.ReadTag();
        // A non-zero condition passes over the next six bytes: from position 40 the run goes on at
        // 46. Zero or a missing tag lets the following command run.
        if (condition != nullptr && condition->AsInt64() != 0) {
            context.position += kSkipNext;
        }
        return;
    }
    // Accepted without effect. No operands are read, so the next command is expected directly
    // behind the header.
    case 1:
    case 2:
    case 53:
    case 54:
        return;
    case 3:
        CallScript(context);
        return;
    case 10:
        host.RefreshAll();
        return;
    case 52: {
        const std::uint16_t screen = context.ReadWord();
        const std::uint8_t flags = context.ReadByte();
        ChangeScreen(context, screen, flags);
        return;
    }
    case 73: {
        const std::uint16_t screen = context.ReadWord();
        const std::uint8_t b = context.ReadByte();
        const std::uint8_t c = context.ReadByte();
        const std::uint8_t d = context.ReadByte();
        // Only the lowest bits of `c` and `d` count, and that of `c` is inverted: an even `c`
        // passes true.
        host.OpenPopupById(screen, b, (c & 1) == 0, (d & 1) == 1);
        return;
    }
    case 74:
        host.PostPopupCloseStep();
        return;
    case 75: {
        const std::uint16_t screen = context.ReadWord();
        // The byte before each coordinate is read and dropped; without these reads x and y would
        // be taken from the wrong place.
        context.ReadByte();
        const std::uint16_t x = context.ReadWord();
        context.ReadByte();
        const std::uint16_t y = context.ReadWord();
        const std::uint8_t f1 = context.ReadByte();
        const std::uint8_t f2 = context.ReadByte();
        const std::uint8_t f3 = context.ReadByte();
        // The third flag is passed before the second, so the order in the code is not the order of
        // the parameters.
        host.OpenPopupAt(screen, x, y, f1 != 0, f3 != 0, f2 != 0);
        return;
    }
    case 76:
        host.PostClosePopups(false);
        return;
    case 77:
        host.PostClosePopups(true);
        return;
    case 86:
        ScreenChangeByTag(context);
        return;
    default:
        ReportBadCommand(context, ScriptTexts::kBadCommand);
    }
}

// Runs one command of group 2. The switch deals with the single commands, and the two ranges after
// it go to BitLogic and ClockCommand. Operands are read before a missing tag ends a command.
void ScriptInterpreter::GroupTag(ScriptContext& context)
{
    ScriptRuntime& runtime = context.Runtime();
    const std::uint8_t command = context.command;
    switch (command) {
    case 0: {
        TagValue* tag = context.ReadTag();
        const std::uint8_t kind = context.ReadByte();
        // The length of the constant depends on its kind, so it is read in any case. Without a tag
        // it goes into a scratch value and has no further effect.
        context.ReadConstantInto(tag != nullptr ? *tag : runtime.Scratch(ScriptRuntime::Operand::A, kind), kind);
        return;
    }
    case 1: {
        TagValue* target = context.ReadTag();
        TagValue* source = context.ReadTag();
        if (target != nullptr && source != nullptr) {
            source->AssignTo(*target);
        }
        return;
    }
    case 2:
    case 3: {
        TagValue* tag = context.ReadTag();
        if (tag != nullptr) {
            command == 2 ? tag->IncrementBy(1, false) : tag->DecrementBy(1, false);
        }
        return;
    }
    case 4:
    case 5:
    case 6: {
        TagValue* tag = context.ReadTag();
        const std::uint8_t bit = context.ReadByte();
        if (tag == nullptr || bit >= 64) {
            return; // a bit beyond the 64-bit value: nothing is touched
        }
        const std::uint64_t mask = std::uint64_t{1} << bit;
        const std::uint64_t v = tag->AsUInt64();
        // Command 4 sets the bit, 5 clears it and 6 flips it. On a value of 5 with bit 1 that
        // gives 7, 5 and 7.
        tag->SetFromUInt64(command == 4 ? (v | mask) : command == 5 ? (v & ~mask) : (v ^ mask));
        return;
    }
    case 7:
    case 8:
    case 10:
    case 11: {
        TagValue* tag = context.ReadTag();
        const std::uint8_t n = context.ReadByte();
        if (tag != nullptr) {
            // Commands 7 and 8 wrap around at the ends, 10 and 11 do not; 7 and 10 move upward.
            RunningBit(*tag, n, command == 7 || command == 8, command == 7 || command == 10);
        }
        return;
    }
    case 12:
    case 13: {
        TagValue* tag = context.ReadTag();
        const std::uint8_t s = context.ReadByte();
        if (tag != nullptr) {
            Shift(*tag, s, command == 12);
        }
        return;
    }
    case 14:
    case 15: {
        TagValue* tag = TagRegistry::Instance().Find(context.ReadLong());
        if (tag != nullptr) {
            // The cast to void gives both branches the same type, as the conditional operator
            // needs; the result of ExecuteForTag is dropped.
            command == 14 ? ReadTagNow(runtime.Host(), *tag) : static_cast<void>(runtime.Host().ExecuteForTag(*tag));
        }
        return;
    }
    default:
        break;
    }
    // Tested after the switch, so command 27, which lies between the two ranges, is reported like
    // any other unknown one.
    if (command >= 16 && command <= 26) {
        BitLogic(context, command);
    } else if (command >= 28 && command <= 33) {
        ClockCommand(context, command);
    } else {
        ReportBadCommand(context, ScriptTexts::kBadCommand);
    }
}
