// Regular-expression service on a ~1 MB GBK shop page: the byte dialect's listing pattern
// and link clean-up, and the line dialect's picture-address pattern.
#include <benchmark/benchmark.h>

#include <string>

#include "text/charset.h"
#include "text/line_regex.h"
#include "text/regex_service.h"

namespace {

using namespace pelgrane::text;

// About 1 MB of shop page: item blocks with Chinese names, links, prices and pictures.
const std::string& ShopPage() {
  // Built on the first call and kept for the whole process, so the benchmarks share one page; each
  // fetches it before its timed loop, which keeps the building out of the figures.
  static const std::string page = [] {
    std::string utf8;
    // The limit counts UTF-8 bytes: a Chinese character takes three there but two in GBK, so the
    // converted page comes out smaller. The size is tested between blocks, so the last one is
    // whole.
    for (int i = 0; utf8.size() < 1'400'000; ++i) {
      const std::string id = std::to_string(520000000 + i);
      utf8 += "<div class=\"item\">\r\n  <a class=\"item-name\" href=\"//item.taobao.com/item.htm?spm=a1z10&id=" + id +
              "\" target=\"_blank\">夏季新款女装连衣裙 雪纺碎花长裙 " + id +
              "</a>\r\n"
              "  <span class=\"c-price\">" +
              std::to_string(i % 300) +
              ".00</span>\r\n"
              "  <p>店铺促销：满二百减二十，包邮。<img src=\"//img.alicdn.com/bao/" +
              id + ".jpg\"></p>\r\n</div>\r\n";
    }
    return Utf8ToGbk(utf8);
  }();
  return page;
}

void BM_ByteFindAllListing(benchmark::State& state) {
  const std::string& page = ShopPage();
  // Compiled once, outside the timing. Each block gives one match: for the first, group 1 is
  // 520000000 and group 2 the name followed by that id.
  const CompiledRegex re = RegexCompile("<a class=\"item-name\" href=\".*?id=(.*?)\" target=\"_blank\">(.*?)</a>");
  std::size_t matches = 0;
  for (auto _ : state) {
    matches = RegexFindAll(re, page).size();
    benchmark::DoNotOptimize(matches);
  }
  // Should equal the number of item blocks; a zero would mean the time measured only failed
  // searches.
  state.counters["matches"] = static_cast<double>(matches);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ByteFindAllListing)->Unit(benchmark::kMillisecond);

void BM_ByteReplaceAllLinks(benchmark::State& state) {
  const std::string& page = ShopPage();
  // Matches twice per block, the opening tag and the closing one, so the link text between them
  // stays.
  const CompiledRegex re = RegexCompile("<a(.+?)>|</a>");
  for (auto _ : state) benchmark::DoNotOptimize(RegexReplaceAll(re, page, ""));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ByteReplaceAllLinks)->Unit(benchmark::kMillisecond);

void BM_LineExecutePictures(benchmark::State& state) {
  const std::string& page = ShopPage();
  RegexPattern pattern;
  // The picture tag lies within one line of its block, so the pattern never has to cross a line
  // break.
  pattern.Create("<img src=\"(.*?)\">");
  int matches = 0;
  for (auto _ : state) {
    matches = pattern.Execute(page);
    benchmark::DoNotOptimize(matches);
  }
  state.counters["matches"] = matches;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_LineExecutePictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
