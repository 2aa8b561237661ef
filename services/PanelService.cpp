/*
 * Keeps the touch indicators, the touch tags and the backlight in step with the device's touch
 * status. AttachView shows the state found at the start and then registers one handler per status
 * value; an event reaches HandleStatus through OnStatus, which updates indicators and tags.
 * m_disabledUp and m_lockedUp record which state is up, with disabled taking precedence on the
 * screen, and m_mover moves the indicator on its own thread. m_lock guards this state and is
 * recursive because methods call each other while holding it; what the mover reads is atomic
 * instead.
 */
#include "services/PanelService.h"

#include "services/ScreenManagerAbs.h"
#include "utility/SystemMessagePosters.h"
#include "services/TouchFailure.h"

#include <cstdlib>

namespace KTN::Touch {

namespace {

// Each value is both an event number for HandleStatus and a bit of the status word, so a status of
// 40 means locked (32) and disabled (8) at once.
constexpr uint16_t TouchInOrder = 1;
constexpr uint16_t TouchDefectA = 2;
constexpr uint16_t TouchDefectB = 4;
constexpr uint16_t TouchDisabled = 8;
constexpr uint16_t TouchEnabled = 16;
constexpr uint16_t TouchLocked = 32;
constexpr uint16_t TouchLockPage = 64;
constexpr uint16_t TouchCancelPress = 128;

// Indicator kinds.
constexpr int LockedIndicator = 1;
constexpr int DisabledIndicator = 2;
constexpr int DefectIndicatorA = 3;
constexpr int DefectIndicatorB = 4;

std::string ActionText(uint32_t action) {
    switch (action) {
    case Touchscreen::ActionDisable:
        return "disable touchscreen";
    case Touchscreen::ActionEnable:
        return "enable touchscreen";
    case Touchscreen::ActionLock:
        return "lock touchscreen";
    case Touchscreen::ActionUnlock:
        return "unlock touchscreen";
    case Touchscreen::ActionReadStatus:
        return "read status";
    default:
        return "!UNKNOWN! (id " + std::to_string(action) + ")";
    }
}

} // namespace

PanelService::PanelService(std::shared_ptr<TagAccessAbs> tags, std::shared_ptr<detail::BacklightVRN> backlight,
                           std::function<bool()> backlightVolatile)
    : m_tags(std::move(tags)),
      m_backlight(std::move(backlight)),
      m_backlightVolatileSetting(std::move(backlightVolatile)),
      m_mover(std::make_unique<IndicatorMover>([this] { MoveOnce(); })) {}

PanelService::~PanelService() {
    // First no handler may run any more: each would reach this object. Unregistering waits for a
    // handler in progress, so the lock must not be held here.
    if (m_handlersRegistered) {
        for (const int32_t value : StatusValues) {
            HwApi::UnregisterEventCallback(value, HandlerFor(value));
        }
    }
    // Reads the level while the flag is still set, clears the flag and applies the same level
    // again without it. If the read fails, flag and level stay as they are.
    if (m_backlightVolatile) {
        uint8_t level = 0;
        if (m_backlight->ReadLevel(&level)) {
            m_backlight->SetVolatileFlag(false);
            m_backlight->ApplyLevel(level);
        }
    }
    // The mover's step uses this object's members, so the mover goes while they all still exist.
    m_mover.reset();
}

// The callback is given only the context pointer, so the status value is built into the function:
// one instantiation per value.
template <int32_t Value>
void PanelService::OnStatus(void* context) {
    static_cast<PanelService*>(context)->HandleStatus(Value);
}

// Registering and unregistering must both use this mapping, so that the same function pointer is
// given back. A value not listed gets the handler for 128.
HwApi::EventCallback PanelService::HandlerFor(int32_t value) {
    switch (value) {
    case 1:
        return &OnStatus<1>;
    case 2:
        return &OnStatus<2>;
    case 4:
        return &OnStatus<4>;
    case 8:
        return &OnStatus<8>;
    case 16:
        return &OnStatus<16>;
    case 32:
        return &OnStatus<32>;
    case 64:
        return &OnStatus<64>;
    default:
        return &OnStatus<128>;
    }
}

// --- start-up and shut-down ---

void PanelService::SetDisplaySize(uint16_t width, uint16_t height) {
    SetScreenSize(width, height);
}

void PanelService::Attach(ScreenManagerAbs& screenManager) {
    // A screen manager without the indicator interface gives null. Tags and backlight are still
    // served then, as each use of m_view tests for null first.
    AttachView(dynamic_cast<IndicatorViewAbs*>(&screenManager));
}

void PanelService::BacklightOn() {
    On();
}

void PanelService::AttachView(IndicatorViewAbs* view) {
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_view.store(view);
        // An unset setting counts as non-volatile; calling an empty std::function would throw.
        m_backlightVolatile = m_backlightVolatileSetting && m_backlightVolatileSetting();
    }
    m_backlight->ApplyVolatile(m_backlightVolatile);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!ReadStatus()) {
            return; // no status: no handler either
        }
        const uint16_t status = m_status;
        // On a first attach with status 42 (32 + 8 + 2), the disabled indicator goes up, the lock
        // is only noted because disabled is already up, and defect A is reported.
        if (status & TouchDisabled) {
            ShowDisabledState();
        }
        if (status & TouchLocked) {
            ShowLockedState();
        }
        if (status & TouchDefectB) {
            HandleStatus(TouchDefectB);
        } else if (status & TouchDefectA) {
            HandleStatus(TouchDefectA);
        }
    }
    // Comes last and without the lock: events must find the start state already set up.
    for (const int32_t value : StatusValues) {
        HwApi::RegisterEventCallback(value, HandlerFor(value), this);
    }
    m_handlersRegistered = true;
}

