#pragma once

class QWidget;
class Navigator;
class RouteRegistry;

#include <QVariantMap>

class Page;

// Registers the instructor pages: "/captain-dashboard", "/captain-courses", "/captain-announcements"
// and "/captain-withdraw" (none takes arguments).
void registerCaptainRoutes(RouteRegistry &registry);

// The instructor's own profile, which "/profile" shows to instructors (the profile feature decides).
Page *makeCaptainProfile(const QVariantMap &arguments);

// The frame the root window puts around its page stack for instructors.
QWidget *makeCaptainFrame(Navigator *navigator);
