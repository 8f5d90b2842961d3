#include "features/course/player/frame_converter.h"

#include "features/course/player/frame_image.h"

#include <QMutex>
#include <QRunnable>
#include <QThreadPool>
#include <QVideoFrame>

#include <optional>

namespace {

// Pictures are made on threads of their own rather than the shared pool, which decodes pictures
// for the pages; two are enough for a lesson playing and one being put aside.
QThreadPool &conversionPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

struct FrameConverter::Shared {
    QMutex mutex;
    FrameConverter *owner = nullptr; // null once the converter is gone
    QSize bounds;
    std::optional<QVideoFrame> waiting; // at most one frame waits
    QVideoFrame newest;                 // to convert again when the bounds change
    QImage ready;
    bool running = false;
    bool notified = false;
    quint64 dropped = 0;
};

FrameConverter::FrameConverter(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
}

FrameConverter::~FrameConverter() {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->owner = nullptr;
    m_shared->waiting.reset();
    m_shared->newest = {};
    m_shared->ready = {};
}

void FrameConverter::setBounds(QSize bounds) {
    QVideoFrame again;
    {
        QMutexLocker lock(&m_shared->mutex);
        if (m_shared->bounds == bounds) return;
        m_shared->bounds = bounds;
        if (m_shared->waiting || !m_shared->newest.isValid()) return;
        again = m_shared->newest;
    }
    offer(again);
}

QSize FrameConverter::bounds() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->bounds;
}

quint64 FrameConverter::dropped() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->dropped;
}

void FrameConverter::clear() {
    QMutexLocker lock(&m_shared->mutex);
    m_shared->waiting.reset();
    m_shared->newest = {};
    m_shared->ready = {};
    m_image = {};
}

void FrameConverter::offer(const QVideoFrame &frame) {
    if (!frame.isValid()) return;
    std::shared_ptr<Shared> shared = m_shared;
    QMutexLocker lock(&shared->mutex);
    if (shared->waiting) ++shared->dropped;
    shared->waiting = frame;
    shared->newest = frame;
    if (shared->running) return;
    shared->running = true;
    lock.unlock();
    conversionPool().start([shared] {
        QMutexLocker lock(&shared->mutex);
        while (shared->waiting && shared->owner) {
            const QVideoFrame frame = std::move(*shared->waiting);
            shared->waiting.reset();
            const QSize bounds = shared->bounds;
            lock.unlock();
            QImage image = frameImage(frame, fittedFrameSize(frame.size(), bounds));
            lock.relock();
            if (!shared->owner || image.isNull()) continue;
            if (!shared->ready.isNull()) ++shared->dropped; // the window's thread never took it
            shared->ready = std::move(image);
            if (!shared->notified) {
                shared->notified = true;
                // Under the lock: the owner cannot go while the call is being posted.
                QMetaObject::invokeMethod(shared->owner, &FrameConverter::deliver, Qt::QueuedConnection);
            }
        }
        shared->running = false;
    });
}

void FrameConverter::deliver() {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->notified = false;
        if (m_shared->ready.isNull()) return;
        m_image = std::move(m_shared->ready);
        m_shared->ready = {};
    }
    ++m_delivered;
    Q_EMIT imageReady();
}
