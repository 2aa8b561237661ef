// Operation group 4 of the Intern Assign: the clock compared with a moment, a period, a minute of
// the hour or a time of day on chosen days, each true once per occurrence through its own cell of
// the time marks.

#include "scripting/ScriptContext.h"
#include "scripting/ScriptError.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptInterpreter.h"
#include "scripting/ScriptRuntime.h"
#include "scripting/TimeCondition.h"
#include "tags/TagValue.h"

#include <array>

using KTN::Utility::DateTime;

namespace {

// Tag operands, all read before any is used; false when one is missing.
template <std::size_t N>
bool ReadTags(ScriptContext& context, std::array<TagValue*, N>& tags)
{
    bool all = true;
    // The loop goes on after a null tag, so the context stands behind all N operands whichever one
    // was missing. On false the array still holds null entries, so a caller must leave before it
    // uses them.
    for (TagValue*& tag : tags) {
        tag = context.ReadTag();
        all = all && tag != nullptr;
    }
    return all;
}

// Dereferences without a test, so it is called only after ReadTags or a null test has passed.
std::uint8_t Byte(const TagValue* tag) { return tag->AsUInt8(); }

std::uint32_t TimeOfDayOf(const TagValue* hour, const TagValue* minute, const TagValue* second)
{
    return TimeCondition::TimeOfDay(Byte(hour), Byte(minute), Byte(second));
}

} // namespace

// The operands start with the index of the mark cell, followed by what the command needs. Each
// case reads its operands before it looks at haveClock, so the read position ends up the same with
// or without a clock. Without a clock the && skips the TimeCondition call: the result is false and
// the marks stay as they are.
void ScriptInterpreter::GroupTime(ScriptContext& context, TagValue* destination)
{
    ScriptRuntime& runtime = context.Runtime();
    const std::uint16_t index = context.ReadWord();
    // The marks belong to the runtime and outlast this call. The index picks the cell, so two
    // conditions with the same index would share one memory of what has already been true.
    TimeMarks marks(runtime.GetTimeMarks());
    DateTime clock;
    const bool haveClock = runtime.Host().GetClock(clock);
    // Computed even when GetClock failed and the clock holds only its default value; each use of
    // it is guarded by haveClock.
    const std::uint32_t now = clock.ToSortableSeconds();
    bool result = false;
    // Leaves the destination untouched, unlike an unknown command, which sets it to false first.
    auto missingTag = [&] { ReportBadCommand(context, ScriptTexts::kBadTag); };

    switch (context.command) {
    case 0: {
        const std::uint32_t a = context.ReadLong();
        const std::uint32_t b = context.ReadLong();
        // The moment is the sum of both operands in sortable seconds: 1000 and 20 give 1020.
        result = haveClock && TimeCondition::Moment(marks, index, a + b, now);
        break;
    }
    case 1: {
        std::array<TagValue*, 6> t{};
        if (!ReadTags(context, t)) {
            return missingTag();
        }
        // The first three tags are passed in reverse order, then the fourth and fifth. The sixth
        // is read with 16 bits because its value may exceed 255.
        const std::uint32_t target =
            DateTime::ConstructFromParts(Byte(t[2]), Byte(t[1]), Byte(t[0]), Byte(t[3]), Byte(t[4]), t[5]->AsUInt16())
                .ToSortableSeconds();
        result = haveClock && TimeCondition::Moment(marks, index, target, now);
        break;
    }
    case 2:
    case 21: {
        const std::uint32_t n = context.ReadWord();
        // Period takes seconds. Command 2 counts in minutes, command 21 in seconds: an operand of
        // 5 gives 300 or 5. With n widened to 32 bits, even 65535 minutes (3932100 seconds) fit.
        result = haveClock && TimeCondition::Period(marks, index, context.command == 2 ? n * 60 : n, now);
        break;
    }
    case 3: {
        const TagValue* n = context.ReadTag();
        if (n == nullptr) {
            return missingTag();
        }
        // The tag form of command 2, so the value counts in minutes here too.
        result = haveClock && TimeCondition::Period(marks, index, static_cast<std::uint32_t>(n->AsUInt16()) * 60, now);
        break;
    }
    case 4: {
        const std::uint8_t minute = context.ReadByte();
        result = haveClock && TimeCondition::Minute(marks, index, minute, clock);
        break;
    }
    case 5: {
        const TagValue* minute = context.ReadTag();
        if (minute == nullptr) {
            return missingTag();
        }
        result = haveClock && TimeCondition::Minute(marks, index, Byte(minute), clock);
        break;
    }
    case 6:
    case 8: {
        const std::uint8_t day = context.ReadByte();
        // The time comes as one ready value and is passed on unchanged, so it must already have
        // the form that TimeCondition::TimeOfDay returns for commands 7 and 9.
        const std::uint32_t t = context.ReadLong();
        result = haveClock && (context.command == 6 ? TimeCondition::OnWeekdays(marks, index, day, t, clock)
                                                    : TimeCondition::OnWeekday(marks, index, day, t, clock));
        break;
    }
    case 7:
    case 9: {
        std::array<TagValue*, 4> t{};
        if (!ReadTags(context, t)) {
            return missingTag();
        }
        // Tag 0 holds the day operand, tags 1 to 3 hour, minute and second.
        const std::uint32_t time = TimeOfDayOf(t[1], t[2], t[3]);
        result = haveClock && (context.command == 7 ? TimeCondition::OnWeekdays(marks, index, Byte(t[0]), time, clock)
                                                    : TimeCondition::OnWeekday(marks, index, Byte(t[0]), time, clock));
        break;
    }
    case 10: {
        const std::uint8_t day = context.ReadByte();
        const std::uint32_t t = context.ReadLong();
        const std::uint16_t months = context.ReadWord();
        // The months word is last among the operands but goes before the time in the call.
        result = haveClock && TimeCondition::OnDayOfMonths(marks, index, day, months, t, clock);
        break;
    }
    case 11: {
        std::array<TagValue*, 5> t{};
        if (!ReadTags(context, t)) {
            return missingTag();
        }
        // Same order as in command 10, with the time spread over three tags: day, hour, minute,
        // second, months.
        result = haveClock && TimeCondition::OnDayOfMonths(marks, index, Byte(t[0]), t[4]->AsUInt16(),
                                                           TimeOfDayOf(t[1], t[2], t[3]), clock);
        break;
    }
    case 12: {
        const std::uint8_t month = context.ReadByte();
        const std::uint8_t day = context.ReadByte();
        const std::uint32_t t = context.ReadLong();
        result = haveClock && TimeCondition::OnDate(marks, index, month, day, t, clock);
        break;
    }
    case 13: {
        std::array<TagValue*, 5> t{};
        if (!ReadTags(context, t)) {
            return missingTag();
        }
        // The month comes before the day, as in command 12.
        result = haveClock && TimeCondition::OnDate(marks, index, Byte(t[0]), Byte(t[1]),
                                                    TimeOfDayOf(t[2], t[3], t[4]), clock);
        break;
    }
    default:
        if (destination != nullptr) {
            destination->SetFromBool(false);
        }
        ReportBadCommand(context, ScriptTexts::kBadOperand);
        return;
    }
    // A null destination drops only the answer. The condition has been evaluated by then, and its
    // mark cell may have changed.
    if (destination != nullptr) {
        destination->SetFromBool(result);
    }
}
