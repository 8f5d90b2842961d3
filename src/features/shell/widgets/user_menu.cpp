/*
 * Fills a menu card for the current user and, separately, carries out the row that was chosen. The
 * constructor decides which rows exist; act() is static and works from the key alone, so it does
 * not need the menu to be alive. The keys given to addItem and those compared in act() must stay
 * the same.
 */
#include "features/shell/widgets/user_menu.h"

#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "features/shell/widgets/user_menu_heading.h"

#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

UserMenu::UserMenu(QWidget *parent)
    : MenuCard(260, parent) {
    setObjectName(QStringLiteral("HeaderUserMenu"));
    const ThemeColors &colors = AppTheme::instance()->colors();
    column()->addWidget(new UserMenuHeading(this));
    column()->addSpacing(6);
    addItem(QStringLiteral("profile"), QStringLiteral("الملف الشخصي"), QStringLiteral("person_outline"),
            colors.primary);
    // The role is read once, while the menu is built; a later change does not alter an open menu.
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
    QPushButton *logout = addItem(QStringLiteral("logout"), QStringLiteral("تسجيل الخروج"),
                                  QStringLiteral("logout"), colors.errorText, AppStyle::Tone::Error);
    // The arrow leaves through the line's end, which is on the left: the rows are right to left.
    const QImage arrow = AppIcon::pixmap(QStringLiteral("logout"), 22, colors.errorText).toImage();
    // Replaces the icon addItem set with one flipped left to right only, not top to bottom.
    logout->setIcon(QIcon(QPixmap::fromImage(arrow.mirrored(true, false))));
}

// The key is taken by value so the coroutine keeps its own copy while sign-out is awaited. A key
// that matches no branch, an empty one included, does nothing.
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
