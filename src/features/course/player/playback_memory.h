#pragma once

#include <QHash>
#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// What the lesson player remembers between lessons and runs of the program: where the signed-in
// member left each lesson (one small JSON file per member in the user's data folder, the most
// recent lessons only), and the speed and volume last chosen on this computer (a settings file in
// the same folder, kept when a member signs out).
class LocalStore;

class PlaybackMemory {
public:
    // Lessons remembered per member; the ones left longest ago are forgotten first.
    static constexpr int kMaxLessons = 500;

    static PlaybackMemory &instance();

    // Where the signed-in member left the lesson (none when not signed in or never left).
    std::optional<qint64> position(qint64 courseId, qint64 lessonId);
    // Remembers it for the signed-in member (nothing without one).
    void setPosition(qint64 courseId, qint64 lessonId, qint64 ms);
    void forget(qint64 courseId, qint64 lessonId);
    // The lesson of the course the signed-in member left last (none when no place is kept).
    std::optional<qint64> lastLesson(qint64 courseId);

    double speed() const;
    void setSpeed(double speed);
    double volume() const;
    void setVolume(double volume);

    void setFolder(const QString &folder);
    QString folder() const { return m_folder; }
    // Tests: nothing remembered, the default folder.
    void resetForTests();

private:
    struct Entry {
        qint64 ms = 0;
        qint64 at = 0; // when it was left, for forgetting the oldest
    };
    PlaybackMemory();
    bool loadFor(const QString &member);
    void save() const;
    QString fileFor(const QString &member) const;
    LocalStore storeFor(const QString &member) const;
    QSettings &deviceSettings() const;

    QString m_folder;
    std::optional<QString> m_member; // whose entries m_entries holds
    QHash<QString, Entry> m_entries; // "course/lesson"
    qint64 m_clock = 0;
    mutable std::unique_ptr<QSettings> m_device; // speed and volume
};
