#include "features/library/repositories/library_repository.h"

#include "core/api/api_consumer.h"

LibraryRepository::LibraryRepository(std::shared_ptr<ApiConsumer> api) : m_api(std::move(api)) {}

QCoro::Task<Json> LibraryRepository::getLibraryNodes()
{
    co_return co_await m_api->get(QStringLiteral("library"));
}
