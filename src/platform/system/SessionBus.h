#pragma once

#include <QProcessEnvironment>

namespace kestrel {

// Where the environment names no session bus and the user has none in the runtime folder, D-Bus
// launches one for the first call that asks for it: it forks a launcher, and a child forked
// while other threads allocate can wait for ever on a lock one of them held. Called before any
// thread starts, this names an address where no bus can answer, so that nothing in this process
// (the door, Qt's menus and accessibility) launches one; the door then uses its local socket.
void preventSessionBusLaunch();

// The environment a program started from here runs in: the one this process was given, without
// the address named above.
QProcessEnvironment environmentForPrograms();

} // namespace kestrel
