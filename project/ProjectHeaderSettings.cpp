/*
 * Carries the fields of the project header over into the project root. A single constant table
 * pairs a group with a small function for each transfer, and Apply walks that table and runs the
 * functions whose group was asked for. Small helpers in front of the table narrow a header value
 * to a byte or a word, or turn a bit into 0 or 1. Nothing is kept here between calls: the header
 * is read, the root is written. The second group also looks up texts by id in the root, so the
 * name table has to be filled before that group runs.
 */
#include "project/ProjectHeaderSettings.h"

#include "project/ProjectRoot.h"
#include "shell/ProjectSectionHeader.h"

namespace ProjectHeaderSettings {

namespace {

namespace L = ProjectHeaderLayout;
using H = ProjectSectionHeader;

// The function is a plain pointer, so the lambdas in the table cannot capture anything: what a
// rule needs has to come from the root or the header it is given. That also lets the table be
// constexpr.
struct Rule {
    Group group;
    void (*apply)(ProjectRoot& root, const H& header);
};

// Keeps the low eight bits without a range check: a stored 300 would arrive as 44.
uint8_t Byte(const H& h, L::Field f) { return static_cast<uint8_t>(h.Get(f)); }
// Keeps the low sixteen bits, so a stored 65537 would arrive as 1.
uint16_t Word(const H& h, L::Field f) { return static_cast<uint16_t>(h.Get(f)); }
// Gives a plain 1 or 0 wherever the bit lies in its header field, so a setter never sees a raw
// mask value.
uint8_t BitOf(const H& h, L::Bit b) { return h.Get(b) ? 1 : 0; }
// The file list options are stored inverted.
uint8_t NotBitOf(const H& h, L::Bit b) { return h.Get(b) ? 0 : 1; }

// Rows run from top to bottom within their group, so a rule that depends on what another one
// stores belongs below it. The rules of the first group store numbers, flags and ids as they are;
// those that turn an id into text through GetTagName stand in the second group, because the lookup
// needs the names to be there already.
constexpr Rule kRules[] = {
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetBuildNumber(h.Get(L::BuildNumber)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetProjectVersion(h.Get(L::ProjectVersion)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetDefaultAlarmPriority(Byte(h, L::DefaultAlarmPriority)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetAlarmListBase(h.Get(L::AlarmListBase)); }},
    {Group::First, [](ProjectRoot& r, const H& h) {
         // The alarm fields are gathered in a local object and handed over in one call, so the
         // root receives the complete set at once. A member that is not assigned here keeps the
         // default of AlarmSettings.
         AlarmSettings alarms;
         const uint32_t capacity = h.Get(L::AlarmHistoryCapacity);
         // A capacity of 0 in the header means "not given" and takes the default; another value is
         // used as it stands, so 500 stays 500.
         alarms.historyCapacity = capacity != 0 ? capacity : AlarmSettings::DefaultHistoryCapacity;
         alarms.eraseHistoryAtStart = Byte(h, L::AlarmEraseHistoryAtStart);
         alarms.activeAcknowledgement = Byte(h, L::AlarmActiveAcknowledgement);
         alarms.exportSeverityColumn = Byte(h, L::AlarmExportSeverityColumn);
         // The header holds the id plus one, which leaves 0 free for "no tag" while tag 0 can
         // still be named: a stored 1 gives tag 0 and a stored 8 gives tag 7.
         alarms.pendingTagId = h.Get(L::AlarmPendingTagIdPlusOne) - 1; // 0 gives none (0xFFFFFFFF)
         r.SetAlarmSettings(alarms);
     }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetDisplayWidth(h.Get(L::DisplayWidth)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetDisplayHeight(h.Get(L::DisplayHeight)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetKeyboardDefaultOption0(BitOf(h, L::KeyboardDefaultOption0)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetKeyboardDefaultOption1(BitOf(h, L::KeyboardDefaultOption1)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetProjectFlagBit3(BitOf(h, L::ProjectFlagBit3)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetKeyboardDefaultOption2(BitOf(h, L::KeyboardDefaultOption2)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetProjectFlagBit0(BitOf(h, L::ProjectFlagBit0)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetKeyboardDefaultPlacement(Byte(h, L::KeyboardDefaultPlacement)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetOpenScriptDeferred(Byte(h, L::OpenScriptDeferred)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetTransitionTime(Word(h, L::TransitionTime)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetStartScreenId(h.Get(L::StartScreenId)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetStartLanguage(h.Get(L::StartLanguage)); }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetImageCount(h.Get(L::ImageCount)); }},
    {Group::First,
     [](ProjectRoot& r, const H& h) {
         // A reference, so the loops write straight into the root's array. The order of the slots
         // matters: the nine colours take 0 to 8 and the six byte values 9 to 14.
         auto& fields = r.GetControlDefaults().fields;
         for (int i = 0; i < 9; ++i) {
             fields[i] = h.Get(L::ControlDefaultColours[i]);
         }
         // The offset of 9 puts these behind the colours: i = 0 fills slot 9 and i = 5 fills slot
         // 14.
         for (int i = 0; i < 6; ++i) {
             fields[9 + i] = h.Get(L::ControlDefaultBytes[i]);
         }
     }},
    {Group::First,
     [](ProjectRoot& r, const H& h) {
         // A set header bit switches the flag off: stored bits 1 and 0 reach the root as 0 and 1.
         // A header with both bits clear therefore leaves both flags on.
         r.SetArchiveListFlags(NotBitOf(h, L::ArchiveListFlagAOff), NotBitOf(h, L::ArchiveListFlagBOff));
     }},
    {Group::First,
     [](ProjectRoot& r, const H& h) {
         r.SetFileSelectionFlags(NotBitOf(h, L::FileSelectionFlagAOff), NotBitOf(h, L::FileSelectionFlagBOff));
     }},
    {Group::First, [](ProjectRoot& r, const H& h) { r.SetUserListFlag(NotBitOf(h, L::UserListFlagOff)); }},

    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayWordA(Word(h, L::DisplayWordA)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayFlagA(BitOf(h, L::DisplayFlagA)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayFlagB(BitOf(h, L::DisplayFlagB)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayWordB(Word(h, L::DisplayWordB)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayWordC(h.Get(L::DisplayWordC)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayWordD(Word(h, L::DisplayWordD)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayTextA(r.GetTagName(h.Get(L::DisplayTextAId))); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDisplayTextB(r.GetTagName(h.Get(L::DisplayTextBId))); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetFontSmoothing(h.Get(L::FontSmoothing) == 1 ? 1 : 0); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetTargetPlatform(h.Get(L::TargetPlatform)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectByteC(Byte(h, L::ProjectByteC)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectWordE(Word(h, L::ProjectWordE)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectByteF(Byte(h, L::ProjectByteF)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetColourA(h.Get(L::ColourA)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetColourB(h.Get(L::ColourB)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetColourC(h.Get(L::ColourC)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetTouchTimeA(Byte(h, L::TouchTimeA)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetTouchTimeB(Byte(h, L::TouchTimeB)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDynamicSizeRelative(Byte(h, L::DynamicSizeRelative)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDynamicPositionRelative(Byte(h, L::DynamicPositionRelative)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetScreenSaverDims(BitOf(h, L::ScreenSaverDims)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectOptionA(BitOf(h, L::ProjectOptionA)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectOptionB(BitOf(h, L::ProjectOptionB)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectOptionC(BitOf(h, L::ProjectOptionC)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogEnabled(BitOf(h, L::UserLogEnabled)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogNewFileDaily(BitOf(h, L::UserLogNewFileDaily)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogSystemMessages(BitOf(h, L::UserLogSystemMessages)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogMaxLines(Word(h, L::UserLogMaxLines)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogFileCount(Word(h, L::UserLogFileCount)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogMinFreeSpace(Word(h, L::UserLogMinFreeSpace)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetUserLogDirectoryId(h.Get(L::UserLogDirectoryId)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectCommunicationCount(Byte(h, L::ProjectCommunicationCount)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetDateFormatTextId(h.Get(L::DateFormatTextId)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetProjectByteJ(Byte(h, L::ProjectByteJ)); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetExtraPath(r.GetTagName(h.Get(L::ExtraPathTextId))); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetMarkerValue(static_cast<int32_t>(h.Get(L::MarkerValue))); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetImageIdTable(h.Data() + L::ImageIdTable.offset); }},
    {Group::Second, [](ProjectRoot& r, const H& h) { r.SetTransitionsEnabled(BitOf(h, L::TransitionsEnabled)); }},
};

} // namespace

// Runs the rules of one group and leaves the settings of the other group alone. The result of a
// rule is not checked, so a header must have been read completely before it comes here. A second
// call with the same group simply runs the same setters again.
void Apply(const ProjectSectionHeader& header, ProjectRoot& root, Group group)
{
    // One pass in table order; rows of the two groups could be mixed without changing the order
    // inside either group.
    for (const Rule& rule : kRules) {
        if (rule.group == group) {
            rule.apply(root, header);
        }
    }
}

} // namespace ProjectHeaderSettings
