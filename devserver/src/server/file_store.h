#pragma once

#include "http_types.h"
#include "multipart.h"
#include "server_context.h"

namespace devserver {

// Uploaded pictures, the bundled demo media and the update downloads. Every file name that comes
// from outside is checked against a strict pattern and resolved inside its own folder; uploads
// are stored under names the server chooses.
namespace FileStore {

constexpr qint64 maxPictureBytes = 5 * 1024 * 1024;

// Checks that the part is a PNG, JPEG, GIF or WebP picture of at most 5 MB and stores it.
// Returns its server path "/uploads/<name>". Refusals: 413 FILE_TOO_LARGE, 415 NOT_AN_IMAGE.
QString storePicture(ServerContext &ctx, const MultipartPart &part);

HttpResponse serveUpload(ServerContext &ctx, const HttpRequest &request, const QString &name);
HttpResponse serveSeedMedia(const HttpRequest &request, const QString &name);
HttpResponse serveDownload(ServerContext &ctx, const HttpRequest &request, const QString &name);

// The demo installer served under /downloads/, created when missing. Returns its file name.
QString ensureSampleInstaller(ServerContext &ctx);
QString sha256OfDownload(ServerContext &ctx, const QString &name);

bool isSafeFileName(const QString &name);

} // namespace FileStore

} // namespace devserver
