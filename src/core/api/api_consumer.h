#pragma once

#include "core/api/form_data.h"
#include "core/json/json.h"

#include <QString>

#include <QCoroTask>

#include <variant>

// What `post` sends: nothing, a JSON value, or a ready multipart form.
class RequestBody {
public:
    RequestBody() = default;
    RequestBody(Json json)
        : m_value(std::move(json)) {}
    RequestBody(FormData form)
        : m_value(std::move(form)) {}

    bool isEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    const Json *json() const { return std::get_if<Json>(&m_value); }
    const FormData *form() const { return std::get_if<FormData>(&m_value); }

private:
    std::variant<std::monostate, Json, FormData> m_value;
};

// The backend client every repository uses. Paths are relative to the server base URL (a path
// that starts with "http:" or "https:" is a complete address). Each operation returns the decoded
// answer body as it came; every failure of the exchange is thrown as ServerException. Failures
// that do not come from the exchange (an unreadable file for a form, for example) pass through.
class ApiConsumer {
public:
    virtual ~ApiConsumer() = default;

    // queryParameters: a JSON object; each value is sent in its text form (an array repeats the key).
    virtual QCoro::Task<Json> get(QString path, Json queryParameters = Json::object()) = 0;

    // A JSON body, or multipart form data. With isFromData a JSON object is sent as a form whose
    // fields are its entries; a FormData body is always sent as a form.
    virtual QCoro::Task<Json> post(QString path, RequestBody body = {}, bool isFromData = false) = 0;

    virtual QCoro::Task<Json> patch(QString path, Json body = Json::object()) = 0;

    // DELETE (a keyword in C++, hence the underscore).
    virtual QCoro::Task<Json> delete_(QString path) = 0;
};
