#pragma once
// The section readers of the project model: screen names, help entries, image sequences, tag
// display formats, the display format table and the special-function permissions. Every count
// of the file is checked against the file before anything is allocated: a section that does not
// lie inside the file is refused (false, with `problem` saying what does not fit) and the
// project read fails.

#include "project/FormatTable.h"
#include "project/HelpEntryTable.h"
#include "project/ScreenNameTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class ConfigAbs;
class ProjectSectionHeader;
class ProjectStream;
class TagValue;
struct ImageSequenceRecord;
struct TagDisplayFormat;

namespace ProjectTables {

bool ReadScreenNameTable(ScreenNameTable& table, ProjectStream& stream, uint32_t position, uint16_t count,
                         std::string* problem = nullptr);
bool Read44ByteSection(HelpEntryTable& table, ProjectStream& stream, uint32_t position, uint16_t count,
                       std::string* problem = nullptr);
bool ReadWordListSection(std::vector<ImageSequenceRecord>& records, ProjectStream& stream, uint32_t position,
                         uint16_t count, std::string* problem = nullptr);
using TagLookup = std::function<const TagValue*(uint32_t tagId)>;
bool ReadTagReferenceSection(std::map<const TagValue*, TagDisplayFormat>& formats, const TagLookup& findTag,
                             ProjectStream& stream, uint32_t position, uint32_t count, std::string* problem = nullptr);
// Display formats (28 bytes a record) and their groups; the groups with two or more entries
// are numbered as the user-selectable conversions, whose positions the configuration keeps.
bool Read28ByteGroupSection(FormatTable& table, ConfigAbs* configuration, ProjectStream& stream,
                            const ProjectSectionHeader& header, std::string* problem = nullptr);
bool ReadPairSection(std::map<uint16_t, uint16_t>& permissions, ProjectStream& stream, uint32_t position,
                     uint16_t count, std::string* problem = nullptr);

// One 28-byte display format record.
DisplayFormat DecodeDisplayFormat(const uint8_t* record);

} // namespace ProjectTables
