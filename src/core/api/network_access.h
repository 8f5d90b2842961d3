#pragma once

class QNetworkAccessManager;

// The thread's one network manager, shared by the backend client, the pictures, the site settings,
// the notifications, the update check and the installer download, so that they reuse one pool of
// connections (one TLS handshake per server, HTTP/2 where the server offers it). Created on first
// use; a worker thread's goes when the thread finishes, the main thread's lives as long as the
// process. The picture loader puts its disk cache on it; every other request of ours asks for the
// network and stores nothing there (HttpTransfer::send sees to that).
namespace NetworkAccess {
QNetworkAccessManager &manager();
} // namespace NetworkAccess
