/*
 * Answers at once with a picture from memory, or starts loading it in the background. get() looks
 * in the memory cache, then among recent failures, then calls fetch(); decode() works on a pool
 * thread and finished() takes the result on the object's own thread. The same key, address plus
 * rounded size, serves the cache, the pending set and the failure times. Workers touch none of
 * these, so they carry no lock.
 */
#include "core/services/thumbnails.h"

#include "core/api/server_config.h"
#include "core/services/image_loader.h"
#include "core/utils/picture_budget.h"

#include <QBuffer>
#include <QDateTime>
#include <QImageReader>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <algorithm>

namespace {

// A failed picture is not asked for again for this long (it may have been a passing fault).
constexpr qint64 kRetryAfterMs = 30'000;

// ":/a.png" at 96 gives ":/a.png#96", so each size of a picture is loaded, kept and marked as
// failed separately.
QString keyOf(const QString &resolved, int bucket) {
    return resolved + u'#' + QString::number(bucket);
}

} // namespace

Thumbnails::Thumbnails(ImageLoader *loader, QObject *parent)
    : QObject(parent)
    , m_loader(loader) {
    m_pool.setMaxThreadCount(2);
    setBudgetBytes(kDefaultBudgetBytes);
}

Thumbnails::~Thumbnails() {
    // Running workers still use this object to post their results, so it must outlast them. Calls
    // already queued for it are dropped by Qt.
    m_pool.waitForDone();
}

Thumbnails *Thumbnails::instance() {
    static Thumbnails *thumbnails = new Thumbnails(ImageLoader::instance()); // lives as long as the process
    return thumbnails;
}

QString Thumbnails::resolve(const QString &address) {
    if (address.isEmpty() || address.startsWith(QLatin1String("http")) ||
        address.startsWith(QLatin1String(":/")))
        return address;
    return ServerConfig::originPath(address);
}

int Thumbnails::bucketOf(int side) {
    const int clamped = std::clamp(side, 1, kMaxSide);
    // A side of 100 gives 195 / 96 = 2 steps, so 192. A side of 2048 would round to 2112 and is
    // capped at 2048.
    return std::min(kMaxSide, (clamped + kSizeStep - 1) / kSizeStep * kSizeStep);
}

void Thumbnails::setBudgetBytes(qint64 bytes) {
    // A budget under 1024 bytes still becomes 1 KiB.
    m_memory.setMaxCost(qMax<qint64>(1, bytes / 1024));
}

Thumbnails::Lookup Thumbnails::get(const QString &address, int side) {
    const QString resolved = resolve(address);
    if (resolved.isEmpty()) return {State::Failed, {}};
    const int bucket = bucketOf(side);
    const QString key = keyOf(resolved, bucket);
    // The returned QImage shares its pixels by reference count, so it stays valid after the cache
    // drops its own.
    if (const QImage *image = m_memory.object(key)) return {State::Ready, *image};
    if (const auto failed = m_failedAt.constFind(key); failed != m_failedAt.constEnd()) {
        if (QDateTime::currentMSecsSinceEpoch() - *failed < kRetryAfterMs) return {State::Failed, {}};
        m_failedAt.erase(failed);
    }
    if (!m_pending.contains(key)) {
        // Inserted before fetch(), which calls finished() at once for an address it cannot fetch;
        // the other order would leave the key pending for good.
        m_pending.insert(key);
        fetch(address, resolved, bucket);
    }
    return {State::Loading, {}};
}

void Thumbnails::fetch(const QString &address, const QString &resolved, int bucket) {
    if (resolved.startsWith(QLatin1String(":/"))) {
        decode(address, resolved, {}, bucket);
        return;
    }
    const QUrl url(resolved);
    if (!ImageLoader::isFetchable(url)) {
        finished(address, keyOf(resolved, bucket), {});
        return;
    }
    QNetworkReply *reply = m_loader->request(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, address, resolved, bucket] {
        reply->deleteLater();
        // An empty body must end as a failure here, because decode() takes empty bytes to mean a
        // built-in picture to be read by name.
        QByteArray body = ImageLoader::bodyOf(reply);
        if (body.isEmpty())
            finished(address, keyOf(resolved, bucket), {});
        else
            decode(address, resolved, std::move(body), bucket);
    });
}

void Thumbnails::decode(const QString &address, const QString &source, QByteArray bytes, int bucket) {
    QPointer<Thumbnails> self(this);
    const QString key = keyOf(source, bucket);
    m_pool.start([self, address, source, key, bytes = std::move(bytes), bucket]() mutable {
        QImage image;
        if (bytes.isEmpty()) {
            QImageReader reader(source);
            image = PictureBudget::decodeCovering(reader, bucket);
        } else {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            image = PictureBudget::decodeCovering(reader, bucket);
        }
        // Queued, so finished() runs on the object's thread and not on the worker's.
        QMetaObject::invokeMethod(
            self.data(),
            [self, address, key, image] {
                if (self) self->finished(address, key, image);
            },
            Qt::QueuedConnection);
    });
}

// ready() goes out last, so that a slot calling get() finds the new state. A 192 by 192 picture at
// 4 bytes a pixel costs 144.
void Thumbnails::finished(const QString &address, const QString &key, const QImage &image) {
    m_pending.remove(key);
    if (image.isNull())
        m_failedAt.insert(key, QDateTime::currentMSecsSinceEpoch());
    else
        m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    Q_EMIT ready(address);
}

// Only the decoding is over on return; the queued finished() calls still need the event loop.
void Thumbnails::waitForDecodes() {
    m_pool.waitForDone();
}
