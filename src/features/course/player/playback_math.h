#pragma once

#include <QList>
#include <QString>

// The lesson player's arithmetic: jumps, the time text, speeds, mute and where to resume.
// Times are in milliseconds.
namespace PlaybackMath {

inline constexpr qint64 kJumpMs = 10'000;

// Where a jump of `delta` from `position` lands: never before the start nor past the end.
qint64 jumpTarget(qint64 position, qint64 duration, qint64 delta);

// "MM:SS": whole minutes (not limited to 59; there is no hours part) and the seconds left, both
// at least two digits.
QString clockText(qint64 ms);
// "03:07 / 65:00"
QString timeText(qint64 position, qint64 duration);

// The speeds a student may choose, slowest first.
const QList<double> &speeds();
// "0.75x", "2.0x"; 1.0 reads "عادي (1.0x)".
QString speedLabel(double speed);
// The next faster (step 1) or slower (step -1) speed of the list, staying at either end; a speed
// off the list moves to the nearest one in that direction.
double stepSpeed(double current, int step);

// The volume and the level a mute gives back.
struct Volume {
    double level = 1.0;
    double remembered = 1.0;

    bool isMuted() const { return level <= 0.0; }
    // Mutes, remembering the level, or gives back the remembered level.
    void toggleMute();
    // The slider moved: the level follows, and a level above 0 is the one the next unmute restores.
    void slide(double value);
};

// A lesson left within this of either end starts again from the beginning.
inline constexpr qint64 kResumeMarginMs = 10'000;
// Whether a lesson left at `saved` resumes there.
bool resumes(qint64 saved, qint64 duration);

} // namespace PlaybackMath
