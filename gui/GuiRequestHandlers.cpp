/*
 * Builds the table that GuiRequestQueue::RunPending uses to turn a queued kind, object word and
 * value into a call. Each handler casts the untyped object word back to what its kind carries: a
 * target, a one-shot request, a number or a string. Handlers that need an object do nothing on
 * null.
 */
#include "gui/GuiRequestHandlers.h"

#include "utility/SystemMessagePosters.h"

#include <boost/numeric/conversion/cast.hpp>

#include <memory>
#include <string>

namespace GuiRequest {

uint8_t CheckedLanguageNumber(void* object)
{
    // The word carries the number itself, not an address: LanguageObject(7) comes back as 7.
    return boost::numeric_cast<uint8_t>(reinterpret_cast<intptr_t>(object));
}

namespace {

GuiRequestTarget* Target(void* object)
{
    // Valid only for a pointer that was a GuiRequestTarget* when it became void*; a derived
    // object's own address may differ.
    return static_cast<GuiRequestTarget*>(object);
}

} // namespace

GuiRequestQueue::Handlers MakeHandlers(const GuiRequestContext& context)
{
    GuiRequestQueue::Handlers handlers;
    // Captured by pointer, so context fields filled in after this call still take effect.
    const GuiRequestContext* ctx = &context;
    handlers[NotifyConversionChanged] = [ctx](void*, int32_t) {
        if (ctx->screens) {
            ctx->screens->NotifyConversionChanged();
        }
    };
    handlers[RefreshTable] = [](void* object, int32_t value) {
        if (object) {
            Target(object)->RefreshTable(false, value);
        }
    };
    handlers[RunObjectRequest] = [](void* object, int32_t value) {
        // Owned before it runs, so it is deleted even when Run throws.
        std::unique_ptr<GuiObjectRequest> request(static_cast<GuiObjectRequest*>(object));
        if (request) {
            request->Run(value);
        }
    };
    handlers[ChangeLanguage] = [ctx](void* object, int32_t) {
        // Checked before the callback is tested, so a number out of range throws even when no
        // callback is set.
        const uint8_t language = CheckedLanguageNumber(object);
        if (ctx->changeLanguage) {
            ctx->changeLanguage(language);
        }
    };
    handlers[SubScreenScrollEnd] = [](void* object, int32_t) {
        if (object) {
            Target(object)->SubScreenScrollEnd();
        }
    };
    handlers[ObjectRestore] = [](void* object, int32_t value) {
        if (object) {
            Target(object)->ShowNativeControls(value);
        }
    };
    handlers[ScreenOrObjectUpdate] = [ctx](void* object, int32_t value) {
        // Here the value picks the receiver: anything but 0 updates the help screen and ignores
        // the object.
        if (value != 0) {
            if (ctx->screens) {
                ctx->screens->UpdateHelpScreen(1);
            }
        } else if (object) {
            Target(object)->ShowNativeControls(1);
        }
    };
    handlers[UpdateClock] = [ctx](void*, int32_t) {
        if (ctx->updateClock) {
            ctx->updateClock();
        }
    };
    handlers[SubScreenShowPage] = [](void* object, int32_t value) {
        if (object) {
            Target(object)->ShowPage(value != 0);
        }
    };
    handlers[OpenVideo] = [](void* object, int32_t) {
        if (object) {
            Target(object)->OpenVideo();
        }
    };
    handlers[PostSystemMessageText] = [](void* object, int32_t) {
        if (object) {
            SystemMessage::PostError(*static_cast<const std::string*>(object), SystemMessage::Action::None);
        }
    };
    handlers[RefreshTableFull] = [](void* object, int32_t value) {
        if (object) {
            Target(object)->RefreshTable(true, value);
        }
    };
    return handlers;
}

} // namespace GuiRequest
