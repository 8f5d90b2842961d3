#pragma once

class QWidget;
class Navigator;
class RouteRegistry;

// Registers the instructor pages that are built ("/captain-dashboard"); the other instructor routes
// show the fallback page inside the frame until they are.
void registerCaptainRoutes(RouteRegistry &registry);

// The frame the root window puts around its page stack for instructors.
QWidget *makeCaptainFrame(Navigator *navigator);
