/*
 * Posts a contact message as JSON and reduces whatever happens to one of the outcomes. The method
 * opens a network manager for this one request and awaits the transfer. A failure to send is
 * logged and reported through the result, so a caller needs no exception handling for it.
 */
#include "features/catalogue/repositories/contact_repository.h"

#include "core/api/http_transfer.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"
#include "core/errors/failure_text.h"
#include "core/json/json.h"

#include <QNetworkAccessManager>
#include <QtDebug>

QCoro::Task<ContactRepository::Outcome> ContactRepository::send(ContactMessage message) {
    Json body = Json::object();
    body["name"] = json::toStd(message.name);
    body["phone"] = json::toStd(message.phone);
    body["subject"] = json::toStd(message.subject);
    body["message"] = json::toStd(message.message);

    QNetworkRequest request =
        HttpTransfer::sameOriginRequest(QUrl(ServerConfig::originPath(QStringLiteral("/contact"))));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");

    auto *manager = new QNetworkAccessManager;
    // Starting from Failed lets both the unsuccessful answer and the exception path only log. A
    // 201 gives Created, a 200 or 204 gives Accepted.
    Outcome outcome = Outcome::Failed;
    try {
        const HttpResult result = co_await HttpTransfer::send(
            *manager, request, "POST", json::dump(body), nullptr, NetworkSettings::current().apiLimits());
        if (result.succeeded())
            outcome = result.status == 201 ? Outcome::Created : Outcome::Accepted;
        else
            qWarning().noquote() << "Contact message not sent:" << result.failure;
    } catch (...) {
        qWarning().noquote() << "Contact message not sent:" << failureText(std::current_exception());
    }
    // Reached on both paths, since the handler above catches everything.
    manager->deleteLater();
    co_return outcome;
}
