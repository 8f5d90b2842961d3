/*
 * Hands out a network manager from a thread-local pointer, so the lookup needs no lock and each
 * calling thread gets a manager that was created on itself, on the first call it makes.
 */
#include "core/api/network_access.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

QNetworkAccessManager &NetworkAccess::manager() {
    thread_local QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager;
        QThread *thread = QThread::currentThread();
        const QCoreApplication *app = QCoreApplication::instance();
        // `finished` is sent from the ending thread itself, the manager's own.
        if (!app || thread != app->thread())
            QObject::connect(
                thread, &QThread::finished, thread, [m = manager] { delete m; }, Qt::DirectConnection);
    }
    return *manager;
}
