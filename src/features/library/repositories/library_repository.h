#pragma once

#include "core/json/json.h"

#include <QCoroTask>

#include <memory>

class ApiConsumer;

// The library's one endpoint. The answer is handed back as it came; the library page decides
// what to make of it. Failures reach the caller unchanged.
class LibraryRepository {
public:
    explicit LibraryRepository(std::shared_ptr<ApiConsumer> api);

    // GET "library": an array of top-level node objects, normally.
    QCoro::Task<Json> getLibraryNodes();

private:
    std::shared_ptr<ApiConsumer> m_api;
};
