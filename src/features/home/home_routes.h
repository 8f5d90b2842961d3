#pragma once

class RouteRegistry;

// Registers the home page.
void registerHomeRoutes(RouteRegistry &registry);
