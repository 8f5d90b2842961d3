#pragma once

// Fills the route table: one registration per feature. Idempotent.
void registerAppRoutes();
