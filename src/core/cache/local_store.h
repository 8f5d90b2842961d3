#pragma once

#include "core/json/json.h"

#include <QString>

#include <functional>
#include <optional>

// One JSON file of the user's data kept on this computer (the lesson ticks the server has not
// confirmed, the purchase requests sent, where each lesson was left, notes): read whole, written
// whole, owner-only, and never lost to a fault:
// - a file that cannot be read (over the size limit, unreadable, not JSON, not the expected shape)
//   is set aside as "<name>.unreadable-N" with the first free N, never overwritten and never
//   removed by a later set-aside; the store starts again empty beside it and setAsideCopy() tells
//   where it went;
// - a file that cannot be read nor set aside is not written over: update() refuses;
// - a write goes to a side file renamed over the old one, so a crash leaves one or the other;
// - update() is a read-merge-write under a lock file, so two writers on one file (two running
//   copies, a restart after a crash, a background sender) only ever add to what the other wrote.
class LocalStore {
public:
    // Whether a document read from the file has the shape its owner expects.
    using Accept = std::function<bool(const Json &)>;
    // Changes the document read (null when there was none) in place; false: nothing to write.
    using Change = std::function<bool(Json &)>;

    struct Read {
        enum class Outcome { Missing, Read, SetAside, Unavailable };
        Outcome outcome = Outcome::Missing;
        Json document;      // the file's content when Read, else null
        QString setAsideAt; // the copy's path when SetAside
    };

    LocalStore(QString path, qint64 maxBytes, Accept accept);

    const QString &path() const { return m_path; }

    // Reads the file, setting it aside when it cannot be read.
    Read read() const;
    // Read-merge-write under the lock. False when nothing could be written (the lock was not
    // had, the file is damaged and stuck, the disk refused); the file is then as it was.
    bool update(const Change &change) const;

    // The copy this process last set aside for the file at `path`, if any.
    static std::optional<QString> setAsideCopy(const QString &path);
    // The name of the n-th set-aside copy of `path` (n from 1).
    static QString setAsideName(const QString &path, int n);

private:
    bool write(const Json &document) const;
    QString setAside() const;

    QString m_path;
    qint64 m_maxBytes;
    Accept m_accept;
};
