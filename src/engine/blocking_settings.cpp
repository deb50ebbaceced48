/*
 * Turns the text values of the deployment settings into typed block markers, retry waits and
 * pacing. A number that is missing, malformed or out of range falls back to the default member
 * value of its struct, without any report. The marker lists have no such fallback: an empty text
 * gives an empty list, which switches that check off.
 */
#include "engine/blocking_settings.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace pelgrane::engine {

namespace {

std::chrono::milliseconds Seconds(const std::string& text, std::chrono::milliseconds fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // Refuses text without a number, trailing characters, infinities, NaN and anything outside 0 to
  // 86400 seconds (one day). "0.05" passes and becomes 50 ms.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 86400.0) {
    return fallback;
  }
  return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000.0)));
}

int Count(const std::string& text, int fallback) {
  char* end = nullptr;
  // A number too large for long comes back as the largest long, which the upper limit then
  // refuses. Zero is accepted.
  const long count = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || count < 0 || count > 1000000) return fallback;
  return static_cast<int>(count);
}

}  // namespace

BlockingSettings BlockingSettingsFrom(const app::DeploymentSettings& deployment) {
  BlockingSettings settings;
  settings.markers.loginAddresses = SplitMarkerList(deployment.loginAddresses);
  settings.markers.pageMarkers = SplitMarkerList(deployment.verificationMarkers);
  settings.markers.statuses = SplitStatusList(deployment.blockingStatuses);

  const BlockRetry retry;
  settings.retry.firstWait = Seconds(deployment.retryWaitSeconds, retry.firstWait);
  // The longest wait never falls below the first: a first wait of 900 s with a maximum of 600 s
  // gives 900 s for both.
  settings.retry.longestWait =
      std::max(settings.retry.firstWait, Seconds(deployment.retryWaitMaxSeconds, retry.longestWait));
  settings.retry.tries = Count(deployment.retryTries, retry.tries);

  const PacingSettings pacing;
  settings.pacing.minimumInterval = Seconds(deployment.minimumIntervalSeconds, pacing.minimumInterval);
  settings.pacing.slowdownStart = Seconds(deployment.slowdownStartSeconds, pacing.slowdownStart);
  settings.pacing.cleanAnswersPerHalving = Count(deployment.cleanAnswersPerHalving, pacing.cleanAnswersPerHalving);
  return settings;
}

}  // namespace pelgrane::engine
