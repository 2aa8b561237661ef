#pragma once
// The runtime's backlight logic: the level rules of the special functions, the screen saver's dim
// and restore, the level band tags and system value 25 (the level in percent). The hardware is
// changed by ApplyLevel, which a change of system value 25 reaches through its relay
// (RemoteControlEvent).
//
// Threads: the GUI thread, the device's event thread (touch enabled switches the light on) and
// whichever thread changes system value 25. The flags have a lock of their own that is never
// held while calling out; the tag updates are serialised by a second one.

#include "services/HwapiBacklight.h"
#include "services/TagAccessAbs.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace KTN::Touch::detail {

class BacklightVRN {
public:
    // Internal tags: the five level bands (< 10, < 50, < 70, < 90, >= 90 percent), light off, and
    // the marks of the last level's origin (static-level, dynamic-level operation).
    static constexpr std::array<uint32_t, 5> BandTags = {0x10000D2, 0x10000D3, 0x10000D4, 0x10000D5, 0x10000D6};
    static constexpr uint32_t OffTag = 0x10000D7;
    static constexpr uint32_t StaticLevelTag = 0x10000D8;
    static constexpr uint32_t DynamicLevelTag = 0x10000D9;
    static constexpr uint32_t LevelValue = 25; // system value: the level in percent

    BacklightVRN(std::shared_ptr<TagAccessAbs> tags, std::shared_ptr<HwapiBacklight> hardware);
    virtual ~BacklightVRN() = default;
    BacklightVRN(const BacklightVRN&) = delete;
    BacklightVRN& operator=(const BacklightVRN&) = delete;

    void ApplyVolatile(bool isVolatile);
    bool EnterSaverLevel();
    bool RestoreLevel(uint8_t level);
    bool LearnDimValue();
    bool On();
    bool Off();
    void SetVolatileFlag(bool flag);
    void ApplyLevel(uint8_t level);
    bool SetDynamicLevel(uint8_t level);
    bool SetStaticLevel(uint8_t level);
    void UpdateLevelTags(uint8_t level);
    bool HasEvents() const;
    bool ReadLevel(uint8_t* level);
    bool IsOff() const;
    bool IsOn() const { return !IsOff(); }

    // The band tag of a level.
    static uint32_t BandTagOf(uint8_t level);

private:
    bool CheckedLevelSet(uint8_t level);
    void PublishLevel(uint8_t level);

    std::shared_ptr<TagAccessAbs> m_tags;
    std::shared_ptr<HwapiBacklight> m_hardware;

    mutable std::mutex m_lock; // the flags below
    bool m_saverActive = false;
    bool m_restorePending = false;
    bool m_dynamicMark = false;
    bool m_staticMark = false;

    std::mutex m_tagLock; // one level update of the tags at a time
    uint32_t m_currentBand = 0; // guarded by m_tagLock; 0 = none
};

} // namespace KTN::Touch::detail
