#include "features/shell/widgets/user_menu.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_theme.h"
#include "features/shell/widgets/user_menu_heading.h"

#include <QFrame>
#include <QVBoxLayout>

UserMenu::UserMenu(QWidget *parent)
    : MenuCard(260, parent) {
    setObjectName(QStringLiteral("HeaderUserMenu"));
    const ThemeColors &colors = AppTheme::instance()->colors();
    column()->addWidget(new UserMenuHeading(this));
    column()->addSpacing(6);
    addItem(QStringLiteral("profile"), QStringLiteral("الملف الشخصي"), QStringLiteral("person_outline"),
            colors.primary);
    if (!Roles::isInstructor(AuthHelper::roleNotifier()->value())) {
        addItem(QStringLiteral("myCourses"), QStringLiteral("دوراتي"), QStringLiteral("play_circle_outline"),
                colors.primary);
        addItem(QStringLiteral("purchaseRequests"), QStringLiteral("طلبات الشراء"),
                QStringLiteral("credit_card"), colors.primary);
    }
    auto *line = new QFrame(this);
    line->setFixedHeight(1);
    AppStyle::setVariant(line, "menuDivider");
    column()->addSpacing(4);
    column()->addWidget(line);
    column()->addSpacing(4);
    addItem(QStringLiteral("logout"), QStringLiteral("تسجيل الخروج"), QStringLiteral("logout"), colors.error,
            AppStyle::Tone::Error);
}

QCoro::Task<> UserMenu::act(QString choice) {
    if (choice == QLatin1String("profile")) {
        Navigator::pushOnRoot(Routes::profile);
    } else if (choice == QLatin1String("myCourses")) {
        Navigator::pushOnRoot(Routes::myCourses);
    } else if (choice == QLatin1String("purchaseRequests")) {
        Navigator::pushOnRoot(Routes::purchaseRequests);
    } else if (choice == QLatin1String("logout")) {
        co_await SignOut::toSignIn();
    }
}
