/*
 * Turns each catalogue request into one call on the shared API client. The three readers await a
 * GET and hand the answer, with its path, to recordsFrom(), which makes the models;
 * submitComment() posts a JSON body instead.
 */
#include "features/home/repositories/home_repository.h"

#include "core/api/api_consumer.h"
#include "core/json/record_list.h"

HomeRepository::HomeRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<std::vector<CategoryModel>> HomeRepository::getUniversities() {
    const QString path = QStringLiteral("universities");
    co_return recordsFrom<CategoryModel>(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<CategoryModel>> HomeRepository::getColleges(qint64 universityId) {
    // Id 7 asks for "universities/7/colleges".
    const QString path = QStringLiteral("universities/%1/colleges").arg(universityId);
    co_return recordsFrom<CategoryModel>(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<CommentModel>> HomeRepository::getComments() {
    const QString path = QStringLiteral("comments");
    co_return recordsFrom<CommentModel>(co_await m_api->get(path), path);
}

// The strings are taken by value, so the coroutine's frame holds them however long the caller's
// own live. Description and source are the same for each comment.
QCoro::Task<> HomeRepository::submitComment(QString message, QString name) {
    Json body = Json::object();
    body["name"] = json::toStd(name);
    body["description"] = json::toStd(kCommentDescription);
    body["message"] = json::toStd(message);
    body["source"] = json::toStd(kCommentSource);
    co_await m_api->post(QStringLiteral("comments"), RequestBody(std::move(body)));
}
