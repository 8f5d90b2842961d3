#pragma once

class RouteRegistry;

// Registers the launch page.
void registerSplashRoutes(RouteRegistry &registry);
