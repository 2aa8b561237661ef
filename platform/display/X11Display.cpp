/*
 * Runs the GUI's window over a bare X connection: frames go into an image and from there to the
 * window, and X events come back as kit messages. The constructor connects, checks the pixel
 * format, opens the wake descriptor and creates the window last, once the screen is known and
 * accepted. PumpNativeInput collects the events and passes each to Translate, which hands pointer,
 * key and touch events on to their own methods. Mouse and touch share m_leftDown, and m_held
 * carries an event found by WaitNativeInput into the next pump.
 */
#include "platform/display/X11Display.h"

#include "platform/kit/CGUIException.h"
#include "platform/kit/KitMessages.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace KitDisplay {

namespace {

// WM_NORMAL_HINTS as the window manager reads it: flags, four obsolete fields, then the sizes.
struct SizeHints {
    // The server gets this struct as raw 32-bit words, 1 + 4 + 4 + 9 = 18 in all, so the order and
    // size of the fields must stay.
    uint32_t flags = 0;
    int32_t pad[4] = {};
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t rest[9] = {};
};
constexpr uint32_t kProgramPosition = 1u << 2;
constexpr uint32_t kProgramMinSize = 1u << 4;
constexpr uint32_t kProgramMaxSize = 1u << 5;
constexpr uint32_t kInputHint = 1u << 0;

// Walks the server's screens to the one at that number; a number past the last screen answers
// null, which Connect treats as a failed attempt.
const xcb_screen_t* ScreenOf(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0 && i < number; ++i) {
        xcb_screen_next(&it);
    }
    return it.rem > 0 ? it.data : nullptr;
}

const xcb_visualtype_t* VisualOf(const xcb_screen_t& screen)
{
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0;
         xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen.root_visual) {
                return visual.data;
            }
        }
    }
    return nullptr;
}

// Pixels can take more room than their depth: depth 24 is commonly stored in 32 bits. A depth the
// server does not list answers 0, which CheckScreenFormat then rejects.
uint8_t BitsPerPixelOf(const xcb_setup_t& setup, uint8_t depth)
{
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(&setup); format.rem > 0;
         xcb_format_next(&format)) {
        if (format.data->depth == depth) {
            return format.data->bits_per_pixel;
        }
    }
    return 0;
}

std::string DisplayName()
{
    const char* name = std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? name : "(DISPLAY is not set)";
}

} // namespace

// xcb_connect answers an object even when it fails, and that must be disconnected too to free it.
// Clearing the link makes a second call do nothing.
void X11Display::Connection::Close()
{
    if (link != nullptr) {
        xcb_disconnect(link);
        link = nullptr;
    }
}

X11Display::WakeDescriptor::~WakeDescriptor()
{
    if (fd >= 0) {
        ::close(fd);
    }
}

X11Display::X11Display(const DisplaySettings& settings) : m_width(settings.width), m_height(settings.height)
{
    // X11 positions are signed 16-bit numbers, so a side over 32767 could not be addressed; the
    // casts in CreateWindow rely on this check.
    if (m_width <= 0 || m_height <= 0 || m_width > SHRT_MAX || m_height > SHRT_MAX) {
        throw CGUIException("display: the display size " + std::to_string(m_width) + " x " + std::to_string(m_height) +
                            " is not valid");
    }
    Connect();
    CheckScreenFormat();
    m_wake.fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake.fd < 0) {
        throw CGUIException("display: no wake-up descriptor for the X11 window");
    }
    CreateWindow(settings);
}

X11Display::~X11Display() = default;

