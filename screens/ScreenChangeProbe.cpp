/*
 * Times a single screen change: Start opens it, Note collects steps, and Finish returns the
 * duration and writes the collected line if logging was on at the start.
 */
#include "screens/ScreenChangeProbe.h"

#include "utility/Logging.h"

namespace {

const char* const kCategory = "ScreenChangeTime";

} // namespace

void ScreenChangeProbe::Start(std::uint32_t now)
{
    m_active = true;
    m_start = now;
    m_entries.clear();
    m_logging = IsLogLineEnabled(lq::Logger::Log::Test, kCategory);
    Note(Requested, now);
}

void ScreenChangeProbe::Note(Step step, std::uint32_t now)
{
    // Start must set both flags before its own Note, and Finish clears m_active only after noting
    // Redrawn.
    if (m_active && m_logging) {
        m_entries.push_back({step, now});
    }
}

std::int64_t ScreenChangeProbe::Finish(std::uint32_t now, const std::string& screenName)
{
    if (!m_active) {
        return -1;
    }
    Note(Redrawn, now);
    m_active = false;
    if (m_logging && !m_entries.empty()) {
        LogLine(lq::Logger::Log::Test, kCategory) << Line(screenName) << "\n";
    }
    m_entries.clear();
    // Unsigned subtraction survives a tick wrap: 0xFFFFFFF0 to 0x10 gives 32.
    return static_cast<std::int64_t>(now - m_start);
}

std::string ScreenChangeProbe::Line(const std::string& screenName) const
{
    std::string line = screenName + "\t";
    for (size_t i = 1; i < m_entries.size(); ++i) {
        line += std::to_string(m_entries[i].step) + ":" + std::to_string(m_entries[i].tick - m_entries[0].tick) + ";";
    }
    return line;
}
