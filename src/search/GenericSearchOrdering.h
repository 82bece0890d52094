// The simple-current ordering a model database was written with. The labels of its records name
// boundaries only under that ordering, so a browse must build the theory with it. This program
// writes the marker "Models.ordering" beside "Models.list" when it starts a database: one line
// naming the ordering of the theory whose models it numbers. A database without the marker is
// older than it and keeps the older ordering.
#pragma once

#include <string>

// Writes the marker beside the list file listPath, naming the ordering of the theory in force,
// unless a marker is there already; an empty one, which names nothing, is written anew. The
// marker's name goes to marker; 0, or the error number when it could not be written (it is then
// as before).
int markModelOrdering(const std::string& listPath, std::string* marker);
// The ordering of the theory in force, as it was built: 1 the older ordering ("ZNX_VERSION" on
// at the build), 0 the present one; the parameter set after the build leaves it.
int orderingInForce();
// The "ZNX_VERSION" value the database in directory was written with: 0 the present ordering, 1
// the older one (also without a marker, or with an empty one); -1 after the alert when its
// marker names no ordering.
int readModelOrdering(const std::string& directory);
// True when models numbered now into the database of the list file listPath keep the ordering it
// was written with: a new or empty database, or one whose ordering is the theory's in force.
// Otherwise false after a message for routine naming the folder, the database's ordering and the
// setting under which a theory built matches it.
bool modelOrderingMatches(const char* routine, const std::string& listPath);