void X11Display::Connect()
{
    // A server that is named but still starting (as at boot) refuses the first connection; it
    // gets a few seconds before the runtime gives up on it.
    const char* named = std::getenv("DISPLAY");
    // Six attempts sleep five times, 100, 200, 400, 800 and 1600 ms, about 3.1 seconds in all.
    // Without a named display there is nothing to wait for and one attempt decides.
    const int attempts = named != nullptr && *named != '\0' ? 6 : 1;
    std::chrono::milliseconds pause(100);
    for (int attempt = 1;; ++attempt) {
        int screen = 0;
        m_connection.link = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(m_connection) == 0) {
            m_screen = ScreenOf(m_connection, screen);
            if (m_screen != nullptr) {
                // Asked now, answered with the window's other questions.
                xcb_prefetch_extension_data(m_connection, &xcb_shm_id);
                xcb_prefetch_extension_data(m_connection, &xcb_input_id);
                xcb_prefetch_maximum_request_length(m_connection);
                return;
            }
        }
        m_connection.Close();
        if (attempt >= attempts) {
            throw CGUIException("display: the X server " + DisplayName() + " cannot be reached");
        }
        std::this_thread::sleep_for(pause);
        pause *= 2;
    }
}

void X11Display::CheckScreenFormat() const
{
    // The kit's frames are 32-bit pixels with red, green and blue bytes in the order a
    // little-endian 0x00RRGGBB word has them; a screen that stores them so takes the rows as they
    // are. Any other screen is left to the SDL back-end, which converts.
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const xcb_visualtype_t* visual = VisualOf(*m_screen);
    const uint8_t depth = m_screen->root_depth;
    const bool trueColour = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                            visual->red_mask == 0xFF0000u && visual->green_mask == 0x00FF00u &&
                            visual->blue_mask == 0x0000FFu;
    // Both the depth and the storage count: 24-bit colour packed into 3 bytes would shift every
    // pixel after the first, so 32 bits per pixel are demanded.
    const bool layout = (depth == 24 || depth == 32) && BitsPerPixelOf(*setup, depth) == 32 &&
                        setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST &&
                        std::endian::native == std::endian::little;
    if (!trueColour || !layout) {
        throw CGUIException("display: the X screen's pixels (depth " + std::to_string(depth) +
                            ") are not 32-bit true colour");
    }
}

