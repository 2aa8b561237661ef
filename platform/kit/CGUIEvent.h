#pragma once
// Kit events: what the input medium makes from window messages and the event handler delivers
// to objects. Events are heap objects handed around as unique pointers; the fetcher may delete
// or replace them. The numbering of the types is fixed: the runtime compares them as numbers.

#include <cstdint>

enum class CGUIEventType : int32_t {
    KeyDown = 0,
    KeyUp = 1,
    Char = 2,
    MouseMoveWithButton = 3,
    MouseMove = 4,
    MouseWheel = 5,
    LeftButtonUp = 6,
    LeftButtonDown = 7,
    DoubleClick = 8,
    RightButtonUp = 9,
    RightButtonDown = 10,
    LongPress = 11,
    UserEvent = 20, // a touch gesture; the value is the address of a CGUIGestureRecord
};

// Kit key identifiers carried by key events. The cursor keys have the numbers the runtime's
// keyboards map to their special functions.
enum CGUIKeyIdentifier : uint32_t {
    GK_NONE = 0,
    GK_LEFT = 4,
    GK_RIGHT = 5,
    GK_UP = 12,
    GK_DOWN = 13,
    GK_BACKSPACE = 20,
    GK_TAB = 21,
    GK_RETURN = 22,
    GK_ESCAPE = 23,
    GK_SPACE = 24,
    GK_DELETE = 25,
    GK_INSERT = 26,
    GK_HOME = 27,
    GK_END = 28,
    GK_PAGEUP = 29,
    GK_PAGEDOWN = 30,
    GK_SHIFT = 31,
    GK_CONTROL = 32,
    GK_F1 = 40, // GK_F1 + n for F(n+1), up to F12
    GK_CHARACTER = 100, // any other key; the character event carries its text
};

enum CGUIModifier : uint32_t { GM_NONE = 0, GM_SHIFT = 1, GM_CONTROL = 2, GM_ALT = 4 };

// The record a touch-gesture event points to; all fields signed 32-bit at fixed offsets.
struct CGUIGestureRecord {
    int32_t x = 0;        // 0: centre x (pixels)
    int32_t y = 0;        // 4: centre y
    int32_t distance = 0; // 8: distance between the two touch points
    int32_t count = 0;    // 12: count / direction (1 up, 2 right, 3 down, 4 left)
    int32_t value = 0;    // 16: value (speed in pixels)
    int32_t unused = 0;   // 20
    int32_t phase = 0;    // 24: 1 two-finger move (pinch), 2 flick
};
static_assert(sizeof(CGUIGestureRecord) == 28);

class CGUIEvent {
public:
    CGUIEvent(CGUIEventType type, uint32_t modifiers = GM_NONE) : m_type(type), m_modifiers(modifiers) {}
    virtual ~CGUIEvent() = default;

    CGUIEventType GetType() const { return m_type; }
    int32_t GetTypeId() const { return static_cast<int32_t>(m_type); }
    uint32_t GetModifiers() const { return m_modifiers; }
    bool IsPointerEvent() const;
    bool IsKeyEvent() const;

private:
    CGUIEventType m_type;
    uint32_t m_modifiers;
};

// Pointer events: position in whole pixels, and whether the left button made or holds it.
class CGUIMouseEvent : public CGUIEvent {
public:
    CGUIMouseEvent(CGUIEventType type, int32_t x, int32_t y, bool leftButton, int32_t wheelAmount = 0,
                   uint32_t modifiers = GM_NONE)
        : CGUIEvent(type, modifiers), m_x(x), m_y(y), m_leftButton(leftButton), m_wheelAmount(wheelAmount) {}

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    bool IsLeftButton() const { return m_leftButton; }
    // Signed 16-bit amount of a wheel event (one notch = 120).
    int32_t GetWheelAmount() const { return m_wheelAmount; }

private:
    int32_t m_x;
    int32_t m_y;
    bool m_leftButton;
    int32_t m_wheelAmount;
};

class CGUIKeyboardEvent : public CGUIEvent {
public:
    CGUIKeyboardEvent(CGUIEventType type, uint32_t keyIdentifier, char32_t character, uint32_t modifiers)
        : CGUIEvent(type, modifiers), m_key(keyIdentifier), m_character(character) {}

    uint32_t GetKeyIdentifier() const { return m_key; }
    char32_t GetCharacter() const { return m_character; }

private:
    uint32_t m_key;
    char32_t m_character;
};

// Type 20: a raw value from the window message (the address of a gesture record).
class CGUIUserEvent : public CGUIEvent {
public:
    explicit CGUIUserEvent(intptr_t value) : CGUIEvent(CGUIEventType::UserEvent), m_value(value) {}

    intptr_t GetValue() const { return m_value; }
    const CGUIGestureRecord* GetGestureRecord() const { return reinterpret_cast<const CGUIGestureRecord*>(m_value); }

private:
    intptr_t m_value;
};
