/*
 * Writes a tag's change to the user action log as a pair of displayable values, old and new. The
 * change is first tested for being worth an entry, then offered to the deferral, and written at
 * once only if the deferral declines it. The tag must already hold its new value, because the new
 * text is made from the tag itself.
 */
#include "tags/LogTagValueChange.h"

#include "tags/UserLoggerAbs.h"
#include "tags/ConstDynamic.h"
#include "tags/DisplayableValue.h"
#include "tags/TagChangeLogDeferral.h"
#include "tags/TypedAccess.h"
#include "tags/ValueFormatting.h"

namespace {

template <class T>
void WriteTagChange(UserLoggerAbs* log, TagValue& value, T oldValue)
{
    // The clone is a local copy with its limit check off: setting it neither refuses nor logs.
    std::unique_ptr<TagValue> old = value.Clone();
    // The tag has moved on to its new value, so the old one is put into the clone to be shown like
    // the tag.
    SetFromTyped<T>(*old, oldValue);

    DisplayableValue oldText(std::move(old), NumberFormat::Decimal, nullptr, 0, 4);
    DisplayableValue newText(&value, NumberFormat::Decimal, nullptr, 0, 0);
    // Both texts are masked; masking one alone would still reveal a sensitive value.
    if (value.IsSensitive()) {
        oldText.SetPasswordMode(true, true);
        newText.SetPasswordMode(true, true);
    }
    log->LogTagChange(newText, oldText);
}

} // namespace

template <class T>
void LogTagValueChange(UserLoggerAbs* log, TagValue& value, T oldValue, T newValue)
{
    // The null test must stand before the call through log.
    if (oldValue == newValue || log == nullptr || !log->IsTagChangeLogged(&value)) {
        return;
    }
    // The action holds the log pointer and a reference to the tag, so both must outlive it; only
    // the old value is copied.
    if (TagChangeLogDeferral::Defer(value, [log, &value, oldValue] { WriteTagChange<T>(log, value, oldValue); })) {
        return;
    }
    WriteTagChange<T>(log, value, oldValue);
}

template void LogTagValueChange<bool>(UserLoggerAbs*, TagValue&, bool, bool);
template void LogTagValueChange<std::int8_t>(UserLoggerAbs*, TagValue&, std::int8_t, std::int8_t);
template void LogTagValueChange<std::uint8_t>(UserLoggerAbs*, TagValue&, std::uint8_t, std::uint8_t);
template void LogTagValueChange<std::int16_t>(UserLoggerAbs*, TagValue&, std::int16_t, std::int16_t);
template void LogTagValueChange<std::uint16_t>(UserLoggerAbs*, TagValue&, std::uint16_t, std::uint16_t);
template void LogTagValueChange<std::int32_t>(UserLoggerAbs*, TagValue&, std::int32_t, std::int32_t);
template void LogTagValueChange<std::uint32_t>(UserLoggerAbs*, TagValue&, std::uint32_t, std::uint32_t);
template void LogTagValueChange<std::int64_t>(UserLoggerAbs*, TagValue&, std::int64_t, std::int64_t);
template void LogTagValueChange<std::uint64_t>(UserLoggerAbs*, TagValue&, std::uint64_t, std::uint64_t);
template void LogTagValueChange<float>(UserLoggerAbs*, TagValue&, float, float);
template void LogTagValueChange<double>(UserLoggerAbs*, TagValue&, double, double);
