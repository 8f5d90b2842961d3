/*
 * Puts a FirstFrameProbe on the root window with two callbacks: one gives the logo's current place
 * in the root's coordinates, the other the image expected there.
 */
#include "app/splash_frame_probe.h"

#include "app/first_frame_probe.h"
#include "core/routes/navigator.h"
#include "features/auth/widgets/app_logo.h"
#include "features/splash/pages/splash_screen.h"

#include <QPainter>
#include <QPointer>

void watchSplashFrames(QWidget *root) {
    const QPointer<SplashScreen> splash = qobject_cast<SplashScreen *>(Navigator::root()->top());
    new FirstFrameProbe(
        root,
        [splash, root]() -> std::optional<QRect> {
            // Null when the top page was not a SplashScreen or has been deleted since, so each
            // call checks again.
            if (!splash) return std::nullopt;
            const QRect logo = splash->logoRect();
            return QRect(splash->mapTo(root, logo.topLeft()), logo.size());
        },
        // The logo as the splash draws it at rest, on white.
        [](const QSize &size) {
            QImage onWhite(size, QImage::Format_RGB32);
            onWhite.fill(Qt::white);
            QPainter(&onWhite).drawPixmap(0, 0, AppLogo::circularPixmap(size.width(), 1.0));
            return onWhite;
        },
        QCoreApplication::instance());
}
