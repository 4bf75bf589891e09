#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace engine {

// A physical control that is either held or not: keyboard keys, mouse buttons and gamepad buttons.
// Designer data names them by the enumerator name ("Keypad8", "LeftShift", "JoystickButton3"); the
// parser also accepts the everyday spellings ("keypad 8", "left shift", "=", "gamepad button 3").
enum class KeyCode : int {
    None = 0,
    // Letters and digits of the main block.
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    // Numeric keypad.
    Keypad0,
    Keypad1,
    Keypad2,
    Keypad3,
    Keypad4,
    Keypad5,
    Keypad6,
    Keypad7,
    Keypad8,
    Keypad9,
    KeypadPeriod,
    KeypadDivide,
    KeypadMultiply,
    KeypadMinus,
    KeypadPlus,
    KeypadEnter,
    KeypadEquals,
    // Function keys.
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    // Editing and navigation.
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Insert,
    Home,
    End,
    PageUp,
    PageDown,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    // Modifiers.
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    CapsLock,
    // Punctuation.
    Minus,
    Equals,
    LeftBracket,
    RightBracket,
    Backslash,
    Semicolon,
    Quote,
    BackQuote,
    Comma,
    Period,
    Slash,
    // Mouse buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
    Mouse0,
    Mouse1,
    Mouse2,
    Mouse3,
    Mouse4,
    // Buttons of any gamepad. The numbering follows the common pad layout:
    // 0 south (A), 1 east (B), 2 west (X), 3 north (Y), 4 left shoulder, 5 right shoulder, 6 back,
    // 7 start, 8 left stick, 9 right stick, 10 guide, 11-14 d-pad up/down/left/right, 15 misc,
    // 16-19 paddles.
    JoystickButton0,
    JoystickButton1,
    JoystickButton2,
    JoystickButton3,
    JoystickButton4,
    JoystickButton5,
    JoystickButton6,
    JoystickButton7,
    JoystickButton8,
    JoystickButton9,
    JoystickButton10,
    JoystickButton11,
    JoystickButton12,
    JoystickButton13,
    JoystickButton14,
    JoystickButton15,
    JoystickButton16,
    JoystickButton17,
    JoystickButton18,
    JoystickButton19,
    Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
constexpr int kJoystickButtonCount = 20;

inline constexpr KeyCode JoystickButton(int i) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + i);
}
inline constexpr KeyCode MouseButtonKey(int i) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + i);
}

// Designer fields of type KeyCode are written by name in scene files ("Keypad8", "LeftShift").
ENGINE_ENUM_NAMES(KeyCode, None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
                  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9, Keypad0,
                  Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
                  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
                  KeypadEquals, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Space, Return, Escape,
                  Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown, UpArrow, DownArrow, LeftArrow,
                  RightArrow, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, CapsLock,
                  Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma,
                  Period, Slash, Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, JoystickButton0, JoystickButton1,
                  JoystickButton2, JoystickButton3, JoystickButton4, JoystickButton5, JoystickButton6,
                  JoystickButton7, JoystickButton8, JoystickButton9, JoystickButton10, JoystickButton11,
                  JoystickButton12, JoystickButton13, JoystickButton14, JoystickButton15, JoystickButton16,
                  JoystickButton17, JoystickButton18, JoystickButton19)

// The enumerator name, e.g. "Keypad8".
std::string_view KeyCodeName(KeyCode key);
// Case, spaces, '_' and '-' between words are ignored; a few aliases are accepted (see KeyCode.cpp).
std::optional<KeyCode> ParseKeyCode(std::string_view name);

}  // namespace engine
