#pragma once

// Registers the program's services: the core ones, then the feature repositories in this order:
// AuthRepository, HomeRepository, LibraryRepository. Also fills the route table. Call once at
// start-up, before AuthHelper::init().
void initInjection();
