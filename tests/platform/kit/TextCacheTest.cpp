// The line and width caches of the kit's text engine under a clock: a text that changes every
// tick is drawn (or measured) twice in its tick beside labels that never change. The caches keep
// the labels and only the clock texts of the last two rounds (of uses, or of time when the ticks
// are a second apart), however long the clock runs.

#include "platform/kit/gfx/KitFontEngine.h"

#include <cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Longer than the texts the width cache leaves out.
constexpr std::array<const char32_t*, 10> kLabels{
    U"Tank level high alarm", U"Conveyor running slow", U"Batch finished at end", U"Motor temperature rise",
    U"Pressure below minimum", U"Valve 12 failed to open", U"Recipe loaded into PLC", U"Operator logged on here",
    U"Trend archive is saved", U"Alarm history exported"};
// Each clock text is met twice: one pass of the clock holds this many uses of the caches.
constexpr size_t kUsesPerTick = kLabels.size() + 2;
constexpr int kTicks = 6000;

std::u32string ClockText(int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-16 %02d:%02d:%02d", second / 3600, second / 60 % 60, second % 60);
    return std::u32string(text, text + std::char_traits<char>::length(text));
}

struct CacheCase {
    const char* name;
    bool draw; // else measured
    int secondsPerTick;
};

void PrintTo(const CacheCase& cacheCase, std::ostream* out) { *out << cacheCase.name; }

class TextCacheTest : public testing::TestWithParam<CacheCase> {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kFontFile)) {
            GTEST_SKIP() << kFontFile << " is not installed";
        }
        std::string reason;
        m_data = ResourceBytes::MapFile(kFontFile, reason);
        ASSERT_NE(m_data, nullptr) << reason;
        m_engine.Clear();
        s_now = {};
        m_engine.SetClock(&Now);
        m_face = m_engine.GetFace("DejaVuSans", m_data, 10, false, false);
        ASSERT_NE(m_face, nullptr);
    }
    void TearDown() override
    {
        m_engine.SetClock(&std::chrono::steady_clock::now);
        m_engine.Clear();
    }
    static std::chrono::steady_clock::time_point Now() { return s_now; }
    static void Tick() { s_now += std::chrono::seconds(GetParam().secondsPerTick); }

    void Use(const std::u32string& text)
    {
        if (GetParam().draw) {
            m_engine.Draw(m_face, text, m_cr.get(), 2, 2, 0xFF000000u);
        } else {
            m_engine.MeasureWidth(m_face, text);
        }
    }
    size_t Cached() const
    {
        const KitFontEngine::CacheCounts counts = m_engine.GetCacheCounts();
        return GetParam().draw ? counts.lines : counts.widths;
    }

    static inline std::chrono::steady_clock::time_point s_now{};
    KitFontEngine& m_engine = KitFontEngine::GetInstance();
    std::shared_ptr<const ResourceBytes> m_data;
    KitFontEngine::Face* m_face = nullptr;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> m_surface{
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 240, 40), &cairo_surface_destroy};
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> m_cr{cairo_create(m_surface.get()), &cairo_destroy};
};

TEST_P(TextCacheTest, AClockLeavesOnlyItsLastTextsBesideTheLabels)
{
    size_t ticksPerRound = KitFontEngine::UsesPerRound / kUsesPerTick;
    if (GetParam().secondsPerTick > 0) {
        ticksPerRound = std::min<size_t>(ticksPerRound, KitFontEngine::RoundLength.count() / GetParam().secondsPerTick);
    }
    // The clock texts of two rounds and the labels may stay.
    const size_t bound = kLabels.size() + 2 * (ticksPerRound + 1);
    size_t most = 0;
    for (int second = 0; second < kTicks; ++second, Tick()) {
        for (const char32_t* label : kLabels) {
            Use(label);
        }
        const std::u32string clock = ClockText(second);
        Use(clock);
        Use(clock);
        most = std::max(most, Cached());
    }
    EXPECT_LE(most, bound) << "clock texts drawn " << kTicks << " times";
    EXPECT_GE(Cached(), kLabels.size()) << "the labels, used in every round, stay";
}

INSTANTIATE_TEST_SUITE_P(Caches, TextCacheTest,
                         testing::Values(CacheCase{"LinesByUses", true, 0}, CacheCase{"WidthsByUses", false, 0},
                                         CacheCase{"LinesByTime", true, 1}, CacheCase{"WidthsByTime", false, 1}),
                         [](const testing::TestParamInfo<CacheCase>& p) { return std::string(p.param.name); });

} // namespace
