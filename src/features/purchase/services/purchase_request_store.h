#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LocalStore;

// The card orders a member has sent, remembered on this computer so that a request still under
// review can be followed again after its page, or the program, was closed. One file per member
// and server host in the user's data folder. Only what finds a request again is kept (its id, when it
// was sent, its last known state and what was ordered), never a card code: the code is always
// asked of the server.
class PurchaseRequestStore : public QObject {
    Q_OBJECT
public:
    enum class State { UnderReview, Approved, Rejected };

    struct Entry {
        qint64 id = 0;
        QDateTime submittedAt; // UTC
        State state = State::UnderReview;
        QString couponType;
        QString amount;
        QString methodName;
        std::optional<qint64> courseId;

        bool operator==(const Entry &) const = default;
    };

    // The newest requests kept per member; older ones are dropped.
    static constexpr int kMaxEntries = 200;

    static PurchaseRequestStore *instance();

    // The folder the files live in (the user's data folder unless a test chose another).
    static QString folder();
    static void setFolder(const QString &folder);

    // The member's requests on the current server, newest first. Empty without a member.
    QList<Entry> requests(const QString &memberId) const;
    std::optional<Entry> find(const QString &memberId, qint64 id) const;

    // Adds the request (or replaces the one with the same id). False when it could not be kept:
    // the page then tells the student the request's id to keep.
    bool remember(const QString &memberId, const Entry &entry);
    // Records the state last read from the server; unknown ids are left alone.
    void setState(const QString &memberId, qint64 id, State state);

    // Where the member's earlier requests went when their file could not be read (set aside
    // by this run of the program, kept as it was).
    std::optional<QString> setAsideCopy(const QString &memberId) const;

    // The file of the member's requests on the current server.
    QString fileOf(const QString &memberId) const;

    static QString stateKey(State state);
    static std::optional<State> stateFromKey(const QString &key);

Q_SIGNALS:
    void changed(const QString &memberId);

private:
    explicit PurchaseRequestStore(QObject *parent = nullptr);
    LocalStore storeOf(const QString &memberId) const;
    QList<Entry> load(const QString &memberId) const;
    bool update(const QString &memberId, const std::function<bool(QList<Entry> &)> &change);
};
