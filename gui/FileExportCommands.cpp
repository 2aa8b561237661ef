/*
 * Each command's Do() unpacks its stored request into a single call on the shared target, passing
 * only the fields that export takes.
 */
#include "gui/FileExportCommands.h"

void CallbackCommandB::Do()
{
    if (m_target) {
        m_target->ExportWindowEntries(m_request.path, m_request.separator, m_request.day, m_request.withoutTextFilter,
                                      m_request.severityColumn);
    }
}

void CallbackCommandC::Do()
{
    if (m_target) {
        m_target->ExportHistory(m_request.system, m_request.path, m_request.separator, m_request.day,
                                m_request.severityColumn);
    }
}
