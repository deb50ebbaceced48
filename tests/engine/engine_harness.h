/*
 * A test takes BaseSetup, adds its pipeline or fetchers, builds engine_ from it and starts a run
 * with the rows of AddRows and the path of ChosenBox. The engine's callbacks then write into the
 * shared Recorder under its mutex, where the test waits for them or reads them. The setup holds
 * pointers into the fixture, so the engine has to go before the fixture's other members.
 */
#pragma once
// A download engine wired to in-memory fakes: a job list, a recording log and front end,
// and a package folder in a temporary directory.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/live_options.h"
#include "collect/job_list.h"
#include "engine/download_engine.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::engine::testing {

inline std::string G(const std::string& utf8) { return text::Utf8ToGbk(utf8); }
inline std::string U(const std::string& gbk) { return text::GbkToUtf8(gbk); }

// A file that cannot be opened reads as an empty string, so an empty result does not prove that
// the file exists. Binary mode keeps line ends as written.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Whole-line match of `line` against `pattern`, where each "#" stands for a decimal number;
// the numbers found are appended to `numbers`.
inline bool MatchNumbers(const std::string& line, const std::string& pattern, std::vector<long>& numbers) {
  // Compares byte by byte, which also works for UTF-8 text. The pattern "job #/12" matches "job
  // 7/12" and appends 7; "job /12" fails because a number needs at least one digit.
  std::size_t at = 0;
  for (std::size_t p = 0; p < pattern.size(); ++p) {
    if (pattern[p] != '#') {
      if (at >= line.size() || line[at] != pattern[p]) return false;
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == start) return false;
    // Numbers appended before a later mismatch stay in the vector, so callers pass a fresh one for
    // each line.
    numbers.push_back(std::stol(line.substr(start, at - start)));
  }
  return at == line.size();
}

// Thread-safe recorder of log lines and front-end calls.
struct Recorder {
  // Guards the fields below, which the engine's callbacks fill from other threads. It is not
  // recursive: Lines, ReportCount and CountLinesContaining lock it themselves and must not be
  // called while it is held.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;  // UTF-8, without timestamp
  std::vector<RunReport> reports;
  std::vector<bool> generating;
  std::vector<std::string> captions;  // UTF-8
  int hintShown = 0;
  int pastedCleared = 0;

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }
  std::size_t ReportCount() {
    std::lock_guard<std::mutex> lock(mutex);
    return reports.size();
  }
  int CountLinesContaining(const std::string& utf8) {
    int count = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const std::string& line : Lines()) count += line.find(utf8) != std::string::npos;
    return count;
  }
  // Waits (bounded, so a broken engine fails instead of hanging) until `pred` holds.
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // pred runs with the mutex held, so it reads the fields directly; calling Lines() inside it
    // would deadlock.
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, pred);
  }
};

class EngineHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test processes running at the same time out of each other's
    // folders; a leftover of the same name is cleared first.
    root_ = std::filesystem::temp_directory_path() / ("pelgrane-engine-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Desktop");
    options_.SetMirrored(app::MirroredSettings{true, 3, 5});
    options_.Update([](app::LiveOptionValues& v) { v.linkHandling = app::LinkHandling::Leave; });
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(root_);
  }

  // Setup with everything but the pipeline and fetchers.
  EngineSetup BaseSetup() {
    EngineSetup setup;
    setup.jobList = &jobs_;
    setup.options = &options_;
    setup.endpoints.tmallDetailHost = "detail.test";
    setup.credentials = {{"k1", "s1"}, {"k2", "s2"}};
    setup.desktopFolder = [this] { return root_ / "Desktop"; };
    Recorder* r = &recorder_;
    setup.log = [r](const std::string& message) {
      std::lock_guard<std::mutex> lock(r->mutex);
      r->lines.push_back(U(message));
      r->changed.notify_all();
    };
    setup.frontEnd.setGenerating = [r](bool on) {
      std::lock_guard<std::mutex> lock(r->mutex);
      r->generating.push_back(on);
      r->changed.notify_all();
    };
    setup.frontEnd.openReport = [r](const RunReport& report) {
      std::lock_guard<std::mutex> lock(r->mutex);
      r->reports.push_back(report);
      r->changed.notify_all();
    };
    // This callback and the next two do not notify, so a WaitFor on their fields is checked again
    // at the next notifying callback or at the time limit.
    setup.frontEnd.showSavePathHint = [r] {
      std::lock_guard<std::mutex> lock(r->mutex);
      ++r->hintShown;
    };
    setup.frontEnd.clearPastedAddresses = [r] {
      std::lock_guard<std::mutex> lock(r->mutex);
      ++r->pastedCleared;
    };
    setup.frontEnd.setPauseCaption = [r](const std::string& caption) {
      std::lock_guard<std::mutex> lock(r->mutex);
      r->captions.push_back(U(caption));
    };
    return setup;
  }

  void AddRows(int count, int firstId = 1) {
    for (int i = 0; i < count; ++i) {
      const std::string id = std::to_string(firstId + i);
      jobs_.AppendRow({"item" + id, "1.00", "https://item.test/item.htm?id=" + id, id});
    }
  }

  SavePathBox ChosenBox() {
    // The trailing slash is needed because file and folder names are appended to this string
    // directly.
    const std::string folder = platform::Utf8FromPath(root_ / "out") + "/";
    std::filesystem::create_directories(folder);
    return SavePathBox{false, folder + "pkg.csv", folder, "pkg"};
  }

  std::filesystem::path root_;
  collect::JobList jobs_;
  app::LiveOptions options_;
  Recorder recorder_;
  // Declared last, so it is destroyed before the members above that its setup points to. Members
  // of a derived fixture go earlier still, which is why TearDown resets the engine explicitly.
  std::unique_ptr<DownloadEngine> engine_;
};

}  // namespace pelgrane::engine::testing
