/*
 * Filters the errors of one communication before they go to the shared hub, and keeps a failure
 * count and a last error code that are stored into data objects. One mutex guards the switch, the
 * last told text, the counters and both tag lists. It is released before the hub or a data object
 * is called, so whatever is triggered there may call back in.
 */
#include "platform/lq/ErrorReporter.h"

#include "platform/lq/ValueCodec.h"

#include <algorithm>

namespace lq::detail {

namespace {

void AddOnce(std::vector<DataModel::DataAbs*>& list, DataModel::DataAbs* data)
{
    // A data object registered twice would otherwise be stored twice at each publish.
    if (std::find(list.begin(), list.end(), data) == list.end()) {
        list.push_back(data);
    }
}

} // namespace

void ErrorReporter::SetEnabled(bool enabled)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = enabled;
}

// The text is remembered only when it passes the filter. With no success in between, texts A, A,
// B, A are told as A, B, A; the kind is not compared.
void ErrorReporter::Report(std::uint32_t kind, const std::string& text, bool open)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_enabled || !open || text == m_told) {
            return;
        }
        m_told = text;
    }
    m_hub->Report(std::make_shared<Error::Message>(kind, text));
}

// Neither compares nor sets m_told, so an injected error can repeat and does not hide a real one
// with the same text.
void ErrorReporter::Inject(std::uint32_t kind, const std::string& text, bool open)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_enabled || !open) {
            return;
        }
    }
    m_hub->Report(std::make_shared<Error::Message>(kind, text));
}

void ErrorReporter::Succeeded()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_told.clear();
}

void ErrorReporter::CountFailure(std::uint32_t code)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_failures;
        m_lastCode = code;
    }
    Publish();
}

void ErrorReporter::ResetCounters()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failures = 0;
        m_lastCode = 0;
    }
    Publish();
}

std::uint32_t ErrorReporter::Failures() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures;
}

void ErrorReporter::AddLastErrorTag(DataModel::DataAbs* data)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        AddOnce(m_lastErrorTags, data);
    }
    Publish();
}

void ErrorReporter::AddFailureTag(DataModel::DataAbs* data)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        AddOnce(m_failureTags, data);
    }
    Publish();
}

void ErrorReporter::Publish()
{
    std::vector<DataModel::DataAbs*> failureTags;
    std::vector<DataModel::DataAbs*> errorTags;
    std::uint32_t failures = 0;
    std::uint32_t code = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        failureTags = m_failureTags;
        errorTags = m_lastErrorTags;
        failures = m_failures;
        code = m_lastCode;
    }
    for (DataModel::DataAbs* data : failureTags) {
        StoreValue(*data, Value(failures));
    }
    for (DataModel::DataAbs* data : errorTags) {
        StoreValue(*data, Value(code));
    }
}

} // namespace lq::detail
