#pragma once
// The script table of a project file: per script its record (code, read tags, watched tags,
// called scripts) with the lists and the code behind the records, the names (ids of the
// project's name table), the external script numbers and the call records with their argument
// bindings; and the header's cycle time and time-mark count.

#include "tools/projectwriter/ProjectFile.h"

#include <cstdint>
#include <vector>

namespace ProjectWriter {

struct ScriptDefinition {
    std::uint32_t nameTextId = 0xFFFFFFFF;
    std::vector<std::uint8_t> code;
    std::vector<std::uint32_t> readTags;
    std::vector<std::uint32_t> watchedTags;
    std::vector<std::uint16_t> calledScripts;
};

struct ScriptBindingDefinition {
    std::uint32_t parameter = 0;
    std::uint32_t argument = 0;
    bool writeBack = false;
};

struct ScriptCallDefinition {
    std::uint16_t script = 0;
    std::uint16_t key = 0;
    std::vector<ScriptBindingDefinition> bindings;
};

struct ScriptExternalNumber {
    std::uint16_t script = 0;
    std::uint16_t number = 0;
};

struct ScriptTableDefinition {
    std::vector<ScriptDefinition> scripts;
    std::vector<ScriptExternalNumber> externalNumbers;
    std::vector<ScriptCallDefinition> calls;
    std::uint16_t cycleTimeMs = 100;
    std::uint16_t timeMarks = 0;
};

// Places the table's sections and header fields in the file.
void AddScriptTable(ProjectFile& file, const ScriptTableDefinition& table);

} // namespace ProjectWriter
