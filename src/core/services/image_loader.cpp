/*
 * Fetches, decodes and caches pictures. A load is answered from memory, joins a request already
 * under way for the same key, or starts one; the body then goes to a worker thread for decoding,
 * and the image returns through the event loop to decoded(), which stores it and resumes the
 * waiting coroutines. m_inFlight ties these steps together: an entry lives from start() to
 * decoded().
 */
#include "core/services/image_loader.h"

#include "core/api/network_access.h"
#include "core/api/network_settings.h"
#include "core/utils/picture_budget.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStandardPaths>

#include <utility>

ImageLoader::ImageLoader(const QString &diskCacheDir, QObject *parent)
    : QObject(parent)
    , m_network(&NetworkAccess::manager()) {
    // One worker: pictures are decoded one after another, which also keeps only one decode's
    // working memory in use at a time.
    m_pool.setMaxThreadCount(1);
    setMemoryCacheBytes(kDefaultMemoryBytes);
    const QString dir =
        diskCacheDir.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")
            : diskCacheDir;
    // On the shared manager: requests that do not ask for it (every API call) neither read
    // nor write it.
    auto *disk = new QNetworkDiskCache(m_network);
    disk->setCacheDirectory(dir);
    disk->setMaximumCacheSize(kDiskCacheBytes);
    // The manager takes ownership of the cache. As the manager is shared, a second loader would
    // replace the cache for both.
    m_network->setCache(disk);
}

ImageLoader::~ImageLoader() {
    // A running decode still posts its result to this object, so it has to end before the members
    // go.
    m_pool.waitForDone();
    // Nobody waits forever on a loader that is gone; they resume from the event loop, not from
    // inside this destructor.
    const auto pending = std::exchange(m_inFlight, {});
    for (const auto &load : pending) {
        // The image stays null, so waiters left over get a null image. They read it from the
        // Pending their awaiter shares, not from the loader.
        load->done = true;
        for (const auto waiter : std::exchange(load->waiters, {}))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
}

ImageLoader *ImageLoader::instance() {
    static ImageLoader *loader = new ImageLoader; // lives as long as the process
    return loader;
}

QString ImageLoader::keyOf(const QUrl &url) {
    // Different spellings of one address share a key: "/a/../b.png" and "/b.png" are loaded once.
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

void ImageLoader::setMemoryCacheBytes(qint64 bytes) {
    // Costs are counted in KiB, so the default 96 MiB becomes 98304. Anything under 1 KiB is
    // raised to 1.
    m_memory.setMaxCost(qMax<qint64>(1, bytes / 1024));
}

std::optional<QImage> ImageLoader::cached(const QUrl &url) const {
    // Returned as a copy, because the cache may delete its own object at a later insert; the copy
    // shares the pixels.
    if (const QImage *image = m_memory.object(keyOf(url))) return *image;
    return std::nullopt;
}

bool ImageLoader::isLoading(const QUrl &url) const {
    return m_inFlight.contains(keyOf(url));
}

bool ImageLoader::isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QCoro::Task<QImage> ImageLoader::load(QUrl url) {
    if (!isFetchable(url)) co_return QImage();
    const QString key = keyOf(url);
    if (const QImage *image = m_memory.object(key)) co_return *image;
    // start() registers the entry before it sends anything, so the lookup below finds one; the
    // awaiter dereferences it unchecked.
    if (!m_inFlight.contains(key)) start(key, url);
    // Waiting on the load itself (not on a signal) keeps this safe when several loads end in
    // one pass of the event loop.
    co_return co_await PendingAwaiter(m_inFlight.value(key));
}

QNetworkReply *ImageLoader::request(const QUrl &url) {
    QNetworkRequest request(url);
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    // A picture may take long on a slow line; it is given up only after this much silence.
    request.setTransferTimeout(int(NetworkSettings::current().downloadIdleTimeout.count()));
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // `total` is -1 while the size is unknown; then only the received count can stop the
        // transfer.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) reply->abort();
    });
    // Progress signals are rate-limited; the buffer is checked with every chunk as well.
    connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        // Nothing reads from the reply before it finishes, so the bytes available are the whole
        // body so far.
        if (reply->bytesAvailable() > kMaxBodyBytes) reply->abort();
    });
    return reply;
}

QByteArray ImageLoader::bodyOf(QNetworkReply *reply) {
    // A reply without an HTTP status gives 0 here and is then judged by its error alone.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || !(status == 0 || (status >= 200 && status < 300)))
        return {};
    QByteArray body = reply->readAll();
    if (body.size() > kMaxBodyBytes) body.clear(); // the last chunk came with the end
    return body;
}

void ImageLoader::start(const QString &key, const QUrl &url) {
    m_inFlight.insert(key, std::make_shared<Pending>());
    QNetworkReply *reply = request(url);
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void ImageLoader::finished(QNetworkReply *reply, const QString &key) {
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    QByteArray body = bodyOf(reply);
    if (body.isEmpty()) {
        decoded(key, QImage());
        return;
    }
    QPointer<ImageLoader> self(this);
    // Used only for the warning; the query is cut so that its contents stay out of the console.
    const QString address = reply->url().toString(QUrl::RemoveQuery);
    m_pool.start([self, key, address, body = std::move(body)]() mutable {
        QBuffer buffer(&body);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QImage image = PictureBudget::decodeCovering(reader, kMaxDecodeSide);
        if (image.isNull())
            qWarning().noquote() << "ImageLoader: cannot decode" << address << ":" << reader.errorString();
        // Hands the image back to the loader's thread, where m_memory and m_inFlight are used
        // without a lock.
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, image] {
                if (self) self->decoded(key, image);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::decoded(const QString &key, const QImage &image) {
    // Cost in KiB, at least 1: a 1024 by 1024 picture at 4 bytes a pixel costs 4096. The cache
    // owns the new image and deletes it at once if it costs more than the limit.
    if (!image.isNull())
        m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    // Removed before anyone is told, so a slot or waiter that asks again after a failure starts a
    // fresh load instead of joining this ended one.
    const std::shared_ptr<Pending> load = m_inFlight.take(key);
    Q_EMIT imageReady(key, image);
    if (!load) return;
    load->done = true;
    load->image = image;
    // The list is emptied first, and the local `load` keeps the entry alive while resumed
    // coroutines run their own code.
    for (const auto waiter : std::exchange(load->waiters, {}))
        waiter.resume();
}
