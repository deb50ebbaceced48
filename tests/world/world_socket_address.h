#pragma once
// What both sides of the world's sockets (world_socket_posix.cpp, world_socket_windows.cpp) share
// of address handling; world_socket.cpp holds it.
#include "world/world_socket.h"

namespace pelgrane::world {

// 127.0.0.1:port as an IPv4 socket address.
sockaddr_in LoopbackAddress(int port);

}  // namespace pelgrane::world
