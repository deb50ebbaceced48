// throughput: one whole `pelgrane-cli` run of N items (basic Taobao items, or the mixed set of
// Tmall and Taobao items with SKUs, descriptions and pictures) against the loopback world with a
// fixed latency per answer, then the same exchanges replayed by `curl --parallel --parallel-max 5`.
//   throughput [--set basic|mixed] [--items N] [--latency MS] [--runs K] [--cli PATH] [--curl PATH]
//              [--fixtures DIR] [--keep DIR]
// Prints per run: items per second, requests, the latency bound (requests x latency / 5 workers)
// and bound / ours, ours / curl, CPU time per item and peak resident memory of pelgrane-cli,
// connections opened (the world's accept count) for both, and whether curl's exchanges were
// the same as ours. See bench/README.md.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench_world.h"
#include "child_process.h"

namespace fs = std::filesystem;
using pelgrane::bench::BenchWorld;
using pelgrane::bench::ChildCost;
using pelgrane::bench::ItemSet;
using pelgrane::bench::RunChild;

namespace {

// Sets curl's parallel limit and divides the latency bound. It is not passed to pelgrane-cli, so
// it has to match the number of workers that program uses by itself.
constexpr int kWorkers = 5;

struct Options : pelgrane::bench::RunOptions {
  // The values follow the member order of RunOptions: set, items, latency in ms, fixtures folder.
  Options() : RunOptions{ItemSet::Basic, 100, 20, PELGRANE_FIXTURES} {}
  int runs = 1;
  std::string cli = PELGRANE_CLI_EXE;
  std::string curl = "curl";
  std::string keep;  // when set, the run folder is kept there
};

int Usage(const char* message) {
  std::fprintf(stderr,
               "throughput: %s\nusage: throughput [--set basic|mixed] [--items N] [--latency MS] [--runs K] "
               "[--cli PATH] [--curl PATH] [--fixtures DIR] [--keep DIR]\n",
               message);
  return 2;
}

// The temporary stream closes at the end of the statement, so the file is complete before a child
// process opens it.
void WriteFile(const fs::path& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// A quoted string in a curl config file (backslash and double quote escaped).
std::string ConfigQuoted(const std::string& value) {
  std::string quoted = "\"";
  // For example, a"b\c becomes "a\"b\\c" with its outer quotes.
  for (const char c : value) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// A curl config with one operation per recorded request, each with its own options (`next`).
// URLs are taken as they stand (no globbing); request bodies go to files beside the config and
// are sent from there byte for byte.
std::string CurlConfig(const std::vector<pelgrane::world::RecordedRequest>& requests,
                       const pelgrane::world::TestWorld& world, const fs::path& bodyFolder, int& posts) {
  std::string config;
  posts = 0;
  // Body files are named after the request's index, not the POST count: a GET followed by a POST
  // writes only body1.
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto& r = requests[i];
    // `next` separates operations, so the first one goes without it.
    if (!config.empty()) config += "next\n";
    const std::string host = r.tls ? world.HttpsHost() : world.HttpHost();
    config += "url = " + ConfigQuoted(std::string(r.tls ? "https://" : "http://") + host + r.target) + "\n";
    config += "globoff\noutput = \"/dev/null\"\ncacert = " + ConfigQuoted(world.CaFile()) + "\nsilent\n";
    // `data-binary` already makes curl send a POST and GET is its default, so only other methods
    // need a `request` line. The "@" makes curl read the body from the named file.
    if (r.method == "POST") {
      ++posts;
      const fs::path body = bodyFolder / ("body" + std::to_string(i));
      WriteFile(body, r.body);
      config += "data-binary = " + ConfigQuoted("@" + body.string()) + "\n";
    } else if (r.method != "GET") {
      config += "request = " + ConfigQuoted(r.method) + "\n";
    }
  }
  return config;
}

using Exchange = std::tuple<std::string, bool, std::string, std::string>;  // method, TLS, target, body

// Counts equal exchanges without regard to order, since parallel requests can arrive in any order.
// Repeats still matter: a GET made twice by one side and once by the other gives 2 against 1, and
// the maps differ.
std::map<Exchange, int> Exchanges(const std::vector<pelgrane::world::RecordedRequest>& requests) {
  std::map<Exchange, int> exchanges;
  for (const auto& r : requests) ++exchanges[{r.method, r.tls, r.target, r.body}];
  return exchanges;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test.
bool IsPicture(const pelgrane::world::RecordedRequest& r) { return r.target.rfind("/media/pic/", 0) == 0; }

// Times are in seconds except `cpuPerItemMs`.
struct RunFigures {
  double ours = 0, curl = 0, bound = 0, cpuPerItemMs = 0;
  long peakRssKb = 0;
};

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 1, 2, 3, 4 gives index 2, so 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

// Sets up one world and one folder for all runs. Each run measures pelgrane-cli, turns the
// requests the world recorded into a curl config, measures curl on that and compares both sets of
// exchanges. Returns 2 for bad options or no temporary folder, 1 when pelgrane-cli fails or a
// replay differs, and 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  // The callback returns false for a name it does not know, which ReadRunOptions reports as an
  // unknown option.
  const std::string problem = pelgrane::bench::ReadRunOptions(
      argc, argv, options, [&options](const std::string& name, const std::string& value) {
        if (name == "--runs")
          options.runs = std::atoi(value.c_str());
        else if (name == "--cli")
          options.cli = value;
        else if (name == "--curl")
          options.curl = value;
        else if (name == "--keep")
          options.keep = value;
        else
          return false;
        return true;
      });
  if (!problem.empty()) return Usage(problem.c_str());
  // The lower limit also catches text that atoi read as 0, and keeps the per-item division below
  // from dividing by zero.
  if (options.items < 1 || options.items > 1000) return Usage("--items takes 1 to 1000");
  if (options.latencyMs < 0 || options.runs < 1) return Usage("--latency and --runs take positive numbers");

  fs::path folder;
  if (options.keep.empty()) {
    std::string pattern = (fs::temp_directory_path() / "pelgrane-throughput-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) return Usage("cannot make a temporary folder");
    folder = pattern;
  } else {
    folder = options.keep;
    fs::create_directories(folder);
  }
  const fs::path home = folder / "home";
  fs::create_directories(home);

  const fs::path bodies = folder / "replay-bodies";
  fs::create_directories(bodies);

  BenchWorld bench(options.set, options.items, options.fixtures);
  pelgrane::world::TestWorld& world = bench.world();
  // These texts contain the hosts of this world, so they can be written only once it has been
  // built.
  WriteFile(home / "deployment.ini", bench.DeploymentText());
  WriteFile(home / "credentials", bench.CredentialsText());
  ::chmod((home / "credentials").c_str(), 0600);
  WriteFile(folder / "items.txt", bench.ListText());

  std::printf("throughput: %d %s items, latency %d ms, %d workers, %d run(s); pelgrane-cli %s\n", options.items,
              options.set == ItemSet::Basic ? "basic" : "mixed", options.latencyMs, kWorkers, options.runs,
              options.cli.c_str());
  bool allReplayed = true;
  std::vector<RunFigures> figures;
  for (int run = 1; run <= options.runs; ++run) {
    world.SetLatency(std::chrono::milliseconds(0));
    world.ClearRequests();
    const fs::path out = folder / ("package" + std::to_string(run) + ".csv");
    std::error_code ignored;
    // A kept folder may hold a package from an earlier call, whose size would otherwise be printed
    // as this run's. With the error code, a failed removal does not throw.
    fs::remove(out, ignored);
    fs::remove_all(folder / ("package" + std::to_string(run)), ignored);  // its picture folder
    world.SetLatency(std::chrono::milliseconds(options.latencyMs));

    // The accept count runs on across clients and runs, so each client's share is a difference: 12
    // before and 17 after means 5 connections.
    const int acceptedBefore = world.ConnectionsAccepted();
    const ChildCost ours = RunChild(
        {options.cli, "--home", home.string(), "--list", (folder / "items.txt").string(), "--out", out.string()},
        (folder / "cli-output.txt").string());
    const int oursConnections = world.ConnectionsAccepted() - acceptedBefore;
    // A copy of its own, which outlives the ClearRequests call before the replay.
    const std::vector<pelgrane::world::RecordedRequest> requests = world.Requests();
    if (ours.exitStatus != 0) {
      std::fprintf(stderr, "throughput: pelgrane-cli ended with status %d (see %s)\n", ours.exitStatus,
                   (folder / "cli-output.txt").c_str());
      // Leaves before the clean-up at the end, so the output file named in the message is still
      // there to read.
      return 1;
    }

    int posts = 0;
    WriteFile(folder / "replay.curlrc", CurlConfig(requests, world, bodies, posts));
    world.SetLatency(std::chrono::milliseconds(0));
    // Without this the comparison below would count pelgrane-cli's requests together with curl's.
    world.ClearRequests();
    world.SetLatency(std::chrono::milliseconds(options.latencyMs));
    const int curlAcceptedBefore = world.ConnectionsAccepted();
    const ChildCost curl = RunChild({options.curl, "--silent", "--parallel", "--parallel-max", std::to_string(kWorkers),
                                     "-K", (folder / "replay.curlrc").string()},
                                    (folder / "curl-output.txt").string());
    const int curlConnections = world.ConnectionsAccepted() - curlAcceptedBefore;
    const bool sameExchanges = Exchanges(world.Requests()) == Exchanges(requests);
    // One differing replay settles the final exit status, but the remaining runs still take place.
    allReplayed = allReplayed && sameExchanges;
    // Only reported: the exit status depends on the comparison of exchanges, and this run's
    // figures still enter the summary.
    if (curl.exitStatus != 0) {
      std::fprintf(stderr, "throughput: curl ended with status %d (see %s)\n", curl.exitStatus,
                   (folder / "curl-output.txt").c_str());
    }

    RunFigures f;
    const int count = static_cast<int>(requests.size());
    f.ours = ours.wallSeconds;
    f.curl = curl.wallSeconds;
    // The time spent waiting if all workers were busy throughout: 300 requests at 20 ms over 5
    // workers give 300 x 0.020 / 5 = 1.2 s. Dividing by 1000.0 keeps the fraction that integer
    // division would drop.
    f.bound = count * (options.latencyMs / 1000.0) / kWorkers;
    f.cpuPerItemMs = ours.cpuSeconds * 1000.0 / options.items;
    f.peakRssKb = ours.peakRssKb;
    figures.push_back(f);
    // file_size throws for a missing file, so a run without a package prints 0 instead.
    const auto packageSize = fs::exists(out) ? fs::file_size(out) : 0;
    const auto pictures = std::count_if(requests.begin(), requests.end(), IsPicture);
    std::printf("run %d\n", run);
    std::printf("  requests      %d (%d GET, %d POST; %ld of them pictures)\n", count, count - posts, posts,
                static_cast<long>(pictures));
    std::printf("  ours          %.3f s   %.1f items/s   connections opened %d\n", f.ours, options.items / f.ours,
                oursConnections);
    std::printf("  latency bound %.3f s   bound/ours %.2f\n", f.bound, f.ours > 0 ? f.bound / f.ours : 0);
    std::printf("  curl          %.3f s   connections opened %d   ours/curl %.2f   %s\n", f.curl, curlConnections,
                f.curl > 0 ? f.ours / f.curl : 0, sameExchanges ? "same exchanges" : "DIFFERENT exchanges from ours");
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
      // Ratios are taken per run and their median afterwards, which can differ from the ratio of
      // the medians. With ours at 2, 3, 4 s and curl at 2, 1, 2 s, ours/curl is 1, 3, 2 with
      // median 2, while the medians alone give 3 / 2 = 1.5.
      bound.push_back(f.ours > 0 ? f.bound / f.ours : 0);
      ratio.push_back(f.curl > 0 ? f.ours / f.curl : 0);
    }
    // Dereferences the results, so the list must not be empty. Each completed run adds one entry,
    // and this block is reached only after at least two.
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
  // Tested last, so the figures are printed and a temporary folder is removed even when a replay
  // differed.
  if (!allReplayed) {
    std::fprintf(stderr, "throughput: curl's replay did not make the same exchanges as pelgrane-cli\n");
    return 1;
  }
  return 0;
}
