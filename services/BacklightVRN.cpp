/*
 * Keeps the backlight hardware, the published level and the level tags in step. A requested level
 * is checked and published; the relay of the system value then leads to ApplyLevel, which writes
 * the hardware, reads the result back and updates the tags. The saver dims the hardware directly
 * and leaves flags that tell ApplyLevel when to keep its hands off and when to write an unchanged
 * level. Because publishing can lead back into ApplyLevel, m_lock must be free before any such
 * call.
 */
#include "services/BacklightVRN.h"

namespace KTN::Touch::detail {

BacklightVRN::BacklightVRN(std::shared_ptr<TagAccessAbs> tags, std::shared_ptr<HwapiBacklight> hardware)
    : m_tags(std::move(tags)), m_hardware(std::move(hardware)) {
    m_tags->SetTagBool(OffTag, false);
    uint8_t level = 0;
    ReadLevel(&level);
    UpdateLevelTags(level);
}

// The upper bounds are exclusive: 9 falls in the first band, 10 in the second, 89 in the fourth
// and 90 in the fifth.
uint32_t BacklightVRN::BandTagOf(uint8_t level) {
    if (level < 10) {
        return BandTags[0];
    }
    if (level < 50) {
        return BandTags[1];
    }
    if (level < 70) {
        return BandTags[2];
    }
    if (level < 90) {
        return BandTags[3];
    }
    return BandTags[4];
}

void BacklightVRN::PublishLevel(uint8_t level) {
    m_tags->SetSystemValue(LevelValue, level);
}

// False changes nothing here, not even the hardware's flag; SetVolatileFlag passes on either
// value.
void BacklightVRN::ApplyVolatile(bool isVolatile) {
    if (!isVolatile) {
        return;
    }
    uint8_t level = 0;
    ReadLevel(&level);
    UpdateLevelTags(level);
    PublishLevel(level);
    m_hardware->SetVolatileFlag(isVolatile);
    ApplyLevel(level);
}

bool BacklightVRN::EnterSaverLevel() {
    m_hardware->Dim(); // the saver goes on even when dimming failed
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Must be set before the dimmed level is published, or ApplyLevel would take that level
        // for a new request. It stays set when the read below fails, so RestoreLevel still works.
        m_saverActive = true;
    }
    uint8_t percent = 0;
    if (!m_hardware->ReadPercent(&percent)) {
        return false;
    }
    PublishLevel(percent); // ApplyLevel finds the saver active and the light as it is
    return true;
}

// Succeeds once for each saver phase; a call without an active saver returns false and changes
// nothing.
bool BacklightVRN::RestoreLevel(uint8_t level) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_saverActive) {
            return false;
        }
        m_saverActive = false;
        m_restorePending = true;
    }
    // The value's relay applies the level; when the value holds it already (the dimmed light
    // could not be published) nothing would, so it is applied here.
    const std::optional<uint32_t> published = m_tags->GetSystemValue(LevelValue);
    // The old value has to be read before this call, because afterwards it could no longer show
    // whether the publish was a change.
    PublishLevel(level);
    if (published && *published == level) {
        ApplyLevel(level);
    }
    return true;
}

bool BacklightVRN::LearnDimValue() {
    return m_hardware->LearnDimValue();
}

bool BacklightVRN::On() {
    if (!m_hardware->On()) {
        return false;
    }
    uint8_t level = 0;
    ReadLevel(&level);
    UpdateLevelTags(level);
    PublishLevel(level);
    m_tags->SetTagBool(OffTag, false);
    return true;
}

bool BacklightVRN::Off() {
    if (!m_hardware->Off()) {
        return false;
    }
    m_tags->SetTagBool(OffTag, true);
    return true;
}

void BacklightVRN::SetVolatileFlag(bool flag) {
    m_hardware->SetVolatileFlag(flag);
}

void BacklightVRN::ApplyLevel(uint8_t level) {
    if (m_hardware->CanReadPercent()) {
        uint8_t percent = 0;
        const bool read = m_hardware->ReadPercent(&percent);
        std::lock_guard<std::mutex> guard(m_lock);
        // If the saver dimmed to 10 and published 10, the relay arrives with 10, finds the light
        // at 10 and stops here.
        if (read && m_saverActive && percent == level) {
            return; // the saver published the dimmed light: nothing to change
        }
    } else {
        std::lock_guard<std::mutex> guard(m_lock);
        m_restorePending = false;
    }
    uint8_t current = 0;
    m_hardware->ReadLevel(&current);
    // An equal level is normally skipped. A pending restore forces one write all the same and uses
    // up its mark.
    if (current == level) {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_restorePending) {
            return;
        }
        m_restorePending = false;
    }
    if (!m_hardware->SetLevel(level)) {
        return;
    }
    uint8_t applied = level;
    // A failed read falls back to the requested level, whatever the read left in the variable.
    if (!m_hardware->ReadLevel(&applied)) {
        applied = level;
    }
    UpdateLevelTags(applied);
    // If the hardware turns 55 into 60, the value becomes 60 too. The relay's next call then finds
    // 60 already set and ends at the comparison above, unless a restore is pending.
    PublishLevel(applied);
}

bool BacklightVRN::CheckedLevelSet(uint8_t level) {
    if (level == 0 || level > 100) {
        return false;
    }
    uint8_t current = 0;
    if (!ReadLevel(&current)) {
        return false;
    }
    const std::optional<uint32_t> published = m_tags->GetSystemValue(LevelValue);
    // Makes the next publish a real change. With 80 published, the hardware at 50 and 80
    // requested, publishing 80 alone would not reach the relay; 50 goes first, then 80. A missing
    // value counts as matching.
    if (static_cast<uint8_t>(published.value_or(current)) != current) {
        PublishLevel(current);
    }
    PublishLevel(level);
    return true;
}

bool BacklightVRN::SetDynamicLevel(uint8_t level) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Set before the level is published, since the tag update that follows from it consumes
        // the mark.
        m_dynamicMark = true;
    }
    return CheckedLevelSet(level);
}

bool BacklightVRN::SetStaticLevel(uint8_t level) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_staticMark = true;
    }
    return CheckedLevelSet(level);
}

void BacklightVRN::UpdateLevelTags(uint8_t level) {
    bool staticMark = false;
    bool dynamicMark = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Taking the marks clears them, so an update without a new request resets both origin
        // tags.
        staticMark = std::exchange(m_staticMark, false);
        dynamicMark = std::exchange(m_dynamicMark, false);
    }
    std::lock_guard<std::mutex> guard(m_tagLock);
    // The old band goes off before the new one comes on, so two bands are not set together. On the
    // first update there is no old band.
    if (m_currentBand != 0) {
        m_tags->SetTagBool(m_currentBand, false);
    }
    m_tags->SetTagBool(StaticLevelTag, staticMark);
    m_tags->SetTagBool(DynamicLevelTag, dynamicMark);
    m_tags->SetTagBool(OffTag, false);
    m_currentBand = BandTagOf(level);
    m_tags->SetTagBool(m_currentBand, true);
}

bool BacklightVRN::HasEvents() const {
    return m_hardware->HasEvents();
}

bool BacklightVRN::ReadLevel(uint8_t* level) {
    return m_hardware->ReadLevel(level);
}

// Answers from the tag, not from the hardware, so it reflects the last update made by this class.
bool BacklightVRN::IsOff() const {
    return m_tags->GetTagBool(OffTag);
}

} // namespace KTN::Touch::detail
