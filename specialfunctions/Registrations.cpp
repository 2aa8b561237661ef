// Every id of the runtime and the functor that answers it, registered feature by feature. The
// functions of subsystems that are not part of this build yet are registered already, with a
// body that does nothing and answers 0 (could not run), so that their ids are known.

#include "specialfunctions/AlarmFunctions.h"
#include "specialfunctions/ArchiveFunctions.h"
#include "specialfunctions/BacklightFunctions.h"
#include "specialfunctions/ClockFunctions.h"
#include "specialfunctions/CommunicationFunctions.h"
#include "specialfunctions/CloseKeyboardCommand.h"
#include "specialfunctions/ConfirmationAnswers.h"
#include "specialfunctions/ConversionFunctions.h"
#include "specialfunctions/GraphFunctions.h"
#include "specialfunctions/KeyboardKeys.h"
#include "specialfunctions/TagPictureSelection.h"
#include "specialfunctions/KeyboardNavigation.h"
#include "specialfunctions/PrintFunctions.h"
#include "specialfunctions/ParameterListFunctions.h"
#include "specialfunctions/KeyboardSwitching.h"
#include "specialfunctions/MediaFunctions.h"
#include "specialfunctions/RecipeFunctions.h"
#include "specialfunctions/ScriptFunctions.h"
#include "specialfunctions/ListBoxFunctions.h"
#include "specialfunctions/ScreenFunctions.h"
#include "specialfunctions/TrendFunctions.h"
#include "specialfunctions/ServiceContext.h"
#include "specialfunctions/SpecialFunctions.h"
#include "specialfunctions/SystemFunctions.h"
#include "specialfunctions/TagStepFunctions.h"
#include "specialfunctions/UserFunctions.h"
#include "specialfunctions/UserLogFunctions.h"

#include "tags/TagRegistry.h"

#include <initializer_list>

namespace SF {

namespace {

// One id, or a run of ids registered in the order given (first may lie above last).
struct IdRun {
    // Implicit on purpose, so that a bare id inside the braces of Each becomes a run with first
    // equal to last, which registers exactly one id.
    IdRun(std::uint16_t id) : first(id), last(id) {} // NOLINT: single ids read as runs
    // The braces decide the meaning: {{0x0630, 0x0639}} is one run of ten ids, while {0x1500,
    // 0x1501} is two single ids. Dropping the inner pair of a longer run would leave only its two
    // ends registered.
    IdRun(std::uint16_t from, std::uint16_t to) : first(from), last(to) {}
    std::uint16_t first;
    std::uint16_t last;
};

// Thin front to the registry that expands runs of ids, so the functions below read as tables of
// ids and functors. It only refers to the registry and must not outlive it.
class Registrar {
public:
    explicit Registrar(SpecialFunctions& registry) : m_registry(registry) {}

