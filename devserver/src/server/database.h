#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <stdexcept>

namespace devserver {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The server's SQLite store. Every statement is prepared with bound values; nothing from a
// request is ever spliced into SQL text. Each instance owns a connection of its own name, so
// several servers can live in one process.
class Database {
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when needed) and brings the schema to the current version.
    bool open(const QString &filePath, QString *error);
    int schemaVersion();

    // Runs one statement; throws DatabaseError on failure.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    std::optional<QSqlRecord> one(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    qint64 insert(const QString &sql, const QVariantList &values = {});

    void begin();
    void commit();
    void rollback();

    static constexpr int currentSchemaVersion = 1;

private:
    void migrate();
    QString m_connectionName;
    QSqlDatabase m_db;
};

// Commits at commit(), rolls back when left without it.
class Transaction {
public:
    explicit Transaction(Database &db)
        : m_db(db) {
        m_db.begin();
    }
    ~Transaction() {
        if (!m_done) m_db.rollback();
    }
    void commit() {
        m_db.commit();
        m_done = true;
    }

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace devserver
