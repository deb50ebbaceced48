#pragma once
// Binds the whole process to one processor, as the desktop window does once it is shown, so
// that every thread (the five workers included) shares it. Linux sets affinity per thread, so
// every thread that exists is bound (threads started later inherit the binding); Windows sets
// it for the process.
#include <optional>

namespace pelgrane::platform {

// The lowest-numbered processor the process may run on; nothing when it cannot be read.
std::optional<int> FirstAllowedProcessor();

// Binds every thread of the process to FirstAllowedProcessor(). Returns the processor, or
// nothing when the binding could not be made (the program then runs unbound).
std::optional<int> BindProcessToFirstProcessor();

}  // namespace pelgrane::platform
