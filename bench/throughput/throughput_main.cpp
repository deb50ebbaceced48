// throughput: one whole `pelgrane-cli` run of N basic items against the loopback world with a
// fixed latency per answer, then the same exchanges replayed by `curl --parallel --parallel-max 5`.
//   throughput [--items N] [--latency MS] [--runs K] [--cli PATH] [--curl PATH] [--keep DIR]
// Prints per run: items per second, requests, the latency bound (requests x latency / 5 workers)
// and bound / ours, ours / curl, CPU time per item and peak resident memory of pelgrane-cli,
// connections opened (the world's accept count) for both. See bench/README.md.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_world.h"
#include "child_process.h"

namespace fs = std::filesystem;
using pelgrane::bench::BenchWorld;
using pelgrane::bench::ChildCost;
using pelgrane::bench::RunChild;

namespace {

constexpr int kWorkers = 5;

struct Options {
  int items = 100;
  int latencyMs = 20;
  int runs = 1;
  std::string cli = PELGRANE_CLI_EXE;
  std::string curl = "curl";
  std::string keep;  // when set, the run folder is kept there
};

int Usage(const char* message) {
  std::fprintf(stderr,
               "throughput: %s\nusage: throughput [--items N] [--latency MS] [--runs K] [--cli PATH] [--curl PATH] "
               "[--keep DIR]\n",
               message);
  return 2;
}

void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A curl config with one operation per recorded request, each with its own options (`next`).
std::string CurlConfig(const std::vector<pelgrane::world::RecordedRequest>& requests,
                       const pelgrane::world::TestWorld& world, int& posts) {
  std::string config;
  posts = 0;
  for (const auto& r : requests) {
    if (!config.empty()) config += "next\n";
    const std::string host = r.tls ? world.HttpsHost() : world.HttpHost();
    config += "url = \"" + std::string(r.tls ? "https://" : "http://") + host + r.target + "\"\n";
    config += "output = \"/dev/null\"\ncacert = \"" + world.CaFile() + "\"\nsilent\n";
    if (r.method == "POST") {
      ++posts;
      config += "data-binary = \"" + r.body + "\"\n";
    }
  }
  return config;
}

struct RunFigures {
  double ours = 0, curl = 0, bound = 0, cpuPerItemMs = 0;
  long peakRssKb = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--items") options.items = std::atoi(value.c_str());
    else if (arg == "--latency") options.latencyMs = std::atoi(value.c_str());
    else if (arg == "--runs") options.runs = std::atoi(value.c_str());
    else if (arg == "--cli") options.cli = value;
    else if (arg == "--curl") options.curl = value;
    else if (arg == "--keep") options.keep = value;
    else return Usage(("unknown option " + arg).c_str());
  }
  if (options.items < 1 || options.items > 1000) return Usage("--items takes 1 to 1000");
  if (options.latencyMs < 0 || options.runs < 1) return Usage("--latency and --runs take positive numbers");