// Undoes this object's disables first, then takes the indicators down. m_view is cleared last
// because HideIndicator does nothing without it. The handlers stay registered until the
// destructor.
void PanelService::Stop() {
    EnableAll();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    StopMover();
    if (m_lockedUp) {
        HideIndicator(LockedIndicator);
    }
    if (m_disabledUp) {
        HideIndicator(DisabledIndicator);
    }
    m_view.store(nullptr);
}

// --- touch operations ---

bool PanelService::ReadStatus() {
    uint16_t status = 0;
    const HwApi::Result result = HwApi::ReadTouchStatus(&status);
    if (result != HwApi::HWAPI_Success) {
        ReportFailure(ActionReadStatus, result);
        return false;
    }
    m_status = status;
    return true;
}

// Reads the device afresh on each call. The value may combine bits, of which one is enough; false
// can also mean that the status could not be read.
bool PanelService::StatusShows(uint16_t value) {
    return ReadStatus() && (m_status & value) != 0;
}

bool PanelService::Disable() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const HwApi::Result result = HwApi::DisableTouch();
    if (result != HwApi::HWAPI_Success) {
        ReportFailure(ActionDisable, result);
        return false;
    }
    ++m_disableCount;
    return true;
}

// Undoes one earlier Disable of this object: after two Disables, two Enables are needed. A disable
// made elsewhere has no count here and is left alone.
bool PanelService::Enable() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!StatusShows(TouchDisabled) || m_disableCount == 0) {
        return false;
    }
    const HwApi::Result result = HwApi::EnableTouch();
    if (result != HwApi::HWAPI_Success) {
        ReportFailure(ActionEnable, result);
        return false;
    }
    --m_disableCount;
    return true;
}

// Stops at the first Enable that fails, so a refusing device cannot keep the loop running; the
// count then stays above 0.
void PanelService::EnableAll() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    while (m_disableCount != 0 && Enable()) {
    }
}

bool PanelService::Lock() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const HwApi::Result result = HwApi::LockTouch();
    if (result != HwApi::HWAPI_Success) {
        ReportFailure(ActionLock, result);
        return false;
    }
    return true;
}

bool PanelService::IsDisabled() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return StatusShows(TouchDisabled);
}

bool PanelService::IsLocked() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return StatusShows(TouchLocked);
}

void PanelService::RefreshView() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!StatusShows(TouchEnabled)) {
        if (IndicatorViewAbs* view = m_view.load()) {
            view->RefreshOverlay();
        }
    }
}

// Used for the disabled state, as SetDisableIndicator is for the locked one. Both write
// BlockedValue, which this method leaves set while the device reports either state.
void PanelService::SetLockIndicator(bool on) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!on && StatusShows(TouchLocked | TouchDisabled)) {
        return; // still locked or disabled
    }
    m_tags->SetSystemValue(BlockedValue, on ? 1 : 0);
}

