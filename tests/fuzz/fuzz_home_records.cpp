// The home page's catalogue answers (universities, colleges, comments) through the repository and
// its record decoders. The repository is given the decoded answer at once, so each call finishes
// before it returns.
#include "core/api/api_consumer.h"
#include "features/home/models/category_model.h"
#include "features/home/models/comment_model.h"
#include "features/home/repositories/home_repository.h"
#include "fuzz_input.h"

namespace {

// Every call gets its own copy: QCoro moves from a non-const lvalue given to co_return, so
// `co_return answer;` would leave the member empty for the next call.
class FixedAnswer : public ApiConsumer {
public:
    Json answer;

    QCoro::Task<Json> get(QString, Json) override { co_return Json(answer); }
    QCoro::Task<Json> post(QString, RequestBody, bool) override { co_return Json(answer); }
    QCoro::Task<Json> patch(QString, Json) override { co_return Json(answer); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(answer); }
};

// A list read without an error holds one record per element of an array answer, none otherwise.
void checkCount(std::size_t records, const Json &answer) {
    if (records != (answer.is_array() ? answer.size() : 0)) fuzzFail();
}

QCoro::Task<> readCategories(QCoro::Task<std::vector<CategoryModel>> request, const Json &answer,
                             bool &finished) {
    try {
        const std::vector<CategoryModel> categories = co_await std::move(request);
        checkCount(categories.size(), answer);
        for (std::size_t i = 0; i < categories.size(); ++i)
            if (categories[i].id() != answer[i].at("id").get<qint64>()) fuzzFail();
    } catch (const DecodeError &) {
    }
    finished = true;
}

QCoro::Task<> readComments(QCoro::Task<std::vector<CommentModel>> request, const Json &answer,
                           bool &finished) {
    try {
        const std::vector<CommentModel> comments = co_await std::move(request);
        checkCount(comments.size(), answer);
        for (std::size_t i = 0; i < comments.size(); ++i)
            if (comments[i].message() != json::optString(answer[i], "message").value_or(QString()))
                fuzzFail();
    } catch (const DecodeError &) {
    }
    finished = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    auto answer = json::parse(fuzzBytes(data, size));
    if (!answer) return 0;
    auto api = std::make_shared<FixedAnswer>();
    api->answer = std::move(*answer);
    HomeRepository repository(api);

    bool universities = false, colleges = false, comments = false;
    readCategories(repository.getUniversities(), api->answer, universities);
    readCategories(repository.getColleges(7), api->answer, colleges);
    readComments(repository.getComments(), api->answer, comments);
    if (!universities || !colleges || !comments) fuzzFail();
    return 0;
}
