#pragma once
// The splash screen: a small window in the middle of the screen with a picture, the runtime's
// version and one line of progress text, shown while the runtime starts and again while it
// shuts down. Any code may post a progress text through the global holder without knowing
// whether a window exists; the holder can bring a closed window back through its phoenix, which
// remembers the kind of model it was created with.

#include <memory>
#include <string>

class SplashScreenPhoenixAbs;

class SplashScreenModel {
public:
    virtual ~SplashScreenModel() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void Redraw() = 0;
    virtual std::shared_ptr<SplashScreenPhoenixAbs> MakePhoenix() = 0;
};

class SplashScreenPhoenixAbs {
public:
    virtual ~SplashScreenPhoenixAbs() = default;
    virtual std::shared_ptr<SplashScreenModel> Create(bool useActiveWindowAsParent, bool shutdownStyle) = 0;
};

template <typename Model>
class SplashScreenPhoenix : public SplashScreenPhoenixAbs {
public:
    std::shared_ptr<SplashScreenModel> Create(bool useActiveWindowAsParent, bool shutdownStyle) override
    {
        return std::make_shared<Model>(useActiveWindowAsParent, shutdownStyle);
    }
};

class SplashScreenModelNull : public SplashScreenModel {
public:
    SplashScreenModelNull() = default;
    SplashScreenModelNull(bool, bool) {}
    void ShowMessage(const std::string&) override {}
    void Redraw() override {}
    std::shared_ptr<SplashScreenPhoenixAbs> MakePhoenix() override
    {
        return std::make_shared<SplashScreenPhoenix<SplashScreenModelNull>>();
    }
};

// The holder: one global instance or none. All operations run on the GUI thread.
class SplashScreen {
public:
    // Creates the holder with the model when none exists; otherwise the model is dropped.
    static void Create(std::shared_ptr<SplashScreenModel> model);
    static SplashScreen* Instance();
    static void ShowMessage(const std::string& text);
    static void Redraw();
    // Replaces the model by a new one of the phoenix's kind.
    static void Recreate(bool useActiveWindowAsParent, bool shutdownStyle);
    // Replaces the model by a null model; the phoenix stays.
    static void Close();
    static void Destroy();

    SplashScreenModel& Model() { return *m_model; }

private:
    SplashScreen(std::shared_ptr<SplashScreenModel> model, std::shared_ptr<SplashScreenPhoenixAbs> phoenix)
        : m_model(std::move(model)), m_phoenix(std::move(phoenix))
    {
    }

    std::shared_ptr<SplashScreenModel> m_model;
    std::shared_ptr<SplashScreenPhoenixAbs> m_phoenix;
};