void X11Display::CreateWindow(const DisplaySettings& settings)
{
    // Centred on the screen, as a desktop program of a fixed size opens.
    const auto x = static_cast<int16_t>(std::max(0, (m_screen->width_in_pixels - m_width) / 2));
    // A window taller than the screen starts at 0 rather than above its edge: (768 - 1080) / 2 is
    // -156 and is raised to 0.
    const auto y = static_cast<int16_t>(std::max(0, (m_screen->height_in_pixels - m_height) / 2));
    m_window = xcb_generate_id(m_connection);
    // The values follow the bits of the mask from low to high, the back pixel before the event
    // mask; swapped, the server would take one for the other.
    const std::array<uint32_t, 2> windowValues{
        m_screen->black_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_KEY_PRESS |
                                   XCB_EVENT_MASK_KEY_RELEASE};
    // This request is unchecked: should it fail, the error comes later as an event of type 0, and
    // Translate takes one that names the window as its loss.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, x, y,
                      static_cast<uint16_t>(m_width), static_cast<uint16_t>(m_height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      windowValues.data());
    m_gc = xcb_generate_id(m_connection);
    // Area copies drawn through this context would otherwise be answered with graphics exposure
    // events, which Translate does not handle.
    const uint32_t noExposures = 0;
    xcb_create_gc(m_connection, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    // The properties are set while the window is still unmapped, as the window manager reads
    // title, size limits and fullscreen state when the window is mapped.
    AskServer(settings);
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void X11Display::AskServer(const DisplaySettings& settings)
{
    // The picture's memory is handed over first: the answers to the questions after it then show
    // whether the server took it, without a round trip of its own.
    m_image = std::make_unique<X11Image>(m_connection, m_width, m_height, m_screen->root_depth);
    // SetProperties unpacks the atoms by position, so a name added or moved here needs the same
    // change there.
    const std::array<const char*, 6> names{"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_NAME",
                                           "UTF8_STRING",  "_NET_WM_STATE",    "_NET_WM_STATE_FULLSCREEN"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    // All names are asked before the first answer is awaited, so that six atoms cost one wait and
    // not six.
    for (size_t i = 0; i < names.size(); ++i) {
        cookies[i] = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    const KeymapCookies keymap = RequestKeymap();
    const xcb_input_xi_query_version_cookie_t touchVersion = RequestTouchVersion();
    std::array<uint32_t, names.size()> atoms{};
    for (size_t i = 0; i < names.size(); ++i) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : static_cast<uint32_t>(XCB_ATOM_NONE);
    }
    ApplyKeymap(keymap);
    SelectTouches(touchVersion);
    // The limit is counted in units of 4 bytes: 65535 of them are 262140 bytes.
    m_image->ConfirmSharing(static_cast<size_t>(xcb_get_maximum_request_length(m_connection)) * 4);
    SetProperties(settings, atoms);
}

// Sends the version question only; SelectTouches reads the answer. A cookie with sequence 0
// belongs to no request and stands for a server without the input extension.
xcb_input_xi_query_version_cookie_t X11Display::RequestTouchVersion() const
{
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (input == nullptr || input->present == 0) {
        return {0};
    }
    return xcb_input_xi_query_version(m_connection, 2, 2);
}

void X11Display::SelectTouches(xcb_input_xi_query_version_cookie_t cookie)
{
    if (cookie.sequence == 0) {
        return;
    }
    XcbPtr<xcb_input_xi_query_version_reply_t> version(xcb_input_xi_query_version_reply(m_connection, cookie, nullptr));
    // Touch events came with version 2.2 of the extension; with an older one nothing is selected
    // and the opcode is not taken.
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2)) {
        return;
    }
    // All three touch events or none: the server refuses a part of them.
    struct {
        // The server reads the mask words directly behind the head, whose second value 1 announces
        // one 32-bit word, so bits must follow it without a gap.
        xcb_input_event_mask_t head;
        uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_TOUCH_BEGIN | XCB_INPUT_XI_EVENT_MASK_TOUCH_UPDATE |
               XCB_INPUT_XI_EVENT_MASK_TOUCH_END};
    xcb_input_xi_select_events(m_connection, m_window, 1, &mask.head);
    // TranslateTouch recognises the extension's events by this opcode and does nothing while it is
    // 0.
    m_inputOpcode = xcb_get_extension_data(m_connection, &xcb_input_id)->major_opcode;
}

void X11Display::TranslateTouch(const xcb_generic_event_t& event)
{
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (m_inputOpcode == 0 || generic.extension != m_inputOpcode) {
        return;
    }
    X11TouchInput::Phase phase = X11TouchInput::Phase::Begin;
    switch (generic.event_type) {
    case XCB_INPUT_TOUCH_BEGIN: phase = X11TouchInput::Phase::Begin; break;
    case XCB_INPUT_TOUCH_UPDATE: phase = X11TouchInput::Phase::Update; break;
    case XCB_INPUT_TOUCH_END: phase = X11TouchInput::Phase::End; break;
    default: return;
    }
    // The three touch events share one layout; positions are 16.16 pixels of the window.
    const auto& touch = reinterpret_cast<const xcb_input_touch_begin_event_t&>(event);
    // Shifting by 16 drops the fraction: 0x00648000 is 100.5 pixels and becomes 100.
    const X11TouchInput::Result result =
        m_touch.Touch(phase, touch.detail, touch.event_x >> 16, touch.event_y >> 16, touch.time);
    for (const X11TouchInput::PointerMessage& message : result.pointer) {
        // Any pointer message but the release counts as the left button held, so a later motion
        // event in TranslateButton carries the flag.
        m_leftDown = message.message != KitMsgId::LButtonUp;
        QueueInput(message.message, message.wParam, message.lParam);
    }
    for (const CGUIGestureRecord& gesture : result.gestures) {
        PostGesture(gesture);
    }
}

// The message holds just the address of the copy in m_gestures, and that copy lives until 64 newer
// ones have been kept; a reader must be done with it by then.
void X11Display::PostGesture(const CGUIGestureRecord& gesture)
{
    QueueInput(KitWindow::RegisterWindowMessage("TouchGestureMessage"), 0, m_gestures.Keep(gesture));
}

void X11Display::SetProperty(uint32_t property, uint32_t type, uint8_t format, uint32_t count, const void* data)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, property, type, format, count, data);
}

