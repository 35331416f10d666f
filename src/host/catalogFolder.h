// The folder in which the entry object's creation looks for its catalogue: the current
// directory unless the host names another before that creation.
#pragma once

#include <string>

namespace hostkit {

// Keeps folder (null or empty: the current directory) for the entry object's creation
// and answers true; answers false and keeps nothing once that creation has taken the
// folder. Throws std::bad_alloc, keeping nothing new.
bool nameCatalogFolder(const char* folder);

// The argument of the entry object's selection: "en", behind the named folder and a
// separator where one was named. From this call on, nameCatalogFolder refuses.
std::string takeCatalogSelection();

}  // namespace hostkit
