#pragma once
// Communications of generated projects: the demo's simulated PLC with a few tags of each type,
// and a project that talks Modbus TCP to a given server. Each sets the communication count,
// writes "comm.ini", and places the tag definitions and their communication records.

#include "tools/projectwriter/CommunicationWriter.h"
#include "tools/projectwriter/TagDefinitionWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ProjectWriter {

class ProjectFolder;

// The tags of a generated project and where their values live, for the project and its tests.
struct CommunicationProjectTags {
    std::map<std::string, std::uint32_t> tagIds; // tag name -> tag id
};

// One simulated PLC ("Simulated PLC", area M of 4096 bytes) with a bool, 16-, 32-bit and
// floating-point numbers, a text, a duration and an array: see the table in the source. The demo
// itself adds a value with limits for the operator to enter (`levelSetpoint`); the suites that
// damage the project at recorded places keep the table without it. Both projects define the
// system value that names their communication, which its messages show.
CommunicationProjectTags AddDemoCommunication(ProjectFolder& project, bool levelSetpoint = false);

// One Modbus TCP communication ("Modbus PLC") to host:port with holding registers, input
// registers and coils.
CommunicationProjectTags AddModbusCommunication(ProjectFolder& project, const std::string& host, unsigned port);

// One simulated PLC ("Plant PLC") with `tagCount` int16 tags "Tag 0000", "Tag 0001", … at M:0,
// M:2, …; the first ten move by themselves along triangles, so that screens showing them change.
CommunicationProjectTags AddPlantCommunication(ProjectFolder& project, unsigned tagCount);

} // namespace ProjectWriter
