#pragma once
// Where each field of the project file's 656-byte header lies. The one table of the layout: the
// header readers, the project writer and the layout test name a field here and never by its
// byte offset. Multi-byte fields are little-endian and need not be aligned.

#include <cstdint>

namespace ProjectHeaderLayout {

inline constexpr std::uint32_t kSize = 656;
// Bytes 0-31 are the common binary file header.
inline constexpr std::uint32_t kFileHeaderSize = 32;

// A number of 1, 2 or 4 bytes.
struct Field {
    std::uint32_t offset;
    std::uint8_t width;
};

// One bit of a byte.
struct Bit {
    std::uint32_t offset;
    std::uint8_t bit;
};

// A run of bytes copied whole.
struct Block {
    std::uint32_t offset;
    std::uint32_t size;
};

// Where the header keeps a section's position and record count. countWidth is 1, 2 or 4 bytes,
// or 0 when the header has no count for the section.
struct SectionSlot {
    std::uint32_t positionOffset;
    std::uint32_t countOffset;
    std::uint8_t countWidth;
};

constexpr Field U8(std::uint32_t offset) { return {offset, 1}; }
constexpr Field U16(std::uint32_t offset) { return {offset, 2}; }
constexpr Field U32(std::uint32_t offset) { return {offset, 4}; }

// --- project settings ---
inline constexpr Field ProjectVersion = U32(12);
inline constexpr Field BuildNumber = U32(16);
inline constexpr Field TargetPlatform = U8(36);
inline constexpr Field FontSmoothing = U8(37);
inline constexpr Field ProjectByteC = U8(38);
inline constexpr Field ProjectByteF = U8(39);
inline constexpr Field ProjectWordE = U16(40);
inline constexpr Field DynamicPositionRelative = U8(42);
inline constexpr Field DynamicSizeRelative = U8(43);
inline constexpr Bit TransitionsEnabled{60, 0};
inline constexpr Field TouchBindingFlag = U8(68);
inline constexpr Field TouchTimeB = U8(69);
inline constexpr Bit ScreenSaverDims{70, 0};
inline constexpr Field TouchTimeA = U8(71);
inline constexpr Field DisplayWidth = U16(72);
inline constexpr Field DisplayHeight = U16(74);
inline constexpr Bit ProjectOptionA{120, 0};
inline constexpr Bit ProjectOptionB{120, 1};
inline constexpr Bit ProjectOptionC{120, 2};
inline constexpr Field StartScreenId = U16(122);
inline constexpr Field AlarmListBase = U16(124);
inline constexpr Field DefaultAlarmPriority = U8(132);
// The alarm settings: entries per history pool (0: the default, 1000), erase the persistent
// history at every start, acknowledge alarms that are still active, the history export's
// severity column, and the bool tag the alarms set while one of them waits for the operator,
// stored as its id + 1 (0: none, so that a header without the setting names no tag).
inline constexpr Field AlarmHistoryCapacity = U32(126);
inline constexpr Field AlarmEraseHistoryAtStart = U8(130);
inline constexpr Field AlarmActiveAcknowledgement = U8(131);
inline constexpr Field AlarmExportSeverityColumn = U8(133);
inline constexpr Field AlarmPendingTagIdPlusOne = U32(156);
inline constexpr Field ColourA = U32(136);
inline constexpr Field ColourB = U32(140);
inline constexpr Field ColourC = U32(144);
inline constexpr Bit ProjectFlagBit0{148, 0};
inline constexpr Bit KeyboardDefaultOption0{148, 1};
inline constexpr Bit KeyboardDefaultOption1{148, 2};
inline constexpr Bit ProjectFlagBit3{148, 3};
inline constexpr Bit KeyboardDefaultOption2{148, 4};
inline constexpr Field KeyboardDefaultPlacement = U8(149);
// The file list options are stored inverted: a clear bit switches the option on.
inline constexpr Bit ArchiveListFlagAOff{150, 0};
inline constexpr Bit ArchiveListFlagBOff{150, 1};
inline constexpr Bit FileSelectionFlagAOff{150, 2};
inline constexpr Bit FileSelectionFlagBOff{150, 3};
inline constexpr Bit UserListFlagOff{150, 4};
inline constexpr Field TouchBindingTagId = U32(152);
inline constexpr Field DataDirectoryTextId = U32(180);
inline constexpr Field GraphBlockCreationWord = U32(204);
inline constexpr Field ProjectCommunicationCount = U8(212);
inline constexpr Field OpenScriptDeferred = U8(213);
inline constexpr Field TransitionTime = U16(214);
inline constexpr Field ProjectTextId = U32(216);
inline constexpr Field DateFormatTextId = U32(224);
inline constexpr Field ProjectByteJ = U8(246);
inline constexpr Field DisplayWordA = U16(318);
inline constexpr Field WebServerMode = U8(320);
inline constexpr Bit DisplayFlagA{321, 0};
inline constexpr Bit DisplayFlagB{321, 1};
inline constexpr Field DisplayWordB = U16(322);
inline constexpr Field DisplayTextAId = U32(324);
inline constexpr Field DisplayTextBId = U32(328);
inline constexpr Field DisplayWordC = U32(332);
inline constexpr Field StartLanguage = U8(341);
inline constexpr Field DisplayWordD = U16(342);
inline constexpr Field ScriptCycleTime = U16(402);   // ms between two cycles of the event manager
inline constexpr Field ExtraPathTextId = U32(416);
inline constexpr Field ScriptTimeMarkCount = U16(420);
inline constexpr Field TriggerKeepLoadedLimit = U16(400); // seconds: a trigger's script stays loaded up to this period
inline constexpr Field TriggerKeepTime = U16(422);        // seconds: a repeating trigger's idle script is released after
inline constexpr Field MarkerValue = U32(424);
inline constexpr Bit UserLogEnabled{453, 0};
inline constexpr Bit UserLogNewFileDaily{453, 1};
inline constexpr Bit UserLogSystemMessages{453, 2};
inline constexpr Field UserLogMaxLines = U16(454);
inline constexpr Field UserLogFileCount = U16(456);
inline constexpr Field UserLogMinFreeSpace = U16(458);
inline constexpr Field UserLogDirectoryId = U32(460);
inline constexpr Field ImageCount = U16(478);
inline constexpr Block ImageIdTable{516, 92};

// The default look of the controls: nine colours and six bytes, in the order of its fields.
inline constexpr Field ControlDefaultColours[9] = {U32(100), U32(84), U32(112), U32(96), U32(104),
                                                   U32(88),  U32(108), U32(92), U32(116)};
inline constexpr Field ControlDefaultBytes[6] = {U8(81), U8(80), U8(82), U8(79), U8(77), U8(78)};

// --- sections ---
namespace Slot {
inline constexpr SectionSlot UserSettings{168, 0, 0};
inline constexpr SectionSlot DynamicPassword{172, 0, 0};
inline constexpr SectionSlot GroupRights{176, 0, 0};
inline constexpr SectionSlot RecipeDefinitions{184, 188, 2};
inline constexpr SectionSlot GraphBlockDefinitions{192, 190, 2};
inline constexpr SectionSlot ProjectName{232, 228, 2};
inline constexpr SectionSlot TagDefinitions{240, 236, 4};
inline constexpr SectionSlot ParameterListTags{268, 266, 2};
inline constexpr SectionSlot TagCommRecords{276, 272, 4};
inline constexpr SectionSlot GatewayPairs{280, 0, 0};
inline constexpr SectionSlot TagReaderNameTable{284, 288, 4};
inline constexpr SectionSlot TagNameTable{292, 296, 4};
inline constexpr SectionSlot GraphBlockRecords{312, 310, 2};
inline constexpr SectionSlot SystemMessageSettings{352, 356, 2};
inline constexpr SectionSlot ScriptKindTable{360, 358, 2};
inline constexpr SectionSlot KeyboardIndexRecords{372, 368, 2};
inline constexpr SectionSlot KeyboardOptionRecords{376, 370, 2};
// The script table: 32-byte script records (with their tag lists and byte code behind them), the
// script names, the external script numbers and the call records with their bindings.
inline constexpr SectionSlot ScriptRecords{388, 384, 2};
inline constexpr SectionSlot ScriptNames{392, 0, 0};
inline constexpr SectionSlot ScriptExternalNumbers{404, 408, 2};
inline constexpr SectionSlot ScriptCallRecords{412, 410, 2};
inline constexpr SectionSlot EventTriggerHeaders{396, 386, 2};
inline constexpr SectionSlot NameTableB{428, 432, 2};  // video names
inline constexpr SectionSlot WordList{436, 434, 2};    // image sequences
inline constexpr SectionSlot Records44{444, 442, 2};   // help entries
inline constexpr SectionSlot TagReaderSection{448, 452, 1};
inline constexpr SectionSlot TagNameTree{464, 468, 2};
inline constexpr SectionSlot ScreenNameTable{472, 470, 2};
inline constexpr SectionSlot NameTableA{480, 478, 2};     // image names
inline constexpr SectionSlot PairRecords{488, 486, 2};    // special-function permissions
inline constexpr SectionSlot GroupRecords28{496, 494, 2}; // display formats
inline constexpr SectionSlot GroupEntries{504, 502, 2};   // display format groups
inline constexpr SectionSlot TagReferences{512, 508, 4};  // tag display formats
inline constexpr SectionSlot SelectionTables{648, 652, 4};
} // namespace Slot

} // namespace ProjectHeaderLayout
