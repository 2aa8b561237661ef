#pragma once
// The backlight's hardware calls (HwApi) and their failure reports. It connects the device-event
// sink while it lives: without one the device cannot report, and a failing level read stays
// quiet.

#include "platform/hwservices/HwApi.h"

#include <atomic>
#include <cstdint>

namespace KTN::Touch::detail {

class HwapiBacklight {
public:
    HwapiBacklight();
    virtual ~HwapiBacklight();
    HwapiBacklight(const HwapiBacklight&) = delete;
    HwapiBacklight& operator=(const HwapiBacklight&) = delete;

    virtual bool On();
    virtual bool Off();
    virtual bool Dim();
    virtual bool LearnDimValue();
    virtual bool SetLevel(uint8_t level);
    virtual void DisableReports() { m_reportsEnabled.store(false); }
    virtual void EnableReports() { m_reportsEnabled.store(true); }
    virtual void SetVolatileFlag(bool flag) { m_volatile.store(flag); }
    virtual bool HasEvents() const { return m_eventsAvailable; }
    virtual bool CanReadPercent() const { return m_percentReadable; }
    virtual bool ReadPercent(uint8_t* percent);
    virtual bool ReadLevel(uint8_t* level);

    bool VolatileFlag() const { return m_volatile.load(); }

private:
    // True on success; a failure is reported (while reports are enabled) and gives false.
    bool Check(HwApi::Result result, const char* action, bool quiet = false);

    bool m_eventsAvailable = true;
    bool m_percentReadable = false;
    bool m_quietGetValue = false;
    std::atomic<bool> m_reportsEnabled{true};
    std::atomic<bool> m_volatile{false};
};

} // namespace KTN::Touch::detail