    // Registers the same functor under each id of the runs, so a functor that behaves differently
    // by id has to tell them apart from the call it is given.
    void Each(std::initializer_list<IdRun> runs, const Functor& functor)
    {
        for (const IdRun& run : runs) {
            // The direction follows from the ends: {0x0095, 0x0090} steps by -1 and registers
            // 0x0095, 0x0094 and so on down to 0x0090, six ids. Equal ends stop after the first
            // pass.
            const int step = run.first <= run.last ? 1 : -1;
            for (int id = run.first;; id += step) {
                m_registry.Register(static_cast<std::uint16_t>(id), functor);
                // The test comes after the registration so that the last id is included, and
                // before the step so that id never moves past the end of the run.
                if (id == run.last) {
                    break;
                }
            }
        }
    }
    void One(std::uint16_t id, const Functor& functor) { m_registry.Register(id, functor); }
    // Fills the registry's entry for calls by the PLC, apart from the one that One fills. An id
    // such as 0x0800 goes through both and has a different functor in each.
    void OneByPlc(std::uint16_t id, const Functor& functor) { m_registry.RegisterByPlc(id, functor); }
    void Unbuilt(std::initializer_list<IdRun> runs) { Each(runs, Unavailable()); }
    void UnbuiltByPlc(std::initializer_list<std::uint16_t> ids)
    {
        for (const std::uint16_t id : ids) {
            m_registry.RegisterByPlc(id, Unavailable());
        }
    }

private:
    SpecialFunctions& m_registry;
};

void RegisterAlarms(Registrar& r, const ServiceContext& c)
{
    // The inner braces are a run of six ids, 0x0000 to 0x0005; with the seven single ids after it,
    // thirteen ids share this functor.
    r.Each({{0x0000, 0x0005}, 0x000E, 0x0014, 0x0089, 0x000C, 0x0010, 0x000A, 0x000F}, AlarmListCommand(c.screens));
    r.One(0x000D, AlarmChangeAutoScroll(c.screens, c.alarmAutoScrollState));
    r.One(0x0015, AlarmClearHistory(c.screens, c.postUnderAnimation));
    r.One(0x0016, AlarmClearServiceHistory(c.alarms, false, c.postUnderAnimation));
    r.One(0x0018, AlarmClearServiceHistory(c.alarms, true, c.postUnderAnimation));
    r.One(0x000B, AlarmConfirmAll(c.alarms));
    r.One(0x00DC, AlarmListFilterToggle(c.alarms, c.alarmFilterState));
    // The settings have to be complete before the functor is built from them below.
    SaveHistoryInFile::Settings exports;
    exports.dataFolder = c.dataFolder;
    exports.severityColumn = c.exportSeverityColumn;
    exports.yearFirst = c.yearFirstDates;
    exports.now = c.historyNow;
    // The run 0x00D6 to 0x00D9 counts four ids, so ten ids in all lead to the export.
    r.Each({0x00CE, 0x00CF, 0x00D2, 0x00D3, {0x00D6, 0x00D9}, 0x00DD, 0x00DE},
           SaveHistoryInFile(c.fileExport, c.postUnderAnimation, exports));
}

void RegisterSystem(Registrar& r, const ServiceContext& c)
{
    r.One(0x0020, PreviousScreen(c.screens));
    r.Each({0x00FF, 0x00D4}, SaveAsBMP(c.root));
    r.One(0x00B5, CallScript(c.scripts));
    r.One(0x00E7, CallScriptParam(c.scripts));
    r.One(0x00C6, CallUserAcknowledgeDialog());
    r.One(0x00D5, CallDll(c.root));
    r.Each({0x00C5, 0x00D1}, ExternalExecute(c.root));
    r.One(0x0063, Reboot(c.userLog));
    r.One(0x0064, ShutDown(c.userLog));
    r.One(0x0062, RestartVRN(c.userLog));
    // Two descending runs of six ids. They leave out 0x0096 and 0x0097 between them, which belong
    // to PlcClock; joining the runs into one would register those two ids twice.
    r.Each({{0x0095, 0x0090}, {0x009D, 0x0098}}, FixedAnswer(1));                   // date and time fields
}

void RegisterClockTouchAndDialogs(Registrar& r, const ServiceContext& c)
{
    TagRegistry& tags = TagRegistry::Instance();
    r.One(0x0096, PlcClock(PlcClock::Direction::Read, c.controlStatus));
    r.One(0x0097, PlcClock(PlcClock::Direction::Write, c.controlStatus));
    // The tag is looked up once, here, and not at each call. The registry must therefore hold this
    // tag and the one for the twelve-hour clock below before the functions are registered.
    r.One(0x0066, ClockSetting(ClockSetting::Setting::SummerTime, tags.Find(ClockSetting::SummerTimeTag),
                               c.configuration, c.userLog));
    r.One(0x0065, ClockSetting(ClockSetting::Setting::TwelveHourClock, tags.Find(ClockSetting::TwelveHourClockTag),
                               c.configuration, c.userLog));

    r.One(0x0067, TouchLock(c.touchscreen));
    r.One(0x0085, BacklightSwitch(c.backlight, BacklightSwitch::Action::Off));
    r.One(0x0086, BacklightSwitch(c.backlight, BacklightSwitch::Action::LearnDimValue));
    // The id alone fixes the level: 0x0080 stands for 100 and each following id for 20 less, down
    // to 40 at 0x0083.
    r.One(0x0080, SetBacklight(c.backlightLevel, 100));
    r.One(0x0081, SetBacklight(c.backlightLevel, 80));
    r.One(0x0082, SetBacklight(c.backlightLevel, 60));
    r.One(0x0083, SetBacklight(c.backlightLevel, 40));
    r.One(0x007E, SetBacklightStatic(c.backlight));
    r.One(0x007F, SetBacklightDynamic(c.backlight));

    r.One(0x00B4, FixedAnswer(1));                                                  // beep on a fault
    r.One(0xFFFE, CloseHelpScreen(c.screens));
    r.Each({0x00DA, 0x00DB}, CloseDialog(c.screens));
    r.One(0xFF01, RevealPassword(c.screens));
    // Both pointers may be null; the functor then answers 0 at each call instead of failing here.
    r.One(0x00A4, WindowFrame(c.windowFrame, c.configuration));
    r.One(0x00A5, FixedAnswer(0));                                                  // about box
}

void RegisterKeyboards(Registrar& r, const ServiceContext& c)
{
    ScreenOperations* s = c.screens;
    // Built once and handed to the close, set-string and set-value functors, so that they all work
    // with the same closing services.
    const KeyboardClosing closing = c.Closing();
    // The last hex digit pairs these four with 0x0688 to 0x068B below: the first two flags are
    // equal for equal digits, and only the third differs, false here and true there. 0x048A has
    // true, true, false and 0x068A true, true, true. A change to one set usually needs its partner
    // checked.
    r.One(0x048A, StepKey(s, true, true, false));
    r.One(0x048B, StepKey(s, true, false, false));
    r.One(0x0488, StepKey(s, false, true, false));
    r.One(0x0489, StepKey(s, false, false, false));
    r.One(0x0480, Clear(s));
    r.One(0x0485, Backspace(s));
    r.Each({0x0484, 0x041B, 0x0483, 0x048F, 0x04AB}, CloseKeyboard(closing));
    r.One(0x041C, Sign(s));
    r.One(0x0420, Space(s));
    // The flag splits the ids into pairs, not the kind of value: 0x04A7 and 0x04A8 pass false,
    // 0x04A9 and 0x04AA pass true.
    r.One(0x04A8, SetKeyboardString(closing, false));
    r.One(0x04AA, SetKeyboardString(closing, true));
    r.One(0x04A7, SetKeyboardValue(closing, false));
    r.One(0x04A9, SetKeyboardValue(closing, true));
    r.One(0x04AC, EnterKey(s));
    // Ten ids, 0x0630 to 0x0639; three more for the same class follow after the tag steps.
    r.Each({{0x0630, 0x0639}}, SyncronKey(s));
    r.One(0x0688, StepKey(s, false, true, true));
    r.One(0x0689, StepKey(s, false, false, true));
    r.One(0x068A, StepKey(s, true, true, true));
    r.One(0x068B, StepKey(s, true, false, true));
    r.Each({{0x0691, 0x0694}}, IncDecTag(c.formats));
    r.Each({0x0680, 0x062D, 0x0608}, SyncronKey(s));

    r.Each({0x04A2, 0x04A1}, MoveKeyboard(s));
    // The kind decides which pictures are searched for the tag: Value finds a number's picture,
    // Input a text's.
    r.One(0x00CB, SelectTagPicture(s, TagPicture::Value));
    r.One(0x00CA, SelectTagPicture(s, TagPicture::Input));
    r.Each({0x0491, 0x0490, 0x0493, 0x0492}, ScrollNavigation(s));
    // Each answer has two ids, and the answer is fixed in the functor, so both ids of a pair act
    // alike.
    r.Each({0x048D, 0x04C2}, AnswerKey(c.registry, c.scripts, AnswerKey::Answer::Cancel));
    r.Each({0x048E, 0x04C1}, AnswerKey(c.registry, c.scripts, AnswerKey::Answer::Ok));
    r.Each({0x04AF, 0x04C0}, AnswerKey(c.registry, c.scripts, AnswerKey::Answer::Yes));
    r.Each({0x0101, 0x0102, {0x0105, 0x0107}, 0x0109}, NumericKeyboard(s));
    r.One(0x01C8, AlphaNumericKeyboard(s));
    r.One(0x017A, UserDefinedKeyboard(s));
    r.Each({{0x04C9, 0x04CC}}, DisplayCursorNavigation(s));

    r.Each({0x0482, 0x04A3}, ChangeLayout(s, ChangeLayout::Key::Caps));
    r.Each({0x0481, 0x04AE, 0x04C4, 0x04C6}, ChangeLayout(s, ChangeLayout::Key::Alt));
}

// The recipe ids are not registered here but in RegisterRecipes.
void RegisterTrendsConversionsLanguageRecipes(Registrar& r, const ServiceContext& c)
{
    // The order of the file list comes from OfArchives here, whereas the picture, video and HTML
    // functions use Of.
    r.Each({0x0C0C, 0x0C13, 0x0C18},
           ArchiveFileSelection(c.graphBlocks, c.postUnderAnimation, c.guiScreens, FileListOrder::OfArchives(c.root)));
    r.One(0x0C0D, SaveArchiveFileAs(c.graphBlocks, c.screens));
    r.Each({0x0C16, 0x0C1E, 0x0C17, 0x0C1D, 0x0C19, 0x0C1F}, ArchiveFileFromTag(c.graphBlocks));
    // 0xFF00 lies outside the 0x0C block but shares the functor, and with it the confirmation
    // services, with 0x0C15.
    r.Each({0x0C15, 0xFF00}, ConfirmArchiveOperation(c.graphBlocks, c.Confirmation()));
    r.One(0x0C1A, ClearViewerBuffer(c.graphBlocks));
    r.Each({0x0C06, 0x0C07, 0x0C0B, 0x0C0A, 0x0C12, 0x0C0E, 0x0C0F, 0x0C1C, 0x0C03, 0x0C04, 0x0C08, 0x0C09, 0x0C10,
            0x0C11},
           TrendGraphKey(c.screens));
    r.One(0x0C14, ClearGraphBuffer(c.graphBlocks));
    r.One(0x0C1B, StartStopGraphBlock(c.graphBlocks));
    r.One(0x1100, SwitchConversion(SwitchConversion::Kind::Next, c.formats, c.configuration, c.guiScreens));
    r.One(0x1101, SwitchConversion(SwitchConversion::Kind::Select, c.formats, c.configuration, c.guiScreens));
    r.One(0x0264, ChangeLanguage(c.requests));
}

void RegisterRecipes(Registrar& r, const ServiceContext& c)
{
    // Gathered once, so the operator's and the PLC's functors below work on the same recipe
    // manager and confirmation.
    const RecipeServices s = RecipeServices::From(c);
    r.One(0x0800, ChangeRecipeProtection(s));
    r.One(0x0801, SaveRecipeEntry(s));
    r.One(0x0802, LoadRecipeEntry(s));
    r.Each({0x0807, 0x0816}, ChangeRecipeEntryName(s));
    r.Each({0x0815, 0x081B}, RecipeEntrySearchNext(s));
    r.One(0x0823, SaveAsRecipeEntryVar(s, false));
    r.One(0x0824, SaveAsRecipeEntryVar(s, true));
    // The functor holds nothing but the services, so the choice between its eight ids can only
    // come from the call. A new id here needs its case in RecipeNameFunction as well.
    r.Each({0x080F, 0x0817, 0x0813, 0x0818, 0x081D, 0x081E, 0x081F, 0x0820}, RecipeNameFunction(s));
    r.Each({0x0814, 0x0819, 0x081A, 0x081C}, RecipeEntrySearch(s));
    r.One(0x0825, RecipeRefreshLabels(s));
    // The first two runs skip 0x0807, which renames an entry and is registered with
    // ChangeRecipeEntryName above. Twelve ids remain.
    r.Each({{0x0803, 0x0806}, {0x0808, 0x080D}, 0x080E, 0x0821}, RecipeListEntryFunction(s));
    // These four ids now get a second functor for calls by the PLC, which packs recipe and entry
    // into one word. RecipeFunctionByPlc keeps its id as a member, so each id needs an instance of
    // its own and Each would not do.
    for (const std::uint16_t id : {std::uint16_t{0x0800}, std::uint16_t{0x0801}, std::uint16_t{0x0802}, std::uint16_t{0x0807}}) {
        r.OneByPlc(id, RecipeFunctionByPlc(s, id));
    }
}

// The context is called s here, while in RegisterKeyboards s is only its screen operations. The
// user functions have their own table in RegisterUsers.
void RegisterListsPrintingAndUsers(Registrar& r, const ServiceContext& s)
{
    r.Each({{0x0E00, 0x0E05}}, ParameterListScroll(s.screens));
    r.One(0x0E06, ParameterListHelp(s.screens));
    r.Each({0x0E07, 0x0E08, 0x0E09}, ParameterListSort(s.screens));
    r.Each({0x0E0A, 0x0E0B}, ParameterListSaveToCsv(s.screens, s.root, s.dataFolder));
    r.One(0x0E0C, ParameterListToggleFilter(s.screens));
    r.Each({0x0314, 0x0315}, PrintoutScreen(s.printer));
    r.One(0x030D, PrintReport(s.printer));
    r.One(0x0321, PrintParamList(s.printer, true));
    r.One(0x0322, PrintParamList(s.printer, false));
    r.One(0x0300, PrintHistory(s.printer));
    r.One(0x0320, FixedAnswer(1));
}

void RegisterUsers(Registrar& r, const ServiceContext& c)
{
    // The order of the list has no effect, since no id occurs twice. 0x04B3 to 0x04B5 sit among
    // the keyboard ids by number but belong to this functor, so RegisterKeyboards must not claim
    // them.
    r.Each({0x0507, 0x0527, 0x0501, 0x0538, 0x0539, 0x0530, 0x0531, {0x0534, 0x0537}, 0x053A, 0x053B, 0x050A,
            0x052A, 0x050D, 0x0509, 0x053E, 0x053F, 0x0540, 0x050B, 0x052B, 0x050C, 0x052C, 0x04B5, 0x04B3, 0x04B4,
            0x0500, 0x0520, 0x0502, 0x0522, 0x0503, 0x0523, 0x0504, 0x0524, 0x0505, 0x0525, 0x0506, 0x0526, 0x0508,
            0x0528},
           UserFunction(UserFunctionServices{c.root, c.users, c.screens}));
}

void RegisterListBoxes(Registrar& r, const ServiceContext& c)
{
    // The run and the four single ids together cover 0x1600 to 0x1607 without a gap.
    r.Each({{0x1602, 0x1605}, 0x1600, 0x1601, 0x1606, 0x1607}, ListBoxScroll(c.screens));
}

void RegisterMedia(Registrar& r, const ServiceContext& c)
{
    r.Each({0x1300, 0x1301}, WebcamStartStop(c.screens));
    r.Each({0x1302, 0x1303}, WebcamCaptureImage(c.screens));
    r.Each({0x1304, 0x1305}, WebcamCaptureAsImage(c.screens, c.root));
    // The double braces make this a run of three ids, 0x1400 to 0x1402; the pairs around it are
    // single ids.
    r.Each({{0x1400, 0x1402}}, VideoPlayerStartStopPause(c.screens));
    r.Each({0x1403, 0x1404}, VideoPlayerLoadVideo(c.screens));
    r.Each({0x1405, 0x1406}, VideoPlayerSelectVideo(c.screens, FileListOrder::Of(c.root)));
    r.Each({{0x1700, 0x1703}}, HtmlViewerFunction(c.screens, FileListOrder::Of(c.root)));
}

// Only sub-screens and images are registered here; communication, webcam, video and HTML viewer
// have their own functions.
void RegisterScreensCommunicationAndMedia(Registrar& r, const ServiceContext& c)
{
    // One functor serves all five ids because it passes the id of the call on to the screens,
    // which choose the page by it.
    r.Each({{0x1200, 0x1204}}, SubScreenPage(c.screens));
    r.Each({0x1500, 0x1501}, LoadImage(c.screens));
    r.Each({0x1502, 0x1503}, SelectImage(c.screens, FileListOrder::Of(c.root)));
}

void RegisterUserLog(Registrar& r, const ServiceContext& c)
{
    r.One(0x1000, StartStopLog(c.userLogState));
    r.One(0x1001, FlushLog());
    r.One(0x1002, ValueTagLog());
    r.One(0x1003, StringTagLog());
    r.One(0x1004, TextLog());
    r.One(0x1005, ShowCurrentLog());
}

void RegisterCommunication(Registrar& r, const ServiceContext& c)
{
    // n must stay below 8. With n = 8, 0x0B1A + n would be 0x0B22, already taken by n = 4, and
    // 0x0B40 + n would be 0x0B48, the first CAN id below.
    for (std::uint8_t n = 0; n < 8; ++n) {
        // The ids come in two blocks of four: n = 3 gives 0x0B03, n = 4 jumps to 0x0B22 and n = 7
        // ends at 0x0B25. Counting straight on would run into 0x0B04, which is registered
        // separately below.
        const auto offset = static_cast<std::uint16_t>(n < 4 ? 0x0B00 + n : 0x0B22 + (n - 4));
        r.One(offset, SetCommunicationOff(c.configuration, n, false, c.communicationStates));
        r.One(static_cast<std::uint16_t>(0x0B1A + n),
              SetCommunicationOff(c.configuration, n, true, c.communicationStates));
        r.One(static_cast<std::uint16_t>(0x0B40 + n), SetCommunicationQuiet(c.configuration, n));
        // Split in the same way: n = 0 to 3 give 0x0B0E to 0x0B11, n = 4 to 7 give 0x0B2E to
        // 0x0B31.
        r.One(static_cast<std::uint16_t>(n < 4 ? 0x0B0E + n : 0x0B2E + (n - 4)), ResetCounter(n));
    }
    r.One(0x0B48, SetOnOffCanSdoNode(c.configuration, c.canCommunication, false));
    r.One(0x0B49, SetOnOffCanSdoNode(c.configuration, c.canCommunication, true));
    r.One(0x0B4A, SetOnOffCanPdo(c.configuration, c.canCommunication, false));
    r.One(0x0B4B, SetOnOffCanPdo(c.configuration, c.canCommunication, true));
    r.One(0x0B4C, FlushPtsValue());
    r.One(0x0B4D, SetOnOffModbusStation());
    r.One(0x0B3A, StartSync());
    r.One(0x0B04, FixedAnswer(0));
}

} // namespace

void SpecialFunctions::RegisterAll(ProjectRoot& root, ScreenManagerAbs& screenManager, const Subsystems& subsystems)
{
    // The context is a temporary that ends with this statement. Functors have to take the members
    // they need from it and must not keep a reference to the context itself.
    RegisterAll(ServiceContext::FromProject(*this, root, screenManager, subsystems));
}

void SpecialFunctions::RegisterAll(const ServiceContext& context)
{
    m_screens = context.screens;
    Registrar registrar(*this);
    // No id appears in two of these groups, so none of them registers over another. A new id
    // should be checked against all of them.
    RegisterAlarms(registrar, context);
    RegisterSystem(registrar, context);
    RegisterClockTouchAndDialogs(registrar, context);
    RegisterKeyboards(registrar, context);
    RegisterTrendsConversionsLanguageRecipes(registrar, context);
    RegisterRecipes(registrar, context);
    RegisterListsPrintingAndUsers(registrar, context);
    RegisterUsers(registrar, context);
    RegisterListBoxes(registrar, context);
    RegisterScreensCommunicationAndMedia(registrar, context);
    RegisterMedia(registrar, context);
    RegisterUserLog(registrar, context);
    RegisterCommunication(registrar, context);
}

} // namespace SF
