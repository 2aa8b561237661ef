#pragma once
// The shared record parts read from a screen file at the stream's position, for the object
// readers. Each answers false when the file ends inside the part: the screen is then not readable
// (ScreenObjectFactoryAbs::Result::Damaged), never decoded from zeros.

#include "project/RecordParts.h"

class ProjectStream;

bool ReadTextStyle(ProjectStream& stream, TextStyleRecord& style);
bool ReadControlStyle(ProjectStream& stream, ControlStyleRecord& style);
bool ReadFrameRecord(ProjectStream& stream, FrameRecord& frame);
