// The end of a large run: 1000 rendered rows with 40 KB descriptions holding promotion tables
// and links go through table removal, link processing and composing of the GBK file, as the
// engine's normal finish does; beside it perl doing the same table removal on the same text.
// `run_end_bench --peak-memory` instead runs one run end in this fresh process and prints its
// peak resident memory against the size of the rows.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "package/description_links.h"
#include "package/package_file.h"
#include "package/package_writer.h"
#include "package/promo_tables.h"
#include "package/render_row.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/regex_service.h"

namespace {

namespace package = pelgrane::package;
using pelgrane::text::Utf8ToGbk;

constexpr int kRows = 1000;
constexpr std::size_t kDescriptionSize = 40 * 1024;

// A description as the rows hold it (double quotes doubled): text, pictures, three promotion
// tables (one in capitals, nested cells, one spread over lines) and ten links.
std::string Description(int row) {
  const std::string text = "<p>" + Utf8ToGbk("纯棉面料 舒适透气 做工精细 细节展示 尺码说明 洗涤建议 | 售后") + "</p>";
  const std::string table =
      "<table width=\"\"750\"\"><tr><td><a href=\"\"http://shop.mem/promo?r=" + std::to_string(row) + "\"\">" +
      Utf8ToGbk("满299减30 店铺优惠券") + "</a></td><td><img src=\"\"http://pic.mem/p.jpg\"\" /></td></tr>\r\n</table>";
  std::string description;
  for (int n = 0; description.size() < kDescriptionSize; ++n) {
    description += text;
    if (n % 40 == 5) description += table;
    if (n % 40 == 25) description += "<TABLE>" + table.substr(6) + "</TABLE>";
    if (n % 12 == 3) {
      description += "<a href=\"\"http://item.mem/item.htm?id=" + std::to_string(row * 100 + n) +
                     "\"\" target=\"\"_blank\"\">" + Utf8ToGbk("同款推荐") + "</a>";
    }
    if (n % 6 == 1) description += "<img src=\"\"http://pic.mem/d" + std::to_string(n) + ".jpg\"\" />";
  }
  return description;
}

std::string PackageRows() {
  std::string rows;
  for (int row = 0; row < kRows; ++row) {
    package::ItemRecord record;
    record.title = Utf8ToGbk("测试商品 ") + std::to_string(row);
    record.cid = "50000671";
    record.location_state = Utf8ToGbk("浙江");
    record.location_city = Utf8ToGbk("杭州");
    record.price = "99.00";
    record.num = "17";
    record.description = Description(row);
    record.cateProps = "20000:3255561;1627207:28320;";
    record.picture = "a1b2c3:1:0:|;";
    record.num_id = std::to_string(600000000 + row);
    record.wireless_desc = "<wapDesc><txt>" + Utf8ToGbk("夏日") + "</txt></wapDesc>";
    rows += package::RenderRow(record, 5, "detail.mem");
  }
  return rows;
}

const std::string& Rows() {
  static const std::string rows = PackageRows();
  return rows;
}

bool Contains(const std::string& text, std::string_view needle, bool ignoreCase) {
  return pelgrane::text::FindText(text, needle, 0, ignoreCase) != pelgrane::text::npos;
}

// What the normal finish does with the rows before writing: tables, then links, then the file.
std::string RunEnd(std::string rows) {
  if (Contains(rows, "TABLE", true)) rows = package::RemovePromoTables(rows);
  if (Contains(rows, "href", true)) rows = package::ProcessDescriptionLinks(rows, false, "http://shop.mem/");
  return package::ComposePackageFile(rows, 5);
}

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Rows().size()));
  state.counters["rows_MB"] = static_cast<double>(Rows().size()) / (1024 * 1024);
}

void BM_RemovePromoTables(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(package::RemovePromoTables(Rows()));
  SetBytes(state);
}

void BM_ProcessDescriptionLinks(benchmark::State& state) {
  const bool remove = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(package::ProcessDescriptionLinks(Rows(), remove, "http://shop.mem/"));
  SetBytes(state);
}

void BM_ComposePackageFile(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(package::ComposePackageFile(Rows(), 5));
  SetBytes(state);
}

