/*
 * Registers the factories for the network layer and the feature repositories in the shared
 * container, then installs the notification service. Dependencies are looked up inside the
 * factories, so requesting one object builds the chain below it: the first AuthRepository request
 * builds the HttpClient, then the DioConsumer, then the repository.
 */
#include "core/di/injection_container.h"

#include "core/api/api_consumer.h"
#include "core/api/dio_consumer.h"
#include "core/api/http_client.h"
#include "core/api/network_info.h"
#include "core/services/notification_service.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/home/repositories/home_repository.h"
#include "features/library/repositories/library_repository.h"

void initInjection() {
    ServiceLocator &container = sl();

    // The checker is registered after this, which works because the lambda looks it up only at the
    // first request for NetworkInfo.
    container.registerLazySingleton<NetworkInfo>([] {
        return std::make_shared<NetworkInfoImpl>(containerOwned(sl().get<InternetConnectionChecker>()));
    });
    container.registerLazySingleton<InternetConnectionChecker>(
        [] { return std::make_shared<InternetConnectionChecker>(); });
    container.registerLazySingleton<HttpClient>([] { return std::make_shared<HttpClient>(); });
    // The handle shares no ownership: dropping the consumer leaves the HttpClient alive in the
    // container.
    container.registerLazySingleton<ApiConsumer>(
        [] { return std::make_shared<DioConsumer>(containerOwned(sl().get<HttpClient>())); });

    // Feature repositories, each over the ApiConsumer, in this order:
    // AuthRepository, HomeRepository, LibraryRepository, CoursesRepository, CaptainRepository.
    container.registerLazySingleton<AuthRepository>(
        [] { return std::make_shared<AuthRepository>(containerOwned(sl().get<ApiConsumer>())); });
    container.registerLazySingleton<HomeRepository>(
        [] { return std::make_shared<HomeRepository>(containerOwned(sl().get<ApiConsumer>())); });
    container.registerLazySingleton<LibraryRepository>(
        [] { return std::make_shared<LibraryRepository>(containerOwned(sl().get<ApiConsumer>())); });

    NotificationService::install();
}
