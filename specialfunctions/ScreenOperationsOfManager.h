#pragma once
// The special functions' screen operations answered by the screen manager: the previous screen,
// dialogs, keyboards, the help screen and the pictures that show a tag.

#include "specialfunctions/KeyboardTargetOfScreen.h"
#include "specialfunctions/ScreenOperations.h"

#include <memory>

class ScreenManager;

namespace SF {

class ScreenOperationsOfManager final : public ScreenOperationsNull {
public:
    explicit ScreenOperationsOfManager(ScreenManager& manager) : m_manager(manager) {}

    // The change runs on the GUI thread's next frame step, `done` after it.
    void PostPreviousScreen(std::uint8_t flags, Completion done) override;
    void CloseTopDialog() override;
    void CloseAllPopups() override;
    // The keyboard screen on top; null while a dialog or nothing is on top.
    KeyboardTarget* GetKeyboardTarget() override;
    void CloseKeyboard(bool accept, std::uint16_t closingId, std::uint16_t script) override;
    void OpenKeyboardForObject(bool fromTable, std::uint16_t keyboard, ScreenObject& object,
                               DisplayableValue& binding) override;
    void PostOpenKeyboard(std::uint16_t keyboard, ScreenObject* caller) override;
    void PostOpenKeyboardForValue(std::uint16_t keyboard, DisplayableValue& value) override;
    void PostShowScreenId(std::uint16_t screenId, Completion done) override;
    void CloseHelp() override;
    std::uint16_t GetKeyboardTableScreenId(std::uint16_t index) const override;
    // Looked for below the keyboards: a keyboard on top is not where the operator sees the tag.
    ScreenObject* FindTagPicture(TagPicture kind, std::uint32_t tagId) override;
    CGUIObject* FindWebcam(std::int32_t objectId) override;
    CGUIObject* FindVideoPlayer(std::int32_t objectId) override;
    bool HasHtmlViewer(std::uint32_t objectId) override;
    CGUIObject* FindImageControl(std::uint32_t objectId) override;
    std::string ResolveCustomPath(const std::string& name) override;
    void EnterTagPicture(ScreenObject& picture) override;
    ListBox* FindListBox(std::uint32_t objectId) override;
    Alarm::WindowAbs* FindAlarmWindow() override;
    ParameterList* FindParameterList(std::uint32_t objectId) override;
    bool PageSubScreen(std::uint32_t containerId, std::uint16_t function, std::uint16_t page) override;
    bool LoadImageFile(std::uint32_t objectId, const std::string& name) override;
    TrendGraphAbs* FindTrendGraph(std::uint32_t objectId) override;

private:
    ScreenManager& m_manager;
    // Rebuilt when the keyboard on top changes; never outlives the keyboard it wraps because it
    // is looked up anew on each call.
    std::unique_ptr<KeyboardTargetOfScreen> m_target;
};

} // namespace SF
