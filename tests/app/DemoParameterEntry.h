#pragma once
// The demo's numeric keyboard and its Parameters list, driven through the running runtime: where
// the keys and the screens' marks lie, and the steps the entry tests share (open a row, type on
// the keyboard, read what the PLC holds from the list's export, read the user action log).

#include "tests/app/DemoInWindow.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

struct Point {
    int x, y;
};

class DemoParameterEntry : public DemoInWindow {
protected:
    static constexpr Rgb ActiveKey{60, 90, 160};
    static constexpr Rgb EnterKey{60, 160, 80};
    static constexpr Rgb ErrorBand{255, 0, 0}, MessageBand{0, 255, 0};
    // Buttons, and a pixel each screen shows in a colour of its own.
    static constexpr Point MoreButton{77, 270}, BackButton{710, 445};
    static constexpr Point ParametersButton{600, 255};
    static constexpr Point OverviewMark{100, 445};   // "Overview", active
    static constexpr Point MoreMark{100, 165};       // "English", active
    static constexpr Point ParametersMark{600, 140}; // "Sort by name", active
    static constexpr Point GermanButton{330, 165};   // More's "Deutsch"
    // More's unit key, and the inside of the temperature's field beside it.
    static constexpr Point UnitKey{370, 400};
    static constexpr int TemperatureLeft = 176, TemperatureTop = 384, TemperatureRight = 294, TemperatureBottom = 416;
    static constexpr Point SaveCsvButton{680, 332};
    static constexpr Point OvenRow{200, 197}, PressureRow{200, 269};
    // The numeric keyboard, centred on the display (336 px high).
    static constexpr Point KeyboardMark{540, 380};
    static constexpr Point Key0{360, 367}, Key1{280, 311}, Key2{360, 311}, Key3{440, 311}, Key4{280, 255};
    static constexpr Point Key5{360, 255}, Key6{440, 255}, Key7{280, 199}, Key9{440, 199};
    static constexpr Point KeyPoint{440, 367}, KeySign{280, 367};
    static constexpr Point KeyEnter{520, 367}, KeyCancel{520, 311}, KeyClear{520, 255};
    // The message band, above the open keyboard, and across the middle while none is open.
    static constexpr Point BandMark{30, 36}, MiddleBand{30, 240};
    // A point of the pressure setpoint's row right of its value, and the row's backgrounds: open
    // or locked, each also selected (its colours exchanged).
    static constexpr int RowSpaceX = 530;
    static constexpr Point PressureRowSpace{RowSpaceX, 269}, PressureRowIdCell{30, 262};
    static constexpr Rgb OpenRowFace{255, 255, 255}, OpenRowSelected{20, 20, 20};
    static constexpr Rgb LockedRow{225, 225, 225}, LockedRowSelected{120, 120, 120};
    // Tanks: its button, a point inside the tank beside the level bar, and the level setpoint.
    static constexpr Point TanksButton{280, 445}, TanksMark{240, 200}, TanksSetpointField{380, 257};
    static constexpr Rgb TankColour{180, 210, 240};

