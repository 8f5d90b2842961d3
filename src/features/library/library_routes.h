#pragma once

class RouteRegistry;

// Registers the document library.
void registerLibraryRoutes(RouteRegistry &registry);
