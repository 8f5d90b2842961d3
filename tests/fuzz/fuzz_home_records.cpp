// The home page's catalogue answers (universities, colleges, comments) through the repository, and
// the category records read from them. The repository is given the decoded answer at once, so each
// call finishes before it returns.
#include "core/api/api_consumer.h"
#include "features/home/models/category_model.h"
#include "features/home/repositories/home_repository.h"
#include "fuzz_input.h"

namespace {

class FixedAnswer : public ApiConsumer {
public:
    Json answer;

    QCoro::Task<Json> get(QString, Json) override { co_return answer; }
    QCoro::Task<Json> post(QString, RequestBody, bool) override { co_return answer; }
    QCoro::Task<Json> patch(QString, Json) override { co_return answer; }
    QCoro::Task<Json> delete_(QString) override { co_return answer; }
};

// Reads every record of one list; `finished` proves the call did not stay suspended.
QCoro::Task<> readList(QCoro::Task<std::vector<Json>> request, bool categories, bool &finished) {
    try {
        for (const Json &object : co_await std::move(request)) {
            if (!object.is_object()) fuzzFail();
            if (categories) {
                try {
                    const CategoryModel category = CategoryModel::fromJson(object);
                    if (category.id() != object.at("id").get<qint64>()) fuzzFail();
                } catch (const DecodeError &) {
                }
            } else {
                // The comment card's texts.
                json::optString(object, "name");
                json::optString(object, "member_username");
                json::optString(object, "description");
                json::optString(object, "message");
            }
        }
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
    readList(repository.getUniversities(), true, universities);
    readList(repository.getColleges(7), true, colleges);
    readList(repository.getComments(), false, comments);
    if (!universities || !colleges || !comments) fuzzFail();
    return 0;
}
