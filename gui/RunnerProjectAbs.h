#pragma once
// What the GUI runner and its input model read from and tell the project: the start language and
// the language switch of the texts, the touch times, the alarm refresh and screen-saver flags, the
// pointer-position values, the housekeeping of the message pump and the start-up synchronisation
// value. RunnerProjectFromRoot answers each from the project root's settings, system values and
// configuration; tests put their own answers in its place.

#include <cstdint>

class ProjectRoot;

namespace Rnd {
class LanguageSwitch;
}

class RunnerProjectAbs {
public:
    virtual ~RunnerProjectAbs() = default;

    // The language held by the project's language state value.
    virtual uint8_t GetStartLanguage() const = 0;
    // Loads the texts of the language; false when they cannot be loaded.
    virtual bool SwitchLanguage(uint8_t language, bool userLanguage) = 0;
    // Double-click and long-press times in ms.
    virtual uint32_t GetTouchTimeAMs() const = 0;
    virtual uint32_t GetTouchTimeBMs() const = 0;
    // The alarm service is refreshed once a second.
    virtual bool GetAlarmRefresh() const = 0;
    virtual bool GetScreenSaverDims() const = 0;
    virtual bool GetPrefetchAfterSync() const = 0;

    virtual void SetTouchPosition(int32_t x, int32_t y) = 0;
    virtual void RefreshUptimeValue() = 0;
    virtual void RefreshResourceValues() = 0;
    virtual void SaveAppStateIfChanged() = 0;
    // System value 112: the start-up synchronisation state.
    virtual uint32_t GetSyncState() const = 0;
};

class RunnerProjectFromRoot : public RunnerProjectAbs {
public:
    // With `texts`, a switch reloads the language's texts, fonts and key texts through it;
    // without, it only checks that the language has its text file.
    explicit RunnerProjectFromRoot(ProjectRoot& root, Rnd::LanguageSwitch* texts = nullptr)
        : m_root(root), m_texts(texts)
    {
    }

    uint8_t GetStartLanguage() const override;
    bool SwitchLanguage(uint8_t language, bool userLanguage) override;
    uint32_t GetTouchTimeAMs() const override;
    uint32_t GetTouchTimeBMs() const override;
    bool GetAlarmRefresh() const override;
    bool GetScreenSaverDims() const override;
    bool GetPrefetchAfterSync() const override;
    void SetTouchPosition(int32_t x, int32_t y) override;
    void RefreshUptimeValue() override;
    void RefreshResourceValues() override;
    void SaveAppStateIfChanged() override;
    uint32_t GetSyncState() const override;

private:
    ProjectRoot& m_root;
    Rnd::LanguageSwitch* m_texts;
    bool m_startLanguageLoaded = false;
};
