#pragma once
// What the screen "More" shows of units and pictures: the temperature with a button that
// switches its unit between degrees Celsius and Fahrenheit, and a picture button that switches
// the motor on and off and shows a picture of each state.

#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace Demo {

// The display format group of the temperature (Celsius or Fahrenheit).
constexpr uint16_t kTemperatureFormatGroup = 0;
// The display format group of the pressure (bar with one decimal, never converted).
constexpr uint16_t kPressureFormatGroup = 2;
// The groups of percent, metres per minute and pieces (whole numbers with their unit).
constexpr uint16_t kPercentFormatGroup = 3;
constexpr uint16_t kSpeedFormatGroup = 4;
constexpr uint16_t kPiecesFormatGroup = 5;

// Adds the objects in the free band of "More" (x 40 to 600, y 370 to 470).
void AddUnitsAndMotor(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags);
// The special function the operator may run from the unit button.
std::vector<uint16_t> UnitsFunctions();
// The texts, the picture names (image numbers 2 and 3) and, once the project is written, the
// pictures themselves.
std::map<uint32_t, std::string> UnitsTexts();
void AddMotorPictureNames(ProjectWriter::ProjectFolder& demo);
// The display bindings of the tags the screens show: what is shown outside a screen (the user
// action log) takes the unit and decimals of the fields that show the tag.
void AddUnitBindings(ProjectWriter::ProjectFolder& demo, const ProjectWriter::CommunicationProjectTags& tags);
void WriteMotorPictures(const std::filesystem::path& project);

} // namespace Demo
