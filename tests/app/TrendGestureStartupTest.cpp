// Touch gestures on the demo's trend as the runtime's own start-up wires them, with the SDL window
// on a private virtual display: finger events in SDL's queue, as a touch screen's driver puts
// them there, go through the window, the message pump and the gesture routing to the graph, so
// that two fingers moving apart shorten its time window and a fast lifted finger moves it on.

#include "examples/demo/DemoTrends.h"
#include "gui/GuiLoop.h"
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/gfx/KitFontEngine.h"
#include "screens/ScreenManager.h"
#include "tests/app/ActingRuntime.h"
#include "tests/app/XDisplay.h"
#include "tests/fixtures/LeakCheckPause.h"
#include "trends/TrendGraph.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

// A named namespace: the suite's files are compiled together.
namespace TrendGestureStartup {

// The demo's window, and points over the trend's plot in fractions of it.
constexpr float kWindowWidth = 800.0f;
constexpr float kWindowHeight = 480.0f;
constexpr float kPlotRow = 200.0f / kWindowHeight;

float Across(float x) { return x / kWindowWidth; }

// The runtime's window loaded SDL; its header with the window-system parts is kept out of the
// suite's merged sources, so the queue is reached through the loaded library itself.
int PushToSdl(SDL_Event* event)
{
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) {
        return -1;
    }
    const auto push = reinterpret_cast<decltype(&SDL_PushEvent)>(::dlsym(library, "SDL_PushEvent"));
    const int result = push != nullptr ? push(event) : -1;
    ::dlclose(library);
    return result;
}

// SDL stamps a pushed event with its own clock; the pauses between the pushes give the speeds.
void Finger(std::uint32_t type, SDL_FingerID id, float x, float y)
{
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    ASSERT_EQ(PushToSdl(&event), 1) << "SDL's queue takes the finger";
}

class TrendGestureStartupTest : public TestSupport::ActingRuntimeTest {
protected:
    // The later tests of the binary find the display variables and the font engine's smoothing (the
    // runtime's window switches it) as this one found them.
    TrendGestureStartupTest()
        : m_previousDisplay(Read("DISPLAY")), m_previousBackEnd(Read("HMI_DISPLAY")),
          m_previousMonochrome(KitFontEngine::GetInstance().IsMonochrome())
    {
    }
    ~TrendGestureStartupTest() override
    {
        Restore("DISPLAY", m_previousDisplay);
        Restore("HMI_DISPLAY", m_previousBackEnd);
        KitFontEngine::GetInstance().SetMonochrome(m_previousMonochrome);
    }

private:
    static std::optional<std::string> Read(const char* name)
    {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

    std::optional<std::string> m_previousDisplay;
    std::optional<std::string> m_previousBackEnd;
    bool m_previousMonochrome;
};

TEST_F(TrendGestureStartupTest, APinchShortensTheTrendsWindowAndAFlickMovesIt)
{
    if (!TestSupport::XDisplay::ToolsPresent()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    TestSupport::LeakCheckPause outsideOurCode;
    TestSupport::XDisplay display(800, 480);
    ASSERT_TRUE(display.Started());
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ::setenv("HMI_DISPLAY", "sdl", 1);
    const auto project = dir / "demo";
    std::filesystem::copy(std::filesystem::path(HMI_BINARY_DIR) / "examples" / "demo" / "project", project,
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(project / "data");

    bool shown = false;
    std::optional<TimeWindow> before;
    std::optional<TimeWindow> pinched;
    std::optional<TimeWindow> flicked;
    TestSupport::ActingRuntime runtime({"/opt/vrn", "-project", project.string()}, [&](RunnerGUIImpl& runner) {
        auto* screens = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
        ASSERT_NE(screens, nullptr);
        // The runner's own loop, a pass at a time, in place of its run to the end.
        GuiLoop loop(runner);
        TrendGraph* graph = nullptr;
        shown = TestSupport::PumpUntil(loop, [&] {
            if (screens->GetCurrentScreenId() != Demo::kTrendsScreen) {
                screens->ChangeScreen(Demo::kTrendsScreen, 0, false, false);
            }
            graph = screens->GetCurrentScreenId() == Demo::kTrendsScreen ? TestSupport::FindInTree<TrendGraph>(screens->GetCurrentScreen())
                                                                          : nullptr;
            return graph != nullptr && graph->Window().Span() > 0.0;
        });
        ASSERT_TRUE(shown) << "the Trends screen with its graph";
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        before = graph->Window();

        // Two fingers 100 px apart over the plot move to 200 px apart, then lift.
        Finger(SDL_FINGERDOWN, 1, Across(470), kPlotRow);
        Finger(SDL_FINGERDOWN, 2, Across(570), kPlotRow);
        Finger(SDL_FINGERMOTION, 1, Across(420), kPlotRow);
        Finger(SDL_FINGERMOTION, 2, Across(620), kPlotRow);
        Finger(SDL_FINGERUP, 2, Across(620), kPlotRow);
        Finger(SDL_FINGERUP, 1, Across(420), kPlotRow);
        TestSupport::PumpUntil(loop, [&] { return graph->Window().Span() < before->Span() * 0.75; });
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        pinched = graph->Window();

        // One finger rests, then goes 200 px to the right within a few milliseconds and lifts.
        Finger(SDL_FINGERDOWN, 3, Across(400), kPlotRow);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Finger(SDL_FINGERMOTION, 3, Across(400), kPlotRow);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Finger(SDL_FINGERMOTION, 3, Across(600), kPlotRow);
        Finger(SDL_FINGERUP, 3, Across(600), kPlotRow);
        TestSupport::PumpUntil(loop, [&] { return graph->Window().start < pinched->start; });
        TestSupport::PumpFor(loop, std::chrono::milliseconds(300));
        flicked = graph->Window();
    });
    EXPECT_EQ(runtime.Run(), 0);
    ASSERT_TRUE(runtime.acted);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(before && pinched && flicked);
    // Fingers twice as far apart halve the window.
    EXPECT_NEAR(pinched->Span(), before->Span() / 2, before->Span() * 0.05);
    // A flick to the right brings older samples into view, the window's length kept.
    EXPECT_LT(flicked->start, pinched->start);
    EXPECT_NEAR(flicked->Span(), pinched->Span(), 1.0);
}

} // namespace TrendGestureStartup
