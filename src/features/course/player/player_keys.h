#pragma once

#include <Qt>

class QKeyEvent;

// What a key does to the lesson player while it has the focus.
enum class PlayerKey {
    None,
    PlayPause,       // Space, K
    Back,            // Left, J: 10 s back (the controls run left to right whatever the language)
    Forward,         // Right, L
    VolumeUp,        // Up
    VolumeDown,      // Down
    Mute,            // M
    FullScreen,      // F: enters or leaves
    LeaveFullScreen, // Escape
    Faster,          // Shift+. (">")
    Slower,          // Shift+, ("<")
};

// The action of a key. Letters are read from the key's Latin name, and on Windows from the
// virtual key too, so that they also work with an Arabic keyboard layout.
PlayerKey playerKeyFor(const QKeyEvent &event);
PlayerKey playerKeyFor(int key, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey = 0);

// The shortcuts, as the settings button's tooltip lists them.
QString playerKeysHelp();