void PanelService::SetDisableIndicator(bool on) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_tags->SetTagBool(LockedTag, on);
    // LockedTag has already followed, but BlockedValue stays set while the touch is still
    // disabled.
    if (!on && StatusShows(TouchDisabled)) {
        return;
    }
    m_tags->SetSystemValue(BlockedValue, on ? 1 : 0);
}

void PanelService::SetScreenSize(int32_t width, int32_t height) {
    m_screenWidth.store(width);
    m_screenHeight.store(height);
}

void PanelService::SetDefectReport(bool enabled, uint32_t tagId) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_defect.Bind(*m_tags, enabled, tagId);
}

void PanelService::ReportFailure(uint32_t action, HwApi::Result result) {
    if (action == ActionReadStatus) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        // Decided once, at the first failed status read, and remembered from then on.
        if (!m_statusUnavailable) {
            m_statusUnavailable = !m_backlight->HasEvents();
        }
        if (*m_statusUnavailable) {
            return; // without events there is no status to read: not worth a message
        }
    }
    PostTouchFailure(ActionText(action), result);
}

uint32_t PanelService::GetDisableCount() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_disableCount;
}

bool PanelService::IsMoverRunning() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_mover->IsRunning();
}

// --- indicators ---

void PanelService::ShowIndicator(int kind) {
    if (IndicatorViewAbs* view = m_view.load()) {
        view->ShowIndicator(kind, kind == LockedIndicator || kind == DisabledIndicator);
        m_shown[kind] = true;
    }
}

void PanelService::HideIndicator(int kind) {
    if (IndicatorViewAbs* view = m_view.load()) {
        view->HideIndicator(kind);
        m_shown[kind] = false;
    }
}

void PanelService::HideIndicatorIfShown(int kind) {
    if (m_shown[kind]) {
        HideIndicator(kind);
    }
}

void PanelService::StartMover() {
    if (!m_mover->IsRunning()) {
        m_mover->Start();
    }
}

void PanelService::StopMover() {
    if (m_mover->IsRunning()) {
        m_mover->Stop();
    }
}

// Runs on the mover's thread and must not take m_lock: StopMover is called with it held, and a
// step waiting for the lock could block the stop.
void PanelService::MoveOnce() {
    const int32_t width = m_screenWidth.load();
    const int32_t height = m_screenHeight.load();
    IndicatorViewAbs* view = m_view.load();
    if (view == nullptr || width <= IndicatorSize || height <= IndicatorSize) {
        return; // no room to move the indicator in
    }
    // For a width of 800 and a size of 60, x runs from 0 to 739, which keeps the whole indicator
    // on the screen. The test above also keeps both divisors greater than zero.
    const int32_t x = std::rand() % (width - IndicatorSize);
    const int32_t y = std::rand() % (height - IndicatorSize);
    view->MoveIndicator(m_moverKind.load() == 1 ? DisabledIndicator : LockedIndicator, x << 16, y << 16);
}

// Disabled wins over locked. If the mover already runs for the locked indicator, only the
// indicators are swapped and the mover goes on with the new kind. m_lockedUp is then cleared;
// HideDisabledState later asks the device whether the lock still holds.
void PanelService::ShowDisabledState() {
    SetLockIndicator(true);
    m_moverKind.store(1); // before the mover starts, so that its first step moves this indicator
    if (!m_mover->IsRunning()) {
        ShowIndicator(DisabledIndicator);
        StartMover();
    } else if (m_lockedUp) {
        HideIndicator(LockedIndicator);
        ShowIndicator(DisabledIndicator);
        m_lockedUp = false;
    }
    m_disabledUp = true;
}

void PanelService::ShowLockedState() {
    SetDisableIndicator(true);
    // While the disabled indicator is up the lock is only noted, as one mover serves both.
    if (!m_disabledUp) {
        ShowIndicator(LockedIndicator);
        StartMover();
    }
    m_lockedUp = true;
}

void PanelService::HideLockedState() {
    SetDisableIndicator(false);
    if (!m_disabledUp && m_lockedUp) {
        StopMover();
        HideIndicator(LockedIndicator);
    }
    m_lockedUp = false;
    if (IndicatorViewAbs* view = m_view.load()) {
        view->RetargetInput();
    }
}

