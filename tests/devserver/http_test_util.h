/*
 * Builds request bodies, sends raw HTTP requests and flattens the answers for tests. postForm and
 * getRaw each prepare a request and pass it to sendAndWait, which blocks in a local event loop and
 * copies status, error, body and headers into a RawReply that outlives the network reply.
 * loginBody and errorCodeOf work on Json and suit calls made through TestServer.
 */
#pragma once

// Small helpers shared by the stand-in server's tests.

#include "core/test_control.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <utility>
#include <vector>

using Json = TestServer::Json;

// Compares JSON values (and anything that converts to one) by their text, which QtTest can print.
#define JCOMPARE(actual, expected)                                                                           \
    QCOMPARE(QString::fromStdString(Json(actual).dump()), QString::fromStdString(Json(expected).dump()))

// The defaults describe one desktop computer, so calls that leave them out sign in from the same
// device, pc-1; pass another id or type to play a second device.
inline Json loginBody(const QString &phone, const QString &password,
                      const QString &deviceId = QStringLiteral("pc-1"),
                      const QString &deviceType = QStringLiteral("desktop")) {
    return Json{{"identity", phone.toStdString()},
                {"password", password.toStdString()},
                {"deviceId", deviceId.toStdString()},
                {"deviceType", deviceType.toStdString()},
                {"deviceName", "Test PC"}};
}

// A body that is not an object, such as an array, gives an empty string, since value() would throw
// on it.
inline std::string errorCodeOf(const TestServer::Reply &reply) {
    return reply.body.is_object() ? reply.body.value("errorCode", std::string()) : std::string();
}

struct FormField {
    QString name;
    QByteArray value;
    QString fileName; // empty: a plain field
    QByteArray contentType;
};

struct RawReply {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    Json json() const {
        // With exceptions off, a body that is not JSON parses to a discarded value, which is
        // turned into null for the caller.
        Json value = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
        return value.is_discarded() ? Json() : value;
    }
    // Names are matched without regard to case and the first match wins; a missing header gives
    // the same empty array as an empty one.
    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.toLower() == name.toLower()) return value;
        return {};
    }
};

// Sends one request with QNetworkAccessManager and waits for it (tests only).
inline RawReply sendAndWait(QNetworkAccessManager &network, QNetworkReply *reply, int timeoutMs = 15000) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, so entering the loop would
    // wait for the whole timeout.
    if (!reply->isFinished()) loop.exec();
    (void)network;
    RawReply result;
    if (!reply->isFinished()) {
        reply->abort();
        // Set by hand, because abort() would report a cancelled operation instead of a timeout.
        result.error = QNetworkReply::TimeoutError;
    } else {
        result.error = reply->error();
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    return result;
}

inline RawReply postForm(QNetworkAccessManager &network, const QUrl &url,
                         const std::vector<FormField> &fields, const QByteArray &token = {}) {
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const FormField &field : fields) {
        QHttpPart part;
        QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(field.name);
        if (!field.fileName.isEmpty()) disposition += QStringLiteral("; filename=\"%1\"").arg(field.fileName);
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        if (!field.contentType.isEmpty())
            part.setHeader(QNetworkRequest::ContentTypeHeader, field.contentType);
        part.setBody(field.value);
        multi->append(part);
    }
    QNetworkRequest request(url);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token);
    QNetworkReply *reply = network.post(request, multi);
    // The multipart must live until the upload ends; as the reply's child it is freed with it
    // after deleteLater in sendAndWait.
    multi->setParent(reply);
    return sendAndWait(network, reply);
}

inline RawReply getRaw(QNetworkAccessManager &network, const QUrl &url,
                       const QList<QPair<QByteArray, QByteArray>> &headers = {}) {
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return sendAndWait(network, network.get(request));
}

// The smallest valid PNG (1x1 pixel).
inline QByteArray tinyPng() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}
