/*
 * Runs a browser login or a logout to its end, tells the outcome through WriteError and returns
 * the exit status. CliSession::Run calls one of the two as soon as it has the deployment settings.
 */
#include "cli/cli_login.h"

#include "cli/cli_run.h"
#include "login/browser_login.h"
#include "login/saved_login.h"
#include "platform/utf8_path.h"

namespace pelgrane::cli {

int RunLogin(const app::DeploymentSettings& deployment, ConsoleOutput& console) {
  login::BrowserLogin browserLogin(login::LoginRequestFor(deployment));
  console.WriteError("请在打开的浏览器中登录淘宝，登录成功后关闭浏览器即可");
  const login::LoginOutcome outcome = browserLogin.Run();
  console.WriteError(outcome.message);
  if (outcome.end != login::LoginEnd::LoggedIn) return kExitNothingWritten;
  // A login that cannot be saved counts as a failure, because later runs load it from the saved
  // state.
  if (const std::string problem = login::SaveLogin(deployment.programFolder); !problem.empty()) {
    console.WriteError(problem);
    return kExitNothingWritten;
  }
  console.WriteError("登录已保存到 " + platform::Utf8FromPath(login::CookieFilePath(deployment.programFolder)));
  return kExitDone;
}

int RunLogout(const app::DeploymentSettings& deployment, ConsoleOutput& console) {
  const std::vector<std::string> problems = login::Logout(deployment.programFolder);
  // Several things can go wrong in one logout: each is told, and one is enough for the failing
  // status.
  for (const std::string& problem : problems) console.WriteError(problem);
  if (!problems.empty()) return kExitNothingWritten;
  console.WriteError("已退出登录：保存的登录和浏览器资料已删除。");
  return kExitDone;
}

}  // namespace pelgrane::cli
