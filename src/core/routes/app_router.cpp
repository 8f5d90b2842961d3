#include "core/routes/app_router.h"

#include "core/routes/fallback_page.h"
#include "core/routes/route_arguments.h"
#include "core/widgets/success_screen.h"
#include "features/splash/pages/splash_screen.h"

#include <QHash>

#include <functional>

namespace {

using Builder = std::function<Page *(const QVariantMap &)>;

// One row per route name. Rows read the arguments the table itself reads and pass the rest on.
const QHash<QString, Builder> &table()
{
    static const QHash<QString, Builder> rows = {
        {Routes::splash, [](const QVariantMap &) -> Page * { return new SplashScreen; }},
        {Routes::success, [](const QVariantMap &args) -> Page * { return SuccessScreen::fromArguments(args); }},
    };
    return rows;
}

} // namespace

Page *AppRouter::generateRoute(const QString &name, const QVariantMap &arguments)
{
    const auto &rows = table();
    const auto it = rows.constFind(name);
    if (it == rows.constEnd())
        return new FallbackPage(name);
    return (*it)(arguments);
}