// Takes the atoms in the order in which AskServer lists the names, and keeps two for recognising
// the close message in Translate.
void X11Display::SetProperties(const DisplaySettings& settings, const std::array<uint32_t, 6>& atoms)
{
    const auto [protocols, deleteWindow, netName, utf8, netState, fullscreen] = atoms;
    m_protocolsAtom = protocols;
    m_deleteAtom = deleteWindow;
    const std::string& title = settings.title;
    const auto titleSize = static_cast<uint32_t>(title.size());
    SetProperty(XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, titleSize, title.data());
    if (netName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
        SetProperty(netName, utf8, 8, titleSize, title.data());
    }
    // The instance is the program's name, the class the window's title, as desktops group them.
    const std::string windowClass = std::string(program_invocation_short_name) + '\0' + title + '\0';
    // Each part ends in a zero byte and size() counts both: panel and Main give 5 + 1 + 4 + 1 = 11
    // bytes.
    SetProperty(XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, static_cast<uint32_t>(windowClass.size()), windowClass.data());
    if (protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE) {
        SetProperty(protocols, XCB_ATOM_ATOM, 32, 1, &m_deleteAtom);
    }
    // The keyboard's input is wanted: a window manager that follows the hints gives it the focus.
    const std::array<uint32_t, 9> wmHints{kInputHint, 1, 0, 0, 0, 0, 0, 0, 0};
    SetProperty(XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, static_cast<uint32_t>(wmHints.size()), wmHints.data());
    SizeHints hints;
    hints.flags = kProgramPosition;
    // A window may write its own state like this only before it is mapped. Fullscreen sets no size
    // limits, which could keep the window manager from enlarging the window; without the atoms the
    // fixed size applies.
    if (settings.fullscreen && netState != XCB_ATOM_NONE && fullscreen != XCB_ATOM_NONE) {
        SetProperty(netState, XCB_ATOM_ATOM, 32, 1, &fullscreen);
    } else {
        // The GUI is drawn at one size: the window keeps it.
        hints.flags |= kProgramMinSize | kProgramMaxSize;
        hints.minWidth = hints.maxWidth = m_width;
        hints.minHeight = hints.maxHeight = m_height;
    }
    SetProperty(XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, sizeof(SizeHints) / 4, &hints);
}

// Asks for the server's full range of key codes, both ends included: 8 to 255 gives 248.
// ApplyKeymap collects the answers.
X11Display::KeymapCookies X11Display::RequestKeymap() const
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    return {xcb_get_keyboard_mapping(m_connection, setup->min_keycode,
                                     static_cast<uint8_t>(setup->max_keycode - setup->min_keycode + 1)),
            xcb_get_modifier_mapping(m_connection)};
}

// Waits for both answers. They are taken separately: one that fails leaves that half of m_keymap
// as it was.
void X11Display::ApplyKeymap(const KeymapCookies& cookies)
{
    XcbPtr<xcb_get_keyboard_mapping_reply_t> keys(xcb_get_keyboard_mapping_reply(m_connection, cookies.keys, nullptr));
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(m_connection, cookies.modifiers, nullptr));
    if (keys) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(keys.get());
        m_keymap.SetMapping(xcb_get_setup(m_connection)->min_keycode, keys->keysyms_per_keycode,
                            std::vector<KeySymbol>(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(keys.get())));
    }
    if (modifiers) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        m_keymap.SetModifiers(modifiers->keycodes_per_modifier,
                              std::vector<uint8_t>(codes, codes + xcb_get_modifier_mapping_keycodes_length(modifiers.get())));
    }
}

// Asks where the window's corner lies on the root, as its own position may count from a frame of
// the window manager. This waits for the server, and no answer leaves 0, 0.
void X11Display::GetScreenPosition(int32_t& x, int32_t& y) const
{
    x = 0;
    y = 0;
    XcbPtr<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, m_window, m_screen->root, 0, 0), nullptr));
    if (reply) {
        x = reply->dst_x;
        y = reply->dst_y;
    }
}