  fs::path folder;
  if (options.keep.empty()) {
    std::string pattern = (fs::temp_directory_path() / "pelgrane-throughput-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return Usage("cannot make a temporary folder");
    folder = pattern;
  } else {
    folder = options.keep;
    fs::create_directories(folder);
  }
  const fs::path home = folder / "home";
  fs::create_directories(home);

  BenchWorld bench;
  pelgrane::world::TestWorld& world = bench.world();
  WriteFile(home / "deployment.ini", bench.DeploymentText());
  WriteFile(home / "credentials", "bench0199 bench-secret-a\nbench0299 bench-secret-b\n");
  ::chmod((home / "credentials").c_str(), 0600);
  WriteFile(folder / "items.txt", bench.ListText(options.items));

  std::printf("throughput: %d items, latency %d ms, %d workers, %d run(s); pelgrane-cli %s\n", options.items,
              options.latencyMs, kWorkers, options.runs, options.cli.c_str());
  std::vector<RunFigures> figures;
  for (int run = 1; run <= options.runs; ++run) {
    world.SetLatency(std::chrono::milliseconds(0));
    world.ClearRequests();
    const fs::path out = folder / ("package" + std::to_string(run) + ".csv");
    std::error_code ignored;
    fs::remove(out, ignored);
    world.SetLatency(std::chrono::milliseconds(options.latencyMs));

    const int acceptedBefore = world.ConnectionsAccepted();
    const ChildCost ours = RunChild({options.cli, "--home", home.string(), "--list", (folder / "items.txt").string(),
                                     "--out", out.string()},
                                    (folder / "cli-output.txt").string());
    const int oursConnections = world.ConnectionsAccepted() - acceptedBefore;
    const std::vector<pelgrane::world::RecordedRequest> requests = world.Requests();
    if (ours.exitStatus != 0) {
      std::fprintf(stderr, "throughput: pelgrane-cli ended with status %d (see %s)\n", ours.exitStatus,
                   (folder / "cli-output.txt").c_str());
      return 1;
    }

    int posts = 0;
    WriteFile(folder / "replay.curlrc", CurlConfig(requests, world, posts));
    const int curlAcceptedBefore = world.ConnectionsAccepted();
    const ChildCost curl = RunChild({options.curl, "--silent", "--parallel", "--parallel-max", std::to_string(kWorkers), "-K",
                                     (folder / "replay.curlrc").string()},
                                    (folder / "curl-output.txt").string());
    const int curlConnections = world.ConnectionsAccepted() - curlAcceptedBefore;
    if (curl.exitStatus != 0) {
      std::fprintf(stderr, "throughput: curl ended with status %d (see %s)\n", curl.exitStatus,
                   (folder / "curl-output.txt").c_str());
    }

    RunFigures f;
    const int count = static_cast<int>(requests.size());
    f.ours = ours.wallSeconds;
    f.curl = curl.wallSeconds;
    f.bound = count * (options.latencyMs / 1000.0) / kWorkers;
    f.cpuPerItemMs = ours.cpuSeconds * 1000.0 / options.items;
    f.peakRssKb = ours.peakRssKb;
    figures.push_back(f);
    const auto packageSize = fs::exists(out) ? fs::file_size(out) : 0;
    std::printf("run %d\n", run);
    std::printf("  requests      %d (%d GET, %d POST)\n", count, count - posts, posts);
    std::printf("  ours          %.3f s   %.1f items/s   connections opened %d\n", f.ours, options.items / f.ours,
                oursConnections);
    std::printf("  latency bound %.3f s   bound/ours %.2f\n", f.bound, f.ours > 0 ? f.bound / f.ours : 0);
    std::printf("  curl          %.3f s   connections opened %d   ours/curl %.2f\n", f.curl, curlConnections,
                f.curl > 0 ? f.ours / f.curl : 0);
    std::printf("  cpu           %.2f ms per item (pelgrane-cli user+sys %.3f s; curl %.3f s)\n", f.cpuPerItemMs,
                ours.cpuSeconds, curl.cpuSeconds);
    std::printf("  peak rss      %.1f MB   package %.1f KB\n", f.peakRssKb / 1024.0, packageSize / 1024.0);
    std::fflush(stdout);
  }
  if (options.runs > 1) {
    std::vector<double> ours, curl, bound, ratio;
    for (const RunFigures& f : figures) {
      ours.push_back(f.ours);
      curl.push_back(f.curl);
      bound.push_back(f.ours > 0 ? f.bound / f.ours : 0);
      ratio.push_back(f.curl > 0 ? f.ours / f.curl : 0);
    }
    auto span = [](const std::vector<double>& v) {
      return std::make_pair(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
    };
    std::printf("summary over %d runs (median, min-max)\n", options.runs);
    std::printf("  ours       %.3f s  (%.3f-%.3f)\n", Median(ours), span(ours).first, span(ours).second);
    std::printf("  curl       %.3f s  (%.3f-%.3f)\n", Median(curl), span(curl).first, span(curl).second);
    std::printf("  bound/ours %.2f  (%.2f-%.2f)\n", Median(bound), span(bound).first, span(bound).second);
    std::printf("  ours/curl  %.2f  (%.2f-%.2f)\n", Median(ratio), span(ratio).first, span(ratio).second);
  }
  if (options.keep.empty()) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return 0;
}
