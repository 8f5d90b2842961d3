#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

class ImageLoader;

// Pictures at the size they are shown, for views that paint many of them (card grids). A picture
// is fetched through the image loader's network and disk cache, decoded on a worker thread
// straight to a size that covers the asked square (JPEGs are never decoded at full size), and
// kept in a memory cache with a byte budget that drops the least recently used first. Nothing is
// fetched until a view asks, so only cards on screen cost a download and a decode.
//
// Addresses follow the picture rule: one beginning with "http" is used as it is, ":/" names a
// picture built into the program, anything else is a path on the platform's server.
class Thumbnails : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kDefaultBudgetBytes = 48LL * 1024 * 1024;
    // Sizes are rounded up to a multiple of this, so that a window being resized does not decode
    // every picture again at each pixel.
    static constexpr int kSizeStep = 96;
    static constexpr int kMaxSide = 2048;

    enum class State { Loading, Ready, Failed };
    struct Lookup {
        State state = State::Loading;
        QImage image; // covers the asked square; painters crop it to their shape
    };

    explicit Thumbnails(ImageLoader *loader, QObject *parent = nullptr);
    ~Thumbnails() override;

    static Thumbnails *instance();

    // The address actually loaded ("" stays "").
    static QString resolve(const QString &address);

    // The picture for a shape whose longer side is `side` device pixels. Starts the load the first
    // time; ready() tells when to ask again.
    Lookup get(const QString &address, int side);

    void setBudgetBytes(qint64 bytes);
    qint64 budgetBytes() const { return qint64(m_memory.maxCost()) * 1024; }
    qint64 usedBytes() const { return qint64(m_memory.totalCost()) * 1024; }
    int pendingCount() const { return int(m_pending.size()); }
    // Waits for the decodes in progress (tests and benchmarks).
    void waitForDecodes();

Q_SIGNALS:
    // A picture asked for by `address` is now decoded (or known to fail).
    void ready(const QString &address);

private:
    static int bucketOf(int side);
    void fetch(const QString &address, const QString &resolved, int bucket);
    void decode(const QString &address, const QString &source, QByteArray bytes, int bucket);
    void finished(const QString &address, const QString &key, const QImage &image);

    ImageLoader *m_loader;
    QThreadPool m_pool;
    QCache<QString, QImage> m_memory; // cost in KiB
    QSet<QString> m_pending;
    QHash<QString, qint64> m_failedAt; // key -> when it failed (ms since epoch)
};