void X11Display::Present(const KitFrame& frame, const KitPixelRect* rects, size_t count)
{
    if (m_destroyed) {
        return;
    }
    m_shown.clear();
    for (size_t i = 0; i < count; ++i) {
        // A rectangle with nothing visible left is skipped, and m_shown keeps the cut ones, so
        // that the second loop shows just what was copied.
        const KitPixelRect r = VisiblePart(rects[i], frame, m_width, m_height);
        if (r.width > 0 && r.height > 0) {
            m_image->Copy(frame, r);
            m_shown.push_back(r);
        }
    }
    // Shown after all are copied: a copy waits until the server has read what was shown before.
    for (const KitPixelRect& r : m_shown) {
        m_image->Show(m_window, m_gc, r);
    }
    xcb_flush(m_connection);
}

void X11Display::RequestClose()
{
    // The end can be reported more than once, say by the close button and then a lost connection;
    // only the first report posts a message.
    if (!m_closeRequested) {
        m_closeRequested = true;
        PostMessage(KitMsgId::Close, 0, 0);
    }
}

void X11Display::LoseWindow()
{
    m_destroyed = true;
    RequestClose();
}

void X11Display::PumpNativeInput()
{
    // Collected before any is translated, because a key release can be judged only with the event
    // after it.
    std::vector<Event> events;
    // The event held back by WaitNativeInput is older than all that are polled below and so goes
    // first.
    if (m_held) {
        events.push_back(std::move(m_held));
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        events.emplace_back(event);
    }
    for (size_t i = 0; i < events.size(); ++i) {
        // Refers to the event itself, not to its slot in the vector, so it stays valid when
        // emplace_back moves the slots.
        const xcb_generic_event_t& event = *events[i];
        if (i + 1 == events.size() && (event.response_type & 0x7F) == XCB_KEY_RELEASE) {
            // A held key repeats as a release and a press of the same moment: look one further.
            if (xcb_generic_event_t* next = xcb_poll_for_event(m_connection)) {
                events.emplace_back(next);
            }
        }
        Translate(event, i + 1 < events.size() ? events[i + 1].get() : nullptr);
    }
    if (xcb_connection_has_error(m_connection) != 0) {
        // The server is gone (or broke the connection): shut down in order, as on a close.
        LoseWindow();
    }
}

