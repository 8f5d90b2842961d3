#include "features/home/repositories/home_repository.h"

#include "core/api/api_consumer.h"

namespace {
std::vector<Json> objectsOf(const Json &answer, const QString &path) {
    std::vector<Json> objects;
    if (!answer.is_array()) return objects;
    objects.reserve(answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (!answer[i].is_object())
            throw DecodeError(QStringLiteral("%1: element %2 is not an object").arg(path).arg(i));
        objects.push_back(answer[i]);
    }
    return objects;
}
} // namespace

HomeRepository::HomeRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

QCoro::Task<std::vector<Json>> HomeRepository::getUniversities() {
    const QString path = QStringLiteral("universities");
    co_return objectsOf(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<Json>> HomeRepository::getColleges(qint64 universityId) {
    const QString path = QStringLiteral("universities/%1/colleges").arg(universityId);
    co_return objectsOf(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<Json>> HomeRepository::getComments() {
    const QString path = QStringLiteral("comments");
    co_return objectsOf(co_await m_api->get(path), path);
}

QCoro::Task<> HomeRepository::submitComment(QString message, QString name) {
    Json body = Json::object();
    body["name"] = json::toStd(name);
    body["description"] = json::toStd(kCommentDescription);
    body["message"] = json::toStd(message);
    body["source"] = json::toStd(kCommentSource);
    co_await m_api->post(QStringLiteral("comments"), RequestBody(std::move(body)));
}
