/*
 * Keeps a tag's text in one data object and fits each new text to the encoding and length limit
 * before storing it. Construction from a text, cloning and SetText share that fitting step, while
 * readers take the data lock or work on a copy. A SetText that changes the value also builds a log
 * line, which goes to the calling thread's deferral or is written at once.
 */
#include "tags/StringTagValue.h"

#include "tags/UserLoggerAbs.h"
#include "tags/StringEncoding.h"
#include "tags/TagChangeLogDeferral.h"
#include "tags/TagValueVisitor.h"

#include <ostream>

StringTagValue::StringTagValue(std::uint16_t maxLength, DataModel::StrEncoding::Type encoding)
    : m_data(std::make_unique<DataModel::Data<DataModel::String>>(DataModel::String(encoding, maxLength, std::string()))),
      m_maxLength(maxLength)
{
}

StringTagValue::StringTagValue(const std::string& initialText, DataModel::StrEncoding::Type encoding,
                               std::uint8_t layout, std::uint16_t maxLength)
    : m_maxLength(maxLength)
{
    // The initial text is fitted to the limit like every later text, so that a driver never
    // gets more than the PLC buffer holds; a text the encoding cannot hold stays as given.
    DataModel::String text(encoding, maxLength, std::string());
    text.SetLayout(layout);
    if (!DataModelString::AssignUtf8(text, initialText)) {
        text = initialText;
    }
    m_data = std::make_unique<DataModel::Data<DataModel::String>>(std::move(text));
}

std::unique_ptr<TagValue> StringTagValue::Clone() const
{
    const DataModel::String current = CopyData();
    // All arguments but the limit come from one locked copy, so text, encoding and layout belong
    // together. The clone starts with the current text, not the one given at construction.
    auto clone = std::make_unique<StringTagValue>(current.GetUtf8(), current.GetEncoding(), current.GetLayout(), m_maxLength);
    clone->SetFlag(FlagLocalCopy, true);
    return clone;
}

void StringTagValue::ResetToInitialValue()
{
    DataModel::String empty = CopyData();
    // The text given at construction is not kept, so a reset leaves an empty one.
    empty = std::string();
    m_data->Store(empty);
}

void StringTagValue::Accept(TagValueVisitor& visitor) { visitor.Visit(*this); }

void StringTagValue::WriteTo(std::ostream& out) const { out << GetText(); }

std::string StringTagValue::GetText() const
{
    const DataModel::DataLock lock = m_data->Lock();
    return m_data->GetUnlocked().GetUtf8();
}

DataModel::StrEncoding::Type StringTagValue::GetEncoding() const
{
    const DataModel::DataLock lock = m_data->Lock();
    return m_data->GetUnlocked().GetEncoding();
}

bool StringTagValue::SetText(const std::string& text)
{
    DataModel::String fitted = CopyData();
    // Read before AssignUtf8 overwrites the copy; the log line needs the previous text.
    const std::string oldText = fitted.GetUtf8();
    if (!DataModelString::AssignUtf8(fitted, text)) {
        return false;
    }
    if (!m_data->Store(fitted)) {
        return false;
    }
    UserLoggerAbs* log = UserLoggerAbs::Instance();
    if (log != nullptr && log->IsTagChangeLogged(this)) {
        // The line may run after SetText has returned, so both texts are captured by value. The
        // log and this are plain pointers and must still be valid then. Whether to mask the texts
        // is decided when the line runs.
        auto line = [log, this, oldText, newText = fitted.GetUtf8()] {
            if (IsSensitive()) {
                log->LogStringTagChange(*this, "****", "****");
            } else {
                log->LogStringTagChange(*this, oldText, newText);
            }
        };
        // Defer gets a copy of the line, so it can still be called here when no deferral takes it.
        if (!TagChangeLogDeferral::Defer(*this, line)) {
            line();
        }
    }
    return true;
}

std::unique_ptr<StringTagValue> CreateLocalStringValue(std::uint16_t maxLength, DataModel::StrEncoding::Type encoding)
{
    auto value = std::make_unique<StringTagValue>(maxLength, encoding);
    value->SetFlag(TagValue::FlagLocalCopy | TagValue::FlagStandAlone, true);
    value->SetFlag(TagValue::FlagLogChanges, false);
    return value;
}
