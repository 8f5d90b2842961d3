/*
 * Turns a key press into a player action, keeping no state. The event overload only unpacks the
 * event for the second one, which works in two passes: keys with a fixed meaning first, then
 * letters. A key found in neither gives None.
 */
#include "features/course/player/player_keys.h"

#include <QKeyEvent>
#include <QString>

PlayerKey playerKeyFor(const QKeyEvent &event) {
    return playerKeyFor(event.key(), event.modifiers(), event.nativeVirtualKey());
}

PlayerKey playerKeyFor(int key, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey) {
    // Ctrl and Alt chords belong to the window (and the keypad flag means nothing here).
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return PlayerKey::None;
    switch (key) {
    case Qt::Key_Space:
        return PlayerKey::PlayPause;
    case Qt::Key_Left:
        return PlayerKey::Back;
    case Qt::Key_Right:
        return PlayerKey::Forward;
    case Qt::Key_Up:
        return PlayerKey::VolumeUp;
    case Qt::Key_Down:
        return PlayerKey::VolumeDown;
    case Qt::Key_Escape:
        return PlayerKey::LeaveFullScreen;
    // Some layouts report the shifted sign itself, others the unshifted key plus Shift; the Period
    // and Comma cases below take the second form, where a bare "." or "," does nothing.
    case Qt::Key_Greater:
        return PlayerKey::Faster;
    case Qt::Key_Less:
        return PlayerKey::Slower;
    case Qt::Key_Period:
        return (modifiers & Qt::ShiftModifier) ? PlayerKey::Faster : PlayerKey::None;
    case Qt::Key_Comma:
        return (modifiers & Qt::ShiftModifier) ? PlayerKey::Slower : PlayerKey::None;
    default:
        break;
    }
    // Qt's codes for A to Z equal their ASCII capitals, so a virtual key can stand in directly: an
    // Arabic letter typed on the K key has a code outside A to Z, but its virtual key is 'K',
    // which matches Key_K.
    int letter = key;
    // Windows' virtual keys of the letters are their capitals in ASCII, whatever the layout.
#ifdef Q_OS_WIN
    if ((letter < Qt::Key_A || letter > Qt::Key_Z) && nativeVirtualKey >= 'A' && nativeVirtualKey <= 'Z')
        letter = int(nativeVirtualKey);
#else
    Q_UNUSED(nativeVirtualKey)
#endif
    switch (letter) {
    case Qt::Key_K:
        return PlayerKey::PlayPause;
    case Qt::Key_J:
        return PlayerKey::Back;
    case Qt::Key_L:
        return PlayerKey::Forward;
    case Qt::Key_M:
        return PlayerKey::Mute;
    case Qt::Key_F:
        return PlayerKey::FullScreen;
    default:
        return PlayerKey::None;
    }
}

// Written by hand, apart from the switches above: a key changed there has to be changed here too.
QString playerKeysHelp() {
    return QStringLiteral("سرعة التشغيل\n"
                          "مسافة أو K: تشغيل / إيقاف مؤقت\n"
                          "← أو J: رجوع 10 ثوانٍ\n"
                          "→ أو L: تقديم 10 ثوانٍ\n"
                          "↑ / ↓: رفع الصوت / خفضه\n"
                          "M: كتم الصوت\n"
                          "F: ملء الشاشة، Esc: الخروج منه\n"
                          "< / >: إبطاء / تسريع");
}
