// A screen or keyboard file built by the runtime's own object factory, with the readers the screen
// manager registers (objects, controls, bar graphs and gauges, lists, value fields), and drawn on
// a headless display: the file's coordinates, sizes, margins and line widths must reach the kit's
// 16.16 geometry without an overflow. The same bytes are then read as a keyboard screen through
// the keyboard reader and drawn too. The input is the whole screen file; the seeds are the demo's
// screens and keyboards.

#include "controls/gauges/GaugeReaders.h"
#include "controls/keyboards/KeyboardScreenReader.h"
#include "controls/lists/ListReaders.h"
#include "controls/valuefields/ValueFieldReaders.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ControlReaders.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ControlDefaults.h"
#include "project/ScreenDeserializer.h"
#include "rendering/ModuleVRN.h"
#include "shell/ProjectStream.h"
#include "tests/rendering/RenderingFixture.h"
#include "utility/GuiCallQueue.h"

#include <memory>

namespace {

constexpr int kDrawnDisplayWidth = 320;
constexpr int kDrawnDisplayHeight = 240;

// The renderer and the kit's drawing front, made once for the fuzzer's process.
void EnsureDrawnFuzzRenderer()
{
    static const std::unique_ptr<Rnd::ModuleVRN> module =
        std::make_unique<Rnd::ModuleVRN>(
        std::make_shared<RenderingTest::HeadlessDisplay>(kDrawnDisplayWidth, kDrawnDisplayHeight), ControlDefaults(),
        false);
}

const ObjectReaderTable& DrawnFuzzReaders()
{
    static const ObjectReaderTable table = [] {
        ObjectReaderTable readers;
        RegisterObjectReaders(readers);
        RegisterControlReaders(readers);
        RegisterGaugeReaders(readers);
        RegisterListReaders(readers, std::make_shared<ListControlFactoryVRN>());
        RegisterValueFieldReaders(readers);
        return readers;
    }();
    return table;
}

void DrawFuzzTree(SubscribedControl& control)
{
    control.SetInvisible(false);
    if (CGfxWrap* gfx = CGfxWrap::GetInstance()) {
        gfx->DrawObjectTree(control, control.GetAbsRect());
    }
    GuiCallQueue::Instance().RunAll();
}

void DrawFuzzScreen(const std::string& path)
{
    ProjectStream stream;
    if (!stream.Open(path)) {
        return;
    }
    ScreenObjectFactory factory(DrawnFuzzReaders(), ObjectReadEnvironment{});
    ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
    reader.Read(stream);
    std::unique_ptr<ScreenContainerAbs> container = reader.TakeContainer();
    if (auto* screen = dynamic_cast<SubscribedControl*>(container.get())) {
        DrawFuzzTree(*screen);
    }
}

void DrawFuzzKeyboard(const std::string& path)
{
    KeyboardScreenReader keyboards(DrawnFuzzReaders(), ObjectReadEnvironment{});
    KeyboardOpening opening;
    opening.screenWord = 2;
    std::unique_ptr<SubscribedControl> keyboard = keyboards.ReadKeyboard(nullptr, nullptr, path, opening);
    if (keyboard) {
        DrawFuzzTree(*keyboard);
    }
}

} // namespace

HMI_FUZZ_TARGET(screens_drawn)
{
    EnsureDrawnFuzzRenderer();
    const std::string path = Fuzz::WriteScratchFile("screens/Drawn.scr", data, size);
    DrawFuzzScreen(path);
    DrawFuzzKeyboard(path);
    GuiCallQueue::Instance().Clear();
}
