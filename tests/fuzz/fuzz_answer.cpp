// Any answer of the backend client: the body of a 2xx answer as the repositories receive it, and
// the error body of a refused request (the error record). The first byte picks the status and
// whether the answer says it is JSON; the rest is the body.
#include "core/api/dio_consumer.h"
#include "core/errors/transfer_error.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t selector = data[0];
    HttpResult result;
    result.hasResponse = true;
    result.contentType =
        (selector & 1) ? QByteArray("application/json; charset=utf-8") : QByteArray("text/html");
    result.body = fuzzBytes(data + 1, size - 1);

    result.status = 200 + (selector >> 1) % 7;
    try {
        DioConsumer::decodeBody(result);
    } catch (const ServerException &) {
    }

    result.status = 400 + (selector >> 1) % 100;
    result.failure = QStringLiteral("Bad response");
    try {
        const ServerException failure = DioConsumer::toServerException(result);
        // A body that is not an error object gives the user the client's own sentence for the
        // failure, never an empty message.
        const auto body = json::parse(result.body);
        if (!(body && body->is_object()) &&
            (failure.message().isEmpty() ||
             failure.message() != TransferMessages::forUser(result.error, result.status)))
            fuzzFail();
    } catch (const DecodeError &) {
    }
    return 0;
}
