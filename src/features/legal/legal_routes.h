#pragma once

class RouteRegistry;

// Registers the terms and privacy page ("/terms-and-conditions"; no arguments).
void registerLegalRoutes(RouteRegistry &registry);
