#pragma once

#include <QFileDevice>
#include <QString>

// Files and folders that hold the user's data are for the user's eyes only: owner-only (0600 for
// files, 0700 for folders) on Linux and macOS. On Windows the user's profile folder, where all of
// them live, is already private to its owner, and these calls change nothing there.
namespace PrivateFiles {

inline constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
inline constexpr QFileDevice::Permissions kFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates `path` and any missing folder above it owner-only, and makes `path` itself owner-only
// when it was there already (earlier versions created it readable by all). False when it cannot
// be created.
bool makeFolder(const QString &path);

// Makes an existing file owner-only. False when it could not.
bool restrictFile(const QString &path);

// Makes the file's folder owner-only, and the file too, creating it empty when it is missing: a
// file written later by something that keeps a file's permissions (QSettings, QSaveFile) stays
// owner-only.
bool prepareFile(const QString &path);

} // namespace PrivateFiles