void BM_RunEnd(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunEnd(Rows()));
  SetBytes(state);
}

void BM_WritePackageFile(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pelgrane-bench-" + std::to_string(::getpid()) + ".csv");
  for (auto _ : state) {
    const package::PackageWriteOutcome outcome = package::WritePackageFile(Rows(), 5, file);
    if (!outcome.written) state.SkipWithError(outcome.reason.c_str());
  }
  std::error_code error;
  std::filesystem::remove(file, error);
  SetBytes(state);
}

double ChildrenCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// perl -0777 -pe with our pattern, on the same rows from a file; the time is perl's CPU time
// (user + system, start-up included). The counter `same_bytes` is 1 when perl's output equals ours.
void BM_PerlRemoveTables(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string stem = "pelgrane-bench-perl-" + std::to_string(::getpid());
  const std::filesystem::path in = folder / (stem + ".in");
  const std::filesystem::path out = folder / (stem + ".out");
  { std::ofstream(in, std::ios::binary) << Rows(); }
  const std::string command = "perl -0777 -pe 's/<TABLE[\\s>](?:(?!\\|\\*\\|)[\\s\\S])*?<\\/TABLE>//gi' '" +
                              in.string() + "' > '" + out.string() + "'";
  for (auto _ : state) {
    const double before = ChildrenCpuSeconds();
    if (std::system(command.c_str()) != 0) state.SkipWithError("perl failed");
    state.SetIterationTime(ChildrenCpuSeconds() - before);
  }
  std::ostringstream perlOut;
  perlOut << std::ifstream(out, std::ios::binary).rdbuf();
  state.counters["same_bytes"] = perlOut.str() == package::RemovePromoTables(Rows()) ? 1 : 0;
  std::error_code error;
  std::filesystem::remove(in, error);
  std::filesystem::remove(out, error);
  SetBytes(state);
}

// The patterns the one-pass removals stand for, run by the regex service as the run end did
// before: the "before" figures.
void BM_TablePatternRegex(benchmark::State& state) {
  static const pelgrane::text::CompiledRegex table =
      pelgrane::text::RegexCompile(R"(<TABLE[\s>](?:(?!\|\*\|)[\s\S])*?</TABLE>)");
  for (auto _ : state) benchmark::DoNotOptimize(pelgrane::text::RegexReplaceAll(table, Rows(), ""));
  SetBytes(state);
}

void BM_LinkPatternRegex(benchmark::State& state) {
  static const pelgrane::text::CompiledRegex href =
      pelgrane::text::RegexCompile(R"re(href=""((?:(?!\|\*\|)[\s\S])*?)"")re");
  for (auto _ : state) {
    benchmark::DoNotOptimize(pelgrane::text::RegexReplaceAll(href, Rows(), "href=\"\"http://shop.mem/\"\""));
  }
  SetBytes(state);
}

BENCHMARK(BM_RemovePromoTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TablePatternRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerlRemoveTables)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessDescriptionLinks)->ArgName("remove")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkPatternRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposePackageFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunEnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePackageFile)->Unit(benchmark::kMillisecond);

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// Peak memory of one run end: the resident high-water mark, reset just before the rows are
// built, less the resident size before them; the rows themselves count, as the engine holds them.
int PeakMemory() {
  const long before = StatusKb("VmRSS:");
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets VmHWM to the current size
  const std::string rows = PackageRows();
  const long withRows = StatusKb("VmRSS:");
  const std::string file = RunEnd(rows);
  const long peak = StatusKb("VmHWM:");
  const double text = static_cast<double>(rows.size()) / 1024;
  std::printf("rows %.1f MB, file %.1f MB\n", text / 1024, static_cast<double>(file.size()) / (1024 * 1024));
  std::printf("resident before the rows %ld KB, with the rows %ld KB, peak %ld KB\n", before, withRows, peak);
  std::printf("peak above the start %.2f x the rows text\n", static_cast<double>(peak - before) / text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--peak-memory") == 0) return PeakMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Build the rows before any timing: built lazily inside the first benchmark's loop, their
  // ~0.4 s was counted into its first iteration, and when that one iteration already passed
  // the minimum time (the default 0.5 s) it was the only one reported.
  Rows();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
