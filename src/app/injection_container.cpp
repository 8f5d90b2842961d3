/*
 * Fills the service container at start-up: the core services first, then a factory for each
 * feature repository, the sender behind LessonProgressQueue and the route table. The factories
 * look up their ApiConsumer in the container when they run, so registering a repository does not
 * build one.
 */
#include "app/injection_container.h"

#include "app/app_routes.h"
#include "core/api/api_consumer.h"
#include "core/di/core_services.h"
#include "core/services/lesson_progress_queue.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/home/repositories/home_repository.h"
#include "features/library/repositories/library_repository.h"
#include "features/profile/repositories/course_progress_reader.h"
#include "features/profile/repositories/profile_repository.h"

namespace {

template <typename Repository> void registerRepository() {
    sl().registerLazySingleton<Repository>(
        [] { return std::make_shared<Repository>(containerOwned(sl().get<ApiConsumer>())); });
}

} // namespace

void initInjection() {
    registerCoreServices();
    registerRepository<AuthRepository>();
    registerRepository<HomeRepository>();
    registerRepository<LibraryRepository>();
    registerRepository<CaptainRepository>();
    registerRepository<CoursesRepository>();
    registerRepository<ProfileRepository>();
    registerRepository<CourseProgressReader>();
    // The repository is looked up inside the callback, once per tick, so installing the queue does
    // not itself need a CoursesRepository.
    LessonProgressQueue::install(
        [](LessonTick tick) { return sl().get<CoursesRepository>().sendLessonProgress(tick); });
    registerAppRoutes();
}
