#pragma once
// The section readers of the project model: screen names, help entries, image sequences, tag
// display formats, the display format table, the special-function permissions, the parameter
// definitions and the user-management settings. Every count
// of the file is checked against the file before anything is allocated: a section that does not
// lie inside the file is refused (false, with `problem` saying what does not fit) and the
// project read fails.

#include "project/FormatTable.h"
#include "project/HelpEntryTable.h"
#include "project/KeyboardTable.h"
#include "project/ParameterListModel.h"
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
struct UserSettingsRecord;
struct DynamicPasswordList;
struct UserGroupRecords;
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

// 60-byte parameter definitions, appended to the model. The value's display format comes from
// `formats`, its keyboard options from `keyboards`; a definition that claims more than four
// conditions of a kind is refused, since its record has room for four.
using MutableTagLookup = std::function<TagValue*(uint32_t tagId)>;
bool ReadParameterDefinitions(ParameterListModel& model, const KeyboardTable& keyboards, const FormatTable* formats,
                              const MutableTagLookup& findTag, ProjectStream& stream, uint32_t position,
                              uint16_t count, std::string* problem = nullptr);
// The 28-byte user-management settings record. Position 0 (where the header lies) means the
// project has none: the settings stay unread.
bool ReadUserSettings(UserSettingsRecord& settings, ProjectStream& stream, uint32_t position,
                      std::string* problem = nullptr);

// The user groups: an 8-byte lead (state tag count, group count, a flag whether the state bits
// are stored as they apply or inverted), the state tag ids, then per group a 32-byte record, its
// administration row and its state bits. Names come from `nameOf`. Position 0 means the project
// has no groups.
using NameLookup = std::function<std::string(uint32_t nameId)>;
bool ReadUserGroups(UserGroupRecords& records, const MutableTagLookup& findTag, const NameLookup& nameOf,
                    ProjectStream& stream, uint32_t position, std::string* problem = nullptr);
// The users' dynamic-password tags: a count, two unused bytes, then pairs of user id and tag
// id. Changes of a password tag are never written to the user action log, so each tag found
// loses its logging flag here. Position 0 means the project has none.
bool ReadDynamicPasswords(DynamicPasswordList& list, const MutableTagLookup& findTag, ProjectStream& stream,
                          uint32_t position, std::string* problem = nullptr);

// One 28-byte display format record.
DisplayFormat DecodeDisplayFormat(const uint8_t* record);

} // namespace ProjectTables
