/*
 * Fills the shared container with factories for the network objects, then installs the
 * notification service. A factory asks the container for what it needs only when it runs, so
 * NetworkInfo can be registered before the checker it uses.
 */
#include "core/di/core_services.h"

#include "core/api/api_consumer.h"
#include "core/api/dio_consumer.h"
#include "core/api/http_client.h"
#include "core/api/network_info.h"
#include "core/services/notification_service.h"

void registerCoreServices() {
    ServiceLocator &container = sl();

    container.registerLazySingleton<NetworkInfo>([] {
        return std::make_shared<NetworkInfoImpl>(containerOwned(sl().get<InternetConnectionChecker>()));
    });
    container.registerLazySingleton<InternetConnectionChecker>(
        [] { return std::make_shared<InternetConnectionChecker>(); });
    container.registerLazySingleton<HttpClient>([] { return std::make_shared<HttpClient>(); });
    // The consumer gets a non-owning handle; the HttpClient stays the container's.
    container.registerLazySingleton<ApiConsumer>(
        [] { return std::make_shared<DioConsumer>(containerOwned(sl().get<HttpClient>())); });

    NotificationService::install();
}
