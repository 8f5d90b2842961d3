#pragma once

class RouteRegistry;

// Registers the page shown for a route that has no page of its own.
void registerShellRoutes(RouteRegistry &registry);
