#pragma once

class RouteRegistry;

// The account pages: sign-in, registration, password recovery and the code check.
void registerAuthRoutes(RouteRegistry &registry);
