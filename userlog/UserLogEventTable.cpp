/*
 * Keeps the numbered operator events and answers questions about them by id. Fill rebuilds the
 * whole map from a constant table and sets each event back to logged, so ids silenced by an ignore
 * list have to be silenced again after it. Name and IsLogged only look up and add nothing to the
 * map; before Fill has run they treat each id as unknown.
 */
#include "userlog/UserLogEventTable.h"

#include <array>
#include <utility>

void UserLogEventTable::Fill()
{
    static const std::array<std::pair<int32_t, const char*>, 41> events{{
        {0, ""},
        {1, "<Start Logging at Startup>"},
        {2, "<Start Logging>"},
        {3, "<Stop Logging>"},
        {4, "<Boot System>"},
        {5, "<Shut Down>"},
        {6, "<Restart Runtime>"},
        {7, "<Clear All Histories>"},
        {8, "<Clear History in Mask>"},
        {9, "<Clear System History>"},
        {10, "<Execute external>"},
        {11, "<Switch Summer/Winter Time>"},
        {12, "<Change System Time>"},
        {13, "<Load Recipe Start>"},
        {14, "<Load Recipe End>"},
        {15, "<Save Recipe>"},
        {16, "<Save Recipe and Load>"},
        {17, "<Clear Recipe>"},
        {18, "<Rename Recipe>"},
        {19, "<Copy Recipe Entry>"},
        {20, "<Paste Recipe Entry>"},
        {21, "<Recipe Copy to Next>"},
        {22, "<Recipe New to Next>"},
        {23, "<Recipe Save to Next>"},
        {24, "<Protect Recipe>"},
        {25, "<Restore Recipe>"},
        {26, "<User Login>"},
        {27, "<User Logout>"},
        {28, "<Auto Logout>"},
        {29, "<Change Group>"},
        {30, "<Change Password>"},
        {31, "<Delete User>"},
        {32, "<Lock User>"},
        {33, "<Unlock User>"},
        {34, "<New User>"},
        {35, "<Communication On/Off on Connection>"},
        {36, "<Persistent on Connection>"},
        {37, "<Start Sync to Connection>"},
        {38, "<Quiet On/Off on Connection>"},
        {40, "<Runtime Closed>"},
        {41, "<Client connect>"},
    }};
    m_events.clear();
    for (const auto& [id, name] : events) {
        m_events[id] = UserLogEvent{name, true};
    }
}

const std::string& UserLogEventTable::Name(int32_t id) const
{
    // Static, because the method returns a reference and the text must outlive the call.
    static const std::string unknown = "???";
    const auto it = m_events.find(id);
    return it == m_events.end() ? unknown : it->second.name;
}

bool UserLogEventTable::IsLogged(int32_t id) const
{
    // An unknown id counts as not logged.
    const auto it = m_events.find(id);
    return it != m_events.end() && it->second.logged;
}
