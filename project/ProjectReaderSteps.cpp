/*
 * Passes what is known after the header readers on to the parts of the running project that need
 * it. Each step works on the project root alone and keeps nothing itself. The display size and the
 * default alarm priority must already be in the root, so the header's first group of settings has
 * to be applied before. The steps for the file date and the folder size store their result first
 * and then refresh the system value that shows it.
 */
#include "project/ProjectReaderSteps.h"

#include "project/ProjectRoot.h"
#include "tags/TagRegistry.h"
#include "utility/DateTimeClockModel.h"
#include "utility/DirectoryListing.h"
#include "utility/FileOperations.h"

namespace ProjectReaderSteps {

namespace {

// The system values that show what these steps find.
constexpr uint32_t kApplicationSizeValue = 10;
constexpr uint32_t kProjectFileDateValue = 11;

// A tag that cannot be found, by null or by exception, is passed over, so the caller can set
// optional tags without asking first.
void SetInternalTag(uint32_t tagId, bool value)
{
    try {
        if (TagRegistry::Instance().Find(tagId)) {
            TagRegistry::Instance().Find(tagId)->SetFromBool(value);
        }
    } catch (const CannotFindBucket&) {
        // A project without the clock's internal tags keeps nothing of them.
    }
}

} // namespace

// Without a touch service the step does nothing.
void ApplyTouchSettings(ProjectRoot& root)
{
    if (KTN::Touch::PanelServiceAbs* touch = root.GetPanelService()) {
        // The header carries the display size in 16-bit words.
        touch->SetDisplaySize(static_cast<uint16_t>(root.GetDisplayWidth()),
                              static_cast<uint16_t>(root.GetDisplayHeight()));
    }
}

void StartGraphBlocks(ProjectRoot& root)
{
    root.GetGraphBlockManager()->StartContinuousSaving();
}

// Without a configuration there is no persisted state, and the tags and state values keep what
// they have.
void ApplyProjectServiceSettings(ProjectRoot& root)
{
    const ConfigAbs* configuration = root.GetConfiguration();
    if (!configuration) {
        return;
    }
    SetInternalTag(KTN::Utility::DateTimeClockModel::SummerTimeTag, configuration->GetSummerTime());
    SetInternalTag(KTN::Utility::DateTimeClockModel::UsFormatTag, configuration->Get12HourClock());
    root.GetLanguageState()->SetFromUInt16(configuration->GetLanguage());
    root.GetWindowFrameState()->SetFromBool(configuration->GetWindowFrameVisible() != 0);
    root.GetUserLoggerState()->SetFromBool(configuration->GetUserLoggerActive() != 0);
    // After a state reset the header's default priority counts, otherwise the persisted one. Both
    // end as eight bits in the state value.
    const uint32_t priority = root.IsStateReset() ? root.GetDefaultAlarmPriority()
                                                  : static_cast<uint32_t>(configuration->GetAlarmPriority());
    root.GetAlarmPriorityState()->SetFromUInt8(static_cast<uint8_t>(priority));
}

void SetProjectFileDate(ProjectRoot& root)
{
    // The path must be in the root by now, as the time is read from that file.
    const KTN::Utility::SystemTimeRecord time = KTN::Utility::GetFileModificationTime(root.GetProjectFilePath());
    root.SetProjectFileTime(KTN::Utility::DateTime::ConstructFromSystemTime(time));
    // The project's values were refreshed before the date was known.
    root.RefreshSystemValue(kProjectFileDateValue);
}

void ScanApplicationFiles(ProjectRoot& root)
{
    // The refresh has to follow the store, or the value would be refreshed from the earlier size.
    root.SetApplicationSize(KTN::Utility::GetFolderContentSize(root.GetProjectDirectory() + "appl/", {"*.*"}));
    root.RefreshSystemValue(kApplicationSizeValue);
}

} // namespace ProjectReaderSteps
