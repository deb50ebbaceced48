#pragma once
// --login and --logout: the browser login of the window without a window. --login opens the
// user's browser on the login page, waits for the login or the browser's close, saves the
// login and says how many cookies of which sites it took; --logout forgets it.
#include "app/deployment_settings.h"
#include "cli/console_output.h"

namespace pelgrane::cli {

// Exit status: 0 logged in (or logged out), 1 no browser, the browser closed without a login,
// or the login could not be saved.
int RunLogin(const app::DeploymentSettings& deployment, ConsoleOutput& console);
int RunLogout(const app::DeploymentSettings& deployment, ConsoleOutput& console);

}  // namespace pelgrane::cli