    // Clicks until the pixel shows the colour: a click while a screen change holds input back is
    // dropped.
    bool ClickUntil(Point click, Point mark, Rgb colour)
    {
        return DemoInWindow::ClickUntil(click.x, click.y, mark.x, mark.y, colour, shot);
    }
    // Touches the keys one by one, each once the message band has left the keyboard.
    void Type(const std::vector<Point>& keys)
    {
        for (const Point key : keys) {
            // The PLC's "Communication OK" comes in a band across the keyboard's middle row a
            // while after the start: a key is touched once it has gone.
            WaitFor([&] { return display.Shoot().At(BandMark.x, BandMark.y) != MessageBand; },
                    std::chrono::seconds(20));
            display.Click(key.x, key.y);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    // The PLC's "Communication OK", which comes in a band a while after the start, touched away
    // as an operator does: a test that gave bands a long display time (SetMessageBandSeconds)
    // calls this before its first touch, so that the band neither stands in its way nor waits
    // in front of the band it looks at. A touch is repeated only while the band stands, so that
    // none reaches the screen below.
    bool TouchAwayCommunicationOk()
    {
        if (!WaitForPixel(display, MiddleBand.x, MiddleBand.y, MessageBand, shot, std::chrono::seconds(90))) {
            return false;
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(MiddleBand.x, MiddleBand.y);
            if (WaitFor(
                    [&] {
                        shot = display.Shoot();
                        return !shot.Empty() && !(shot.At(MiddleBand.x, MiddleBand.y) == MessageBand);
                    },
                    TouchAnswer)) {
                return true;
            }
        }
        return false;
    }
    // On More: touches the unit key until the temperature beside it shows in the other unit (a
    // touch while the screen change still holds input back is dropped; one that was taken is
    // not repeated within 20 s).
    bool SwitchTemperatureUnit()
    {
        const auto text = [](const ScreenShot& from) {
            return from.Empty() ? std::string()
                                : from.Pixels(TemperatureLeft, TemperatureTop, TemperatureRight, TemperatureBottom);
        };
        std::string before;
        if (!WaitFor([&] {
                shot = display.Shoot();
                before = text(shot);
                return shot.HasDarkPixel(TemperatureLeft, TemperatureTop, TemperatureRight, TemperatureBottom);
            })) {
            return false;
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            display.Click(UnitKey.x, UnitKey.y);
            if (WaitFor(
                    [&] {
                        const std::string now = text(display.Shoot());
                        return !now.empty() && now != before;
                    },
                    TouchAnswer)) {
                return true;
            }
        }
        return false;
    }
    // Selects the row, and a second touch opens its keyboard.
    bool OpenRow(Point row)
    {
        display.Click(row.x, row.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return ClickUntil(row, KeyboardMark, EnterKey);
    }
    // From Overview to the Parameters list.
    bool OpenParameters()
    {
        return ClickUntil(MoreButton, MoreMark, ActiveKey) && ClickUntil(ParametersButton, ParametersMark, ActiveKey);
    }
    // Whether the pressure setpoint's row comes to be drawn locked (or open), selected or not, at
    // the point.
    bool WaitForPressureRow(bool locked, Point at = PressureRowSpace)
    {
        return WaitFor(
            [&] {
                shot = display.Shoot();
                if (shot.Empty()) {
                    return false;
                }
                const Rgb p = shot.At(at.x, at.y);
                return locked ? p == LockedRow || p == LockedRowSelected : p == OpenRowFace || p == OpenRowSelected;
            },
            std::chrono::seconds(90));
    }
    // The simulated tank level held at the percentage for the whole run (a constant added after
    // the level's own moving value in the copy's comm.ini): below 80 the level warning never comes
    // and the pressure setpoint's row stays open however long a step takes.
    void HoldTankLevel(int percent) const
    {
        const std::filesystem::path commIni = project / "appl" / "comm.ini";
        std::string ini = ReadFile(commIni);
        const std::string level = "M:2:int16:0:100:40000";
        const std::size_t at = ini.find(level);
        ASSERT_NE(at, std::string::npos) << ini;
        const std::string held = std::to_string(percent);
        ini.insert(at + level.size(), ";M:2:int16:" + held + ":" + held + ":3600000");
        std::ofstream(commIni, std::ios::binary | std::ios::trunc) << ini;
    }
    // Whether the shot draws the pressure setpoint's row locked at its ID cell, which an open
    // keyboard leaves in sight.
    static bool PressureRowLockedIn(const ScreenShot& in)
    {
        const Rgb p = in.At(PressureRowIdCell.x, PressureRowIdCell.y);
        return p == LockedRow || p == LockedRowSelected;
    }
    // Types the keys on the pressure setpoint's keyboard and Enter; true once the keyboard closed
    // on the value. The level warning locks the row for a few seconds of each turn of the
    // simulated level, however long the steps before took: an Enter it refused with the row
    // locked is cancelled and the entry made again once the warning went.
    bool EnterOnPressureRow(const std::vector<Point>& keys)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            WaitFor([&] { return !(display.Shoot().At(BandMark.x, BandMark.y) == ErrorBand); });
            if (!WaitForPressureRow(false) || !OpenRow(PressureRow)) {
                return false;
            }
            Type(keys);
            display.Click(KeyEnter.x, KeyEnter.y);
            bool refused = false;
            const bool answered = WaitFor([&] {
                shot = display.Shoot();
                refused = !shot.Empty() && shot.At(BandMark.x, BandMark.y) == ErrorBand;
                return refused || (!shot.Empty() && !(shot.At(KeyboardMark.x, KeyboardMark.y) == EnterKey));
            });
            if (!answered || !refused) {
                return answered;
            }
            if (!PressureRowLockedIn(shot)) {
                return false; // refused for another reason than the lock
            }
            display.Click(KeyCancel.x, KeyCancel.y);
            WaitFor([&] { return !(display.Shoot().At(KeyboardMark.x, KeyboardMark.y) == EnterKey); });
        }
        return false;
    }
    // What the PLC holds: the parameter list saved, its value line of the parameter id.
    std::string ExportedLine(const std::string& id)
    {
        const std::filesystem::path csv = project / "data" / "params.csv";
        std::filesystem::remove(csv);
        std::string line;
        for (int attempt = 0; attempt < 3 && line.empty(); ++attempt) {
            display.Click(SaveCsvButton.x, SaveCsvButton.y);
            WaitFor(
                [&] {
                    const std::string text = ReadFile(csv);
                    const std::size_t at = text.find("\n" + id + ";");
                    if (at == std::string::npos) {
                        return false;
                    }
                    line = text.substr(at + 1, text.find('\n', at + 1) - at - 1);
                    return true;
                },
                std::chrono::seconds(10));
        }
        return line;
    }
    // The lines of the user action log files, once the runtime has ended.
    std::vector<std::string> LogLines() const { return UserLogLines(project / "userlog"); }
    static std::size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
    {
        std::size_t count = 0;
        for (const std::string& line : lines) {
            count += line.find(part) != std::string::npos ? 1 : 0;
        }
        return count;
    }
};

} // namespace TestSupport
