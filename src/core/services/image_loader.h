#pragma once

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

// Serves every network picture of the program: one network manager with a disk cache, decoded
// images in a memory cache, and one request per address however many widgets ask at once.
// Only http and https addresses are fetched. Pictures are decoded on a worker thread, never on
// the window's, no larger than kMaxDecodeSide on their shorter side, and refused above the pixel
// budget (PictureBudget). A failed load gives a null image and is not remembered, so a later ask
// tries again. Pictures shown in widgets go through Thumbnails, at the size they are shown.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMemoryBytes = 96LL * 1024 * 1024;
    static constexpr qint64 kDiskCacheBytes = 200LL * 1024 * 1024;
    static constexpr qint64 kMaxBodyBytes = 32LL * 1024 * 1024;
    static constexpr int kMaxDecodeSide = 1024;

    // `diskCacheDir` empty: the user's cache folder.
    explicit ImageLoader(const QString &diskCacheDir = QString(), QObject *parent = nullptr);
    ~ImageLoader() override;

    // The program's one loader.
    static ImageLoader *instance();

    // The decoded picture at `url`, or a null image when it cannot be had.
    QCoro::Task<QImage> load(QUrl url);
    // The picture when it is already decoded in memory (lets a widget skip its placeholder).
    std::optional<QImage> cached(const QUrl &url) const;
    bool isLoading(const QUrl &url) const;

    void setMemoryCacheBytes(qint64 bytes);

    // A GET of a picture through the loader's network and disk cache, cut off above
    // kMaxBodyBytes. The caller owns the reply; bodyOf() gives what it brought.
    QNetworkReply *request(const QUrl &url);
    // The body of a finished picture reply, or nothing when it failed or was refused.
    static QByteArray bodyOf(QNetworkReply *reply);
    // Whether the loader fetches `url` at all (http and https with a host).
    static bool isFetchable(const QUrl &url);

Q_SIGNALS:
    // A load finished (null image on failure).
    void imageReady(const QString &key, const QImage &image);

private:
    // One load in flight and the coroutines waiting for it.
    struct Pending {
        bool done = false;
        QImage image;
        std::vector<std::coroutine_handle<>> waiters;
    };
    class PendingAwaiter {
    public:
        explicit PendingAwaiter(std::shared_ptr<Pending> pending)
            : m_pending(std::move(pending)) {}
        bool await_ready() const noexcept { return m_pending->done; }
        void await_suspend(std::coroutine_handle<> waiter) { m_pending->waiters.push_back(waiter); }
        QImage await_resume() const { return m_pending->image; }

    private:
        std::shared_ptr<Pending> m_pending;
    };

    static QString keyOf(const QUrl &url);
    void start(const QString &key, const QUrl &url);
    void finished(QNetworkReply *reply, const QString &key);
    void decoded(const QString &key, const QImage &image);

    QNetworkAccessManager *m_network = nullptr;
    QCache<QString, QImage> m_memory; // cost in KiB
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
    QThreadPool m_pool;
};
