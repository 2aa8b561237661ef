#pragma once
// Creates the project's communications in index order: creator, property bag, manager, handle,
// and the connection-state value registered with each (also for an empty handle, so that the
// connection status has one entry per index).

#include <cstdint>

class CommIniSettings;
class CommunicationTable;

class CommunicationBuilder {
public:
    CommunicationBuilder(CommunicationTable& table, const CommIniSettings& overrides)
        : m_table(table), m_overrides(overrides)
    {
    }

    // False when any communication failed (all are tried).
    bool CreateAllCommunications();
    bool CreateOneCommunication(std::uint8_t index);

private:
    CommunicationTable& m_table;
    const CommIniSettings& m_overrides;
};