void PanelService::HideDisabledState() {
    HideIndicator(DisabledIndicator);
    m_moverKind.store(0);
    // Must be false before ShowLockedState, which otherwise would not show its indicator.
    m_disabledUp = false;
    if (StatusShows(TouchLocked)) {
        ShowLockedState();
    } else {
        StopMover();
    }
    SetLockIndicator(false);
}

// The indicator and the tag depend on the defect report being on; the message is posted either
// way, on each call.
void PanelService::ReportDefect(int shown, int hidden) {
    if (m_defect.IsOn()) {
        if (m_view.load() != nullptr) {
            HideIndicatorIfShown(hidden);
            if (!m_shown[shown]) {
                ShowIndicator(shown);
            }
        }
        if (const std::optional<uint32_t> tag = m_defect.GetTagId()) {
            m_tags->SetTagBool(*tag, true);
        }
    }
    SystemMessage::PostTouchDefect(SystemMessage::Action::None);
}

void PanelService::HandleStatus(int32_t value) {
    std::unique_lock<std::recursive_mutex> guard(m_lock);
    switch (value) {
    case TouchInOrder:
        if (m_view.load() != nullptr) {
            HideIndicatorIfShown(DefectIndicatorB);
            HideIndicatorIfShown(DefectIndicatorA);
        }
        if (const std::optional<uint32_t> tag = m_defect.GetTagId()) {
            m_tags->SetTagBool(*tag, false);
        }
        break;
    case TouchDefectA:
        ReportDefect(DefectIndicatorA, DefectIndicatorB);
        break;
    case TouchDefectB:
        ReportDefect(DefectIndicatorB, DefectIndicatorA);
        break;
    case TouchDisabled:
        if (!m_disabledUp) {
            ShowDisabledState();
        }
        break;
    case TouchEnabled: {
        if (m_lockedUp) {
            HideLockedState();
        } else if (m_disabledUp) {
            HideDisabledState();
        }
        m_tags->SetTagBool(LockedTag, false);
        const bool statusRead = ReadStatus();
        // Released before the backlight calls, so that other threads can use the touch state
        // during them.
        guard.unlock();
        if (statusRead && m_backlight->IsOff()) {
            m_backlight->On();
        }
        break;
    }
    case TouchLocked:
        // Handles a change straight from disabled to locked. HideDisabledState may already bring
        // up the locked state, and the m_lockedUp test below then keeps it from being shown twice.
        if (m_disabledUp && !StatusShows(TouchDisabled)) {
            HideDisabledState();
        }
        if (!m_lockedUp) {
            ShowLockedState();
        }
        if (IndicatorViewAbs* view = m_view.load()) {
            view->ShowIndicatorPage(LockedIndicator, 0);
        }
        break;
    case TouchLockPage:
        if (IndicatorViewAbs* view = m_view.load()) {
            view->ShowIndicatorPage(LockedIndicator, 1);
        }
        break;
    case TouchCancelPress:
        if (IndicatorViewAbs* view = m_view.load()) {
            // Presses are cancelled only while touch is enabled; otherwise the lock indicator
            // returns to page 0.
            if (StatusShows(TouchEnabled)) {
                view->ReleasePressedObjects();
            } else {
                view->ShowIndicatorPage(LockedIndicator, 0);
            }
        }
        break;
    default:
        break;
    }
}

// --- backlight operations ---

bool PanelService::SetLevel(uint8_t level) {
    return m_backlight->SetStaticLevel(level);
}

bool PanelService::SetDynamicLevel(uint8_t level) {
    return m_backlight->SetDynamicLevel(level);
}

bool PanelService::GetLevel(uint8_t* level) {
    return m_backlight->ReadLevel(level);
}

bool PanelService::EnterSaverLevel() {
    return m_backlight->EnterSaverLevel();
}

bool PanelService::RestoreLevel(uint8_t level) {
    return m_backlight->RestoreLevel(level);
}

bool PanelService::SetLdv() {
    return m_backlight->LearnDimValue();
}

bool PanelService::On() {
    return m_backlight->On();
}

bool PanelService::Off() {
    return m_backlight->Off();
}

// Changes and announces nothing: it only answers whether the backlight is off.
bool PanelService::Notify() {
    return m_backlight->IsOff();
}

void PanelService::ApplyLevel(uint8_t level) {
    m_backlight->ApplyLevel(level);
}

} // namespace KTN::Touch
