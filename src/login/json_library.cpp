// Boost.JSON compiled into this library once, so that no build needs its separate library
// (the Windows build has Boost's headers only).
#include <boost/json/src.hpp>
