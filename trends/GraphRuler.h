#pragma once
// The ruler of a time trend: a vertical line on one sample that the operator drags or steps with
// the graph keys. It snaps to the nearest sample, keeps itself inside the window, writes its time
// to an optional string tag and tells the graph (the time buttons and the curves' ruler values
// read it there). Samples are read by age (0 = newest); times are milliseconds since 1601 and
// fall as the age grows, except across a clock set back while recording: then the runs of the
// recording are searched each on its own. GUI thread only.

#include "trends/AxisScale.h"
#include "trends/GraphTimeFormat.h"
#include "trends/SampleTimeRuns.h"

#include <cstdint>
#include <functional>
#include <string>

class GraphColumn;
class StringTagValue;
namespace Rnd {
class DrawRenderer;
}

class GraphRuler {
public:
    static constexpr uint32_t kDragColour = 0xFF800000;
    static constexpr const char* kEnableTagNotFound = "Graph ruler: Enable tag not found";
    static constexpr const char* kSaveTagNotFound = "Graph ruler: Save time tag not found";

    // The ruler's part of the graph record.
    struct Settings {
        // 0 always enabled, 1 no ruler, 2 enabled while the enable tag is not 0, else disabled.
        uint8_t mode = 0;
        uint8_t widthPx = 1;
        uint32_t colour = 0xFF2050C0;
        uint32_t enableTagId = 0;
        uint32_t saveTagId = 0xFFFFFFFF;
    };
    // The plot rectangle in absolute 16.16 coordinates.
    struct Plot {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };

    // The window belongs to the graph; times may be null (no graph block). Mode 2 starts enabled
    // as the enable value says (SetEnabled). Stands a third into the window.
    GraphRuler(const Settings& settings, double periodMs, TimeWindow& window, const GraphColumn* times,
               StringTagValue* saveTag, GraphTimeFormat format);

    // What the ruler publishes: its position whenever it moves.
    void SetPublisher(std::function<void(double)> publish) { m_publish = std::move(publish); }
    void SetTimes(const GraphColumn* times) { m_times = times; }
    // The runs of the times as they are when asked; without them the times are taken as falling.
    void SetRuns(std::function<const SampleTimeRuns&()> runs) { m_runs = std::move(runs); }
    // On a data array the ruler stands on a position, not a time: its save-time tag takes the
    // position as the index axis labels it.
    void SetPositionLabel(std::function<std::string(double)> label) { m_label = std::move(label); }

    // The age of the sample within half a period of the time (a full period older than the
    // oldest); -1 when there is none. After a clock step the nearest of each run's answers,
    // preferring the run the ruler stands in.
    int32_t FindSampleIndex(double time) const;

    void Step(bool toNewer);
    void ToOldest();
    void ToNewest();
    // Moves by a fraction of the window width, then snaps to the sample found there.
    void MoveBy(double fraction);
    // Before each paint: a ruler that left the window comes back onto a sample inside it.
    void KeepInWindow();

    // Writes the position to the save-time tag and tells the graph.
    void Publish();
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    double Position() const { return m_position; }
    int32_t Index() const { return m_index; }
    bool IsDragging() const { return m_dragging; }

    // Touch: a press within 20 px of the line grabs it; a drag moves it by a fraction of the window
    // (the window follows when the ruler leaves it); the release snaps it to its sample.
    bool Press(int32_t x, const Plot& plot);
    bool Drag(double fraction);
    bool Release();

    // A bar chart shows the ruler as a translucent band one sample slot wide (16.16 pixels).
    void SetBand(int32_t width);
    void Draw(Rnd::DrawRenderer& draw, const Plot& plot) const;
    int32_t PixelOf(const Plot& plot) const;

private:
    uint32_t Count() const;
    double TimeOf(uint32_t age) const;
    void MoveTo(double time);
    // Onto the sample itself: of samples stamped alike (two runs over the same times, two samples
    // of one second) a search might find another one.
    void MoveToSample(uint32_t age);
    void FollowWindow();

    Settings m_settings;
    TimeWindow& m_window;
    const GraphColumn* m_times;
    StringTagValue* m_saveTag;
    GraphTimeFormat m_format;
    std::function<void(double)> m_publish;
    std::function<const SampleTimeRuns&()> m_runs;
    std::function<std::string(double)> m_label;
    double m_halfPeriod;
    double m_position = 0.0;
    int32_t m_index = -1;
    bool m_enabled;
    bool m_dragging = false;
    bool m_snapPending = true;
    bool m_band = false;
    int32_t m_bandWidth = 0;
};
