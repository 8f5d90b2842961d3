#pragma once

#include "core/routes/route_registry.h"

// Registers the student's profile ("/profile") and the account's devices ("/my-devices"). Neither
// takes arguments.
//
// "/profile" chooses its page when it is requested: an instructor (role "كابتن" or "معلم") gets
// `instructorProfile`, everyone else, signed out included, the student profile. Until the
// composition root has an instructor profile to give, everyone gets the student profile.
void registerProfileRoutes(RouteRegistry &registry, RouteRegistry::Builder instructorProfile = {});