void X11Display::Translate(const xcb_generic_event_t& event, const xcb_generic_event_t* next)
{
    // The top bit only marks events sent by another client. Close requests arrive that way: 161 &
    // 0x7F is 33, XCB_CLIENT_MESSAGE.
    switch (event.response_type & 0x7F) {
    case 0: {
        // A request failed. One on the window means another client destroyed it.
        const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
        if (error.resource_id == m_window) {
            LoseWindow();
        }
        break;
    }
    case XCB_EXPOSE: {
        const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
        // The window can be larger than the picture: at a width of 800, an area from 700 with
        // width 200 is cut to 100, and one from 900 comes out at -100 and is skipped.
        const KitPixelRect area{expose.x, expose.y, std::min<int32_t>(expose.width, m_width - expose.x),
                                std::min<int32_t>(expose.height, m_height - expose.y)};
        if (!m_destroyed && area.width > 0 && area.height > 0) {
            // No new frame is needed, as m_image still holds what Present copied into it.
            m_image->Show(m_window, m_gc, area);
            xcb_flush(m_connection);
        }
        break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        TranslateButton(event);
        break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        TranslateKey(event, next);
        break;
    case XCB_GE_GENERIC:
        TranslateTouch(event);
        break;
    case XCB_MAPPING_NOTIFY:
        if (reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request != XCB_MAPPING_POINTER) {
            // Waits for the new tables. Events that arrive during the wait stay in xcb's queue,
            // where WaitNativeInput looks for them.
            ApplyKeymap(RequestKeymap());
        }
        break;
    case XCB_CLIENT_MESSAGE: {
        const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
        if (message.type == m_protocolsAtom && message.format == 32 && message.data.data32[0] == m_deleteAtom) {
            RequestClose();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY:
        if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == m_window) {
            LoseWindow();
        }
        break;
    default:
        break;
    }
}

void X11Display::TranslateButton(const xcb_generic_event_t& event)
{
    // Press, release and motion events share their layout up to the pointer position.
    const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
    const intptr_t at = KitMsgId::MakePointParam(button.event_x, button.event_y);
    const bool press = (event.response_type & 0x7F) == XCB_BUTTON_PRESS;
    // Handled before the switch, because a motion event's detail is no button number.
    if ((event.response_type & 0x7F) == XCB_MOTION_NOTIFY) {
        QueueInput(KitMsgId::MouseMove, m_leftDown ? KitMsgId::LeftButtonFlag : 0, at);
        return;
    }
    switch (button.detail) {
    case XCB_BUTTON_INDEX_1:
        m_leftDown = press;
        QueueInput(press ? KitMsgId::LButtonDown : KitMsgId::LButtonUp, press ? KitMsgId::LeftButtonFlag : 0, at);
        break;
    case XCB_BUTTON_INDEX_3:
        QueueInput(press ? KitMsgId::RButtonDown : KitMsgId::RButtonUp, 0, at);
        break;
    case XCB_BUTTON_INDEX_4:
    case XCB_BUTTON_INDEX_5:
        // The wheel is buttons 4 (away from the user) and 5, one notch each press.
        if (press) {
            const int16_t amount = button.detail == XCB_BUTTON_INDEX_4 ? 120 : -120;
            // Cast to 16 bits first, so the sign does not spread into the upper half: -120 becomes
            // 0xFF88 and the value 0xFF880000.
            QueueInput(KitMsgId::MouseWheel, static_cast<uintptr_t>(static_cast<uint16_t>(amount)) << 16, at);
        }
        break;
    default:
        break;
    }
}

void X11Display::TranslateKey(const xcb_generic_event_t& event, const xcb_generic_event_t* next)
{
    const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
    const bool press = (event.response_type & 0x7F) == XCB_KEY_PRESS;
    // A held key sends release and press of one code with one time, say both at 5000: the release
    // is dropped and the press goes on as another KeyDown.
    if (!press && next != nullptr && (next->response_type & 0x7F) == XCB_KEY_PRESS) {
        const auto& following = reinterpret_cast<const xcb_key_press_event_t&>(*next);
        if (following.detail == key.detail && following.time == key.time) {
            return; // the key repeats: it stays down
        }
    }
    // The key's own code names it whatever the modifiers (Shift+1 is the key "1"), as the kit's
    // key messages expect; the character comes from the modifiers' choice.
    if (const uintptr_t vk = VirtualKeyOf(m_keymap.Lookup(key.detail, 0))) {
        QueueInput(press ? KitMsgId::KeyDown : KitMsgId::KeyUp, vk, 0);
    }
    if (press) {
        if (const char32_t ch = CharacterOf(m_keymap.Lookup(key.detail, key.state), key.state)) {
            QueueInput(KitMsgId::Char, ch, 0);
        }
    }
}

bool X11Display::WaitNativeInput(uint32_t ms)
{
    // A reply's wait may have read events already: they are not on the socket any more.
    if (!m_held) {
        m_held.reset(xcb_poll_for_queued_event(m_connection));
    }
    if (m_held) {
        return true;
    }
    // Requests still in the buffer go out before the sleep, or the server could not act on them
    // until later.
    xcb_flush(m_connection);
    // A broken connection's socket stays readable: only the wake-up and the time are awaited then.
    const int server = xcb_connection_has_error(m_connection) == 0 ? xcb_get_file_descriptor(m_connection) : -1;
    // poll skips a negative descriptor, which is how a broken connection is left out. The timeout
    // below is capped, since a negative one would wait without end.
    std::array<pollfd, 2> watched{pollfd{server, POLLIN, 0}, pollfd{m_wake.fd, POLLIN, 0}};
    ::poll(watched.data(), watched.size(), static_cast<int>(std::min<uint32_t>(ms, INT_MAX)));
    if ((watched[1].revents & POLLIN) != 0) {
        // Reading sets the counter back to 0; otherwise every later poll would return at once.
        uint64_t count = 0;
        (void)::read(m_wake.fd, &count, sizeof(count));
    }
    return true;
}

// Adds to a counter, so a wake-up that comes before the poll is not lost, and several before one
// read count as a single one.
void X11Display::WakeNativeWait()
{
    const uint64_t one = 1;
    (void)::write(m_wake.fd, &one, sizeof(one));
}

} // namespace KitDisplay
