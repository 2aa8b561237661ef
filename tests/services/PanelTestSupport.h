#pragma once
// A panel service on the fake device with recorded tags, system values, indicators and system
// messages, for the touchscreen and backlight tests.

#include "FakeTagAccess.h"
#include "RecordingObserver.h"

#include "platform/hwservices/FakeDevice.h"
#include "services/IndicatorViewAbs.h"
#include "services/PanelService.h"
#include "services/RemoteControlEvent.h"
#include "utility/SystemMessageDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// Records what the panel service asks of the screen manager, as "show 2", "hide 1", "page 1 0",
// "release", "refresh", "retarget"; the mover's moves are kept apart, as they come at any time.
class RecordingIndicatorView : public KTN::Touch::IndicatorViewAbs {
public:
    void ShowIndicator(int kind, bool showFlag) override {
        Record("show " + std::to_string(kind) + (showFlag ? "" : " plain"));
    }
    void HideIndicator(int kind) override { Record("hide " + std::to_string(kind)); }
    void MoveIndicator(int kind, int32_t x, int32_t y) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_movedKinds.push_back(kind);
        m_lastMove = {x, y};
        m_changed.notify_all();
    }
    void ShowIndicatorPage(int kind, int page) override {
        Record("page " + std::to_string(kind) + " " + std::to_string(page));
    }
    void ReleasePressedObjects() override { Record("release"); }
    void RefreshOverlay() override { Record("refresh"); }
    void RetargetInput() override { Record("retarget"); }

    std::vector<std::string> Take() {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_actions, {});
    }
    std::vector<int> MovedKinds() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_movedKinds;
    }
    // Waits (bounded) until the indicator was moved; the place it went to in 16.16.
    bool WaitForMove(std::pair<int32_t, int32_t>& place) {
        std::unique_lock<std::mutex> lock(m_lock);
        const bool moved = m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_lastMove.has_value(); });
        if (moved) {
            place = *m_lastMove;
        }
        return moved;
    }

private:
    void Record(std::string action) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_actions.push_back(std::move(action));
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_actions;
    std::vector<int> m_movedKinds;
    std::optional<std::pair<int32_t, int32_t>> m_lastMove;
};

// The service as the factory builds it, with the tags of the backlight and touch, system values
// 25 (with its relay to the backlight) and 131, and a recording system-message observer.
class PanelFixture {
public:
    static constexpr uint32_t DefectTag = 77;

    // Without `deviceEvents` the device offers no event sink.
    explicit PanelFixture(bool deviceEvents = true, bool backlightVolatile = false) {
        HwApi::FakeDevice::Reset();
        if (!deviceEvents) {
            HwApi::FakeDevice::SetFault(HwApi::Operation::ConnectEvents, HwApi::Fault::NoService);
        }
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(messages);
        tags = std::make_shared<FakeTagAccess>();
        for (uint32_t id = 0x10000D2; id <= 0x10000DA; ++id) {
            tags->AddTag(id);
        }
        tags->AddTag(DefectTag, "TouchDefect");
        level = &tags->AddSystemValue(25);
        tags->AddSystemValue(131);
        hardware = std::make_shared<KTN::Touch::detail::HwapiBacklight>();
        auto backlight = std::make_shared<KTN::Touch::detail::BacklightVRN>(tags, hardware);
        service = std::make_unique<KTN::Touch::PanelService>(tags, backlight, [backlightVolatile] { return backlightVolatile; });
        // The tag model sets the level value to the current level before it attaches the relay.
        uint8_t current = 0;
        service->GetLevel(&current);
        tags->SetSystemValue(25, current);
        relay = new RemoteControlEvent(*level, *service);
        level->AddObserver(DataModel::ObserverWord::Borrowed(relay));
    }

    ~PanelFixture() {
        level->RemoveObserver(relay);
        delete relay;
        service.reset();
        hardware.reset();
        SystemMessage::Dispatcher::RemoveAllObservers();
        HwApi::FakeDevice::Reset();
    }

    // Texts of the messages posted so far.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const RecordedMessage& message : messages->Messages()) {
            texts.push_back(message.text);
        }
        return texts;
    }

    // The band tags that are set, by id.
    std::vector<uint32_t> SetBands() const {
        std::vector<uint32_t> set;
        for (const uint32_t id : KTN::Touch::detail::BacklightVRN::BandTags) {
            if (tags->GetTagBool(id)) {
                set.push_back(id);
            }
        }
        return set;
    }

    uint32_t Level() const { return tags->GetSystemValue(25).value_or(0xFFFF); }

    std::shared_ptr<RecordingObserver> messages = std::make_shared<RecordingObserver>();
    std::shared_ptr<FakeTagAccess> tags;
    DataModel::DataAbs* level = nullptr;
    std::shared_ptr<KTN::Touch::detail::HwapiBacklight> hardware;
    std::unique_ptr<KTN::Touch::PanelService> service;
    RemoteControlEvent* relay = nullptr;
};

} // namespace TestSupport
