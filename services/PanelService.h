#pragma once
// The runtime's one object for the panel's touchscreen and backlight. It keeps the touch status
// the device reports, shows indicators while the touch is disabled, locked or defective, counts
// nested disables, reports touch failures as system messages, and holds the backlight logic.
// Its touch operations are known as KTN::Touch::Touchscreen, its backlight operations as
// KTN::Touch::Backlight.
//
// Threads: the GUI thread calls the operations; the device's event thread runs the status
// handlers; the indicator mover only moves. The touch state has one lock, held while the
// state changes and the resulting indicator actions are handed on (they only post to the GUI
// thread); the mover reads nothing but atomics, so stopping it under the lock cannot wait on it.

#include "services/Backlight.h"
#include "services/BacklightVRN.h"
#include "services/IndicatorMover.h"
#include "services/IndicatorViewAbs.h"
#include "services/PanelServiceAbs.h"
#include "services/TagAccessAbs.h"
#include "services/TagValueRef.h"
#include "services/Touchscreen.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace KTN::Touch {

class PanelService final : public PanelServiceAbs, public Touchscreen, public Backlight {
public:
    static constexpr uint32_t LockedTag = 0x10000DA;  // internal tag: touch locked
    static constexpr uint32_t BlockedValue = 131;     // system value: touch locked or disabled
    static constexpr int32_t IndicatorSize = 60;      // pixels, both ways
    // The status values the device reports, in the order the handlers are registered.
    static constexpr std::array<int32_t, 8> StatusValues = {1, 2, 4, 16, 32, 64, 128, 8};

    // `backlightVolatile` answers the configuration's backlight volatile setting at attach.
    PanelService(std::shared_ptr<TagAccessAbs> tags, std::shared_ptr<detail::BacklightVRN> backlight,
                 std::function<bool()> backlightVolatile);
    ~PanelService() override;
    PanelService(const PanelService&) = delete;
    PanelService& operator=(const PanelService&) = delete;

    // --- start-up and shut-down (PanelServiceAbs) ---
    void SetDisplaySize(uint16_t width, uint16_t height) override;
    // The screen manager shows the indicators when it implements IndicatorViewAbs.
    void Attach(ScreenManagerAbs& screenManager) override;
    void BacklightOn() override;
    // Attaches with the view that shows the indicators (null: none shown).
    void AttachView(IndicatorViewAbs* view);

    // --- Touchscreen ---
    bool Disable() override;
    bool Enable() override;
    void EnableAll() override;
    bool Lock() override;
    bool IsDisabled() override;
    bool IsLocked() override;
    void RefreshView() override;
    void SetLockIndicator(bool on) override;
    void SetDisableIndicator(bool on) override;
    // EnableAll, then the mover stops and its indicators go; the view is forgotten, as the
    // screen manager goes before this service.
    void Stop() override;
    void SetScreenSize(int32_t width, int32_t height) override;
    void SetDefectReport(bool enabled, uint32_t tagId) override;
    void ReportFailure(uint32_t action, HwApi::Result result) override;

    // --- Backlight ---
    bool SetLevel(uint8_t level) override;
    bool SetDynamicLevel(uint8_t level) override;
    bool GetLevel(uint8_t* level) override;
    bool EnterSaverLevel() override;
    bool RestoreLevel(uint8_t level) override;
    bool SetLdv() override;
    bool On() override;
    bool Off() override;
    bool Notify() override;
    void ApplyLevel(uint8_t level) override;

    detail::BacklightVRN& GetBacklight() { return *m_backlight; }
    uint32_t GetDisableCount() const;
    bool IsMoverRunning() const;

    // What the device's event thread runs for a status value.
    void HandleStatus(int32_t value);

private:
    template <int32_t Value>
    static void OnStatus(void* context);
    static HwApi::EventCallback HandlerFor(int32_t value);

    bool ReadStatus();
    bool StatusShows(uint16_t value);
    void ShowIndicator(int kind);
    void HideIndicator(int kind);
    void HideIndicatorIfShown(int kind);
    void ShowDisabledState();
    void ShowLockedState();
    void HideLockedState();
    void HideDisabledState();
    void StartMover();
    void StopMover();
    void MoveOnce();
    void ReportDefect(int shown, int hidden);

    std::shared_ptr<TagAccessAbs> m_tags;
    std::shared_ptr<detail::BacklightVRN> m_backlight;
    std::function<bool()> m_backlightVolatileSetting;

    mutable std::recursive_mutex m_lock; // the touch state below
    uint16_t m_status = 0xFFFF;
    // The project's touch binding: whether defects are reported, and the tag set while one is.
    TagValueRef m_defect;
    bool m_lockedUp = false;
    bool m_disabledUp = false;
    std::array<bool, 5> m_shown{}; // indicators 1-4 as this service showed them
    uint32_t m_disableCount = 0;
    std::optional<bool> m_statusUnavailable;
    bool m_backlightVolatile = false;
    bool m_handlersRegistered = false;

    // Read by the mover without the lock.
    std::atomic<IndicatorViewAbs*> m_view{nullptr};
    std::atomic<int> m_moverKind{0};
    std::atomic<int32_t> m_screenWidth{0};
    std::atomic<int32_t> m_screenHeight{0};
    std::unique_ptr<IndicatorMover> m_mover; // guarded by m_lock
};

} // namespace KTN::Touch
