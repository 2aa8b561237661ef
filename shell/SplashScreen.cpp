/*
 * Passes progress texts and redraws to the one current splash model, and does nothing while no
 * holder exists. Closing swaps in a null model but keeps the phoenix, so a later Recreate can
 * still open a window; Destroy drops both.
 */
#include "shell/SplashScreen.h"

namespace {

std::unique_ptr<SplashScreen>& Holder()
{
    static std::unique_ptr<SplashScreen> holder;
    return holder;
}

} // namespace

void SplashScreen::Create(std::shared_ptr<SplashScreenModel> model)
{
    if (Holder() || !model) {
        return;
    }
    // Made before the model is moved into the holder, because the moved-from pointer is null
    // afterwards.
    auto phoenix = model->MakePhoenix();
    Holder().reset(new SplashScreen(std::move(model), std::move(phoenix)));
}

SplashScreen* SplashScreen::Instance()
{
    return Holder().get();
}

void SplashScreen::ShowMessage(const std::string& text)
{
    if (Holder()) {
        Holder()->m_model->ShowMessage(text);
    }
}

void SplashScreen::Redraw()
{
    if (Holder()) {
        Holder()->m_model->Redraw();
    }
}

void SplashScreen::Recreate(bool useActiveWindowAsParent, bool shutdownStyle)
{
    if (!Holder()) {
        return;
    }
    // The old window goes before the new one comes.
    Holder()->m_model = std::make_shared<SplashScreenModelNull>();
    Holder()->m_model = Holder()->m_phoenix->Create(useActiveWindowAsParent, shutdownStyle);
}

void SplashScreen::Close()
{
    if (Holder()) {
        Holder()->m_model = std::make_shared<SplashScreenModelNull>();
    }
}

void SplashScreen::Destroy()
{
    Holder().reset();
}
