#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One in-app notification of the signed-in user.
class AppNotification {
public:
    AppNotification() = default;
    AppNotification(QString id, QString title, QString body, QDateTime createdAt, bool isRead);

    // Reads one element of the server's list. "id" in its text form; "title" and "body" texts
    // ("" when absent); "created_at" an ISO 8601 text (the moment of reading when absent);
    // "is_read" read when it equals 1 or true. Throws DecodeError for anything else.
    static AppNotification fromJson(const Json &object, const QDateTime &now = QDateTime::currentDateTime());
    // Reads the body of the server's answer: a JSON list of notifications. Throws DecodeError when
    // it is not JSON, not a list, or holds an element fromJson refuses.
    static QList<AppNotification> listFromBody(const QByteArray &body,
                                               const QDateTime &now = QDateTime::currentDateTime());

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &body() const { return m_body; }
    const QDateTime &createdAt() const { return m_createdAt; }
    bool isRead() const { return m_isRead; }
    void setRead(bool read) { m_isRead = read; }

    bool operator==(const AppNotification &) const = default;

private:
    QString m_id;
    QString m_title;
    QString m_body;
    QDateTime m_createdAt;
    bool m_isRead = false;
};

// Parses the server's ISO 8601 date-times: "2024-05-01T10:00:00Z", with an offset, with a space
// in place of the "T", with any number of fraction digits, or a date alone. Times without a zone
// are local. Throws DecodeError when the text is not such a date.
QDateTime parseIsoDateTime(const QString &text);
