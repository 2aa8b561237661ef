#pragma once
// The type ids of object records that have a reader, and what the readers share of each: the
// number of item pages. Ids 1018 and 1026, like every id not listed, are unknown.

#include <cstdint>

namespace ScreenObjectType {

inline constexpr std::uint16_t Line = 2;
inline constexpr std::uint16_t Rectangle = 3;
inline constexpr std::uint16_t RoundedRectangle = 4;
inline constexpr std::uint16_t Ellipse = 5;
inline constexpr std::uint16_t Polygon = 6;
inline constexpr std::uint16_t TextBox = 7;
inline constexpr std::uint16_t AnimatedPicture = 8;
inline constexpr std::uint16_t ScreenChangePicture = 1000;
inline constexpr std::uint16_t BitStatePicture = 1001;
inline constexpr std::uint16_t StepPicture = 1002;
inline constexpr std::uint16_t StatePicture = 1003;
inline constexpr std::uint16_t ValuePicture = 1004;
inline constexpr std::uint16_t ValueEntryPicture = 1005;
inline constexpr std::uint16_t Bargraph = 1006;
inline constexpr std::uint16_t TrendGraph = 1007;
inline constexpr std::uint16_t RecipeList = 1008;
inline constexpr std::uint16_t AlarmList = 1009;
inline constexpr std::uint16_t InputPicture = 1010;
inline constexpr std::uint16_t DateTimeText = 1011;
inline constexpr std::uint16_t HelpPicture = 1012;
inline constexpr std::uint16_t HelpScreen = 1013;
inline constexpr std::uint16_t ParameterList = 1014;
inline constexpr std::uint16_t FactoryControlA = 1015;
inline constexpr std::uint16_t Slider = 1016;
inline constexpr std::uint16_t Gauge = 1017;
inline constexpr std::uint16_t MessageScreenPicture = 1019;
inline constexpr std::uint16_t SubScreen = 1020;
inline constexpr std::uint16_t FactoryControlB = 1021;
inline constexpr std::uint16_t ListBox = 1022;
inline constexpr std::uint16_t FactoryControlC = 1023;
inline constexpr std::uint16_t BackgroundComposite = 1024;
inline constexpr std::uint16_t PopupPicture = 1025;
inline constexpr std::uint16_t ScrollScreen = 1027;
inline constexpr std::uint16_t Button = 2000;

// The item pages a reader of the id reads (before its record may change the number); -1 for an
// id without a reader.
constexpr int ItemPages(std::uint16_t typeId)
{
    switch (typeId) {
    case Line: case Rectangle: case RoundedRectangle: case Ellipse: case Polygon: case TextBox: case AnimatedPicture:
        return 0;
    case ScreenChangePicture: case BitStatePicture: case StepPicture: case MessageScreenPicture: case PopupPicture:
    case Button:
        return 2;
    case ValuePicture: case ValueEntryPicture:
        return 3;
    case StatePicture: case Bargraph: case TrendGraph: case RecipeList: case AlarmList: case InputPicture:
    case DateTimeText: case HelpPicture: case HelpScreen: case ParameterList: case FactoryControlA: case Slider:
    case Gauge: case SubScreen: case FactoryControlB: case ListBox: case FactoryControlC: case BackgroundComposite:
    case ScrollScreen:
        return 1;
    default:
        return -1;
    }
}

constexpr bool IsKnown(std::uint16_t typeId) { return ItemPages(typeId) >= 0; }

// Containers whose own record is counted once, before they open their own scope.
constexpr bool OpensContainer(std::uint16_t typeId) { return typeId == SubScreen || typeId == BackgroundComposite; }

} // namespace ScreenObjectType
