/*
 * Points HOME at the test's folder and puts both saved variables back on the first Restore.
 */
#include "support/scoped_desktop.h"

#include <cstdlib>

namespace pelgrane::testing {

ScopedDesktop::ScopedDesktop(const std::filesystem::path& home) : desktop_(home / "Desktop") {
  // Copied before setenv, which may invalidate getenv's pointer; an unset variable stays nullopt.
  if (const char* value = std::getenv("HOME")) earlierHome_ = value;
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) earlierConfig_ = value;
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  active_ = true;
}

void ScopedDesktop::Restore() {
  if (!active_) return;
  active_ = false;
  if (earlierHome_)
    ::setenv("HOME", earlierHome_->c_str(), 1);
  else
    ::unsetenv("HOME");
  // Needs no else: the constructor already unset it.
  if (earlierConfig_) ::setenv("XDG_CONFIG_HOME", earlierConfig_->c_str(), 1);
}

}  // namespace pelgrane::testing
