// Literal search on GBK text. ReplaceText as the description stage uses it to remove every
// backslash: texts of growing size with a match every 5 or 6 bytes, against a plain
// std::string find/replace loop that knows nothing of double-byte characters; both must grow
// linearly with the size (time per byte about constant). Also repeated FindText, FindNextText
// and FindLastText over the same texts, and a pure Chinese text.
#include <benchmark/benchmark.h>

#include <string>

#include "text/charset.h"
#include "text/gbk_search.h"

namespace {

using namespace pelgrane::text;

// Description-like GBK text: Chinese characters, one whose second byte is "\", markup, and
// three backslashes in every 16 bytes.
std::string DescriptionText(std::size_t size) {
  const std::string unit = Utf8ToGbk("<p>\\图") + "\xD5\x5C" + Utf8ToGbk("字\\文") + "\\ab";
  std::string text;
  text.reserve(size + unit.size());
  while (text.size() < size) text += unit;
  text.resize(size);
  return text;
}

std::string PlainReplace(const std::string& text, const std::string& needle, const std::string& replacement) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) {
    out.append(text, copied, at - copied).append(replacement);
    copied = at + needle.size();
  }
  out.append(text, copied, std::string::npos);
  return out;
}

void BM_ReplaceText(benchmark::State& state) {
  const std::string text = DescriptionText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceText(text, "\\", ""));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReplaceText)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PlainStringReplace(benchmark::State& state) {
  const std::string text = DescriptionText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PlainReplace(text, "\\", ""));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainStringReplace)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Every occurrence one after the other with FindText, each search going on after the last.
void BM_RepeatedFindText(benchmark::State& state) {
  const std::string text = DescriptionText(static_cast<std::size_t>(state.range(0)));
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (std::size_t at = FindText(text, "\\"); at != npos; at = FindText(text, "\\", at + 1)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RepeatedFindText)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Pure Chinese text (every byte in 0x81–0xFE) and a Chinese needle: FindText from an arbitrary
// position must look back over the whole run to find its character boundary; FindNextText
// goes on from the end of the previous occurrence.
std::string ChineseText(std::size_t size) {
  const std::string unit = Utf8ToGbk("夏季新款女装连衣裙的雪纺碎花长裙的");
  std::string text;
  while (text.size() < size) text += unit;
  text.resize(size);
  return text;
}

void BM_RepeatedFindTextChinese(benchmark::State& state) {
  const std::string text = ChineseText(static_cast<std::size_t>(state.range(0)));
  const std::string needle = Utf8ToGbk("的");
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (std::size_t at = FindText(text, needle); at != npos; at = FindText(text, needle, at + needle.size())) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RepeatedFindTextChinese)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 256 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_FindNextTextChinese(benchmark::State& state) {
  const std::string text = ChineseText(static_cast<std::size_t>(state.range(0)));
  const std::string needle = Utf8ToGbk("的");
  std::size_t count = 0;
  for (auto _ : state) {
    count = 0;
    for (std::size_t at = FindText(text, needle); at != npos; at = FindNextText(text, needle, at)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.counters["matches"] = static_cast<double>(count);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindNextTextChinese)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_FindLastText(benchmark::State& state) {
  const std::string text = DescriptionText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindLastText(text, "\\"));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindLastText)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
