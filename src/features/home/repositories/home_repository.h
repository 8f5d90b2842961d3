#pragma once

#include "features/home/models/category_model.h"
#include "features/home/models/comment_model.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

class ApiConsumer;

// The catalogue endpoints of the home, universities and departments pages. Holds no state and
// catches nothing: failures reach the caller as the backend client throws them.
class HomeRepository {
public:
    static inline const QString kCommentDescription = QStringLiteral("زائر / طالب");
    static inline const QString kCommentSource = QStringLiteral("website");

    explicit HomeRepository(std::shared_ptr<ApiConsumer> api);

    // Each list is the answer's records in server order; an answer that is not an array gives an
    // empty list. An element that cannot be read makes the whole answer a DecodeError.
    QCoro::Task<std::vector<CategoryModel>> getUniversities();
    QCoro::Task<std::vector<CategoryModel>> getColleges(qint64 universityId);
    QCoro::Task<std::vector<CommentModel>> getComments();

    QCoro::Task<> submitComment(QString message, QString name);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
