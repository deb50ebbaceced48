// The description passes on a large description (~400 KB of GBK HTML): address normalisation,
// and the local-reference rewrite of a picture pass with 50 to 400 pictures. Both must stay
// linear in the text: the rewrite walks the text once, however many pictures there are.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "media/description.h"
#include "media/description_pictures.h"
#include "text/charset.h"

namespace {

using namespace pelgrane;

// A description of about `bytes` bytes with `pictures` picture tags spread over it.
std::string Description(std::size_t bytes, int pictures) {
  const std::string filler = text::Utf8ToGbk("<p>夏季新款女装连衣裙，雪纺碎花长裙，包邮。</p>\\");
  std::string description;
  const std::size_t block = bytes / static_cast<std::size_t>(pictures);
  for (int i = 0; i < pictures; ++i) {
    while (description.size() < block * static_cast<std::size_t>(i + 1)) description += filler;
    description += "<img src=\"\"//img.test/bao/" + std::to_string(i) + ".jpg_.webp\"\" />";
  }
  return description;
}

void BM_NormaliseDescriptionAddresses(benchmark::State& state) {
  const std::string description = Description(400'000, 100);
  for (auto _ : state) {
    std::string d = description;
    std::string w = "<wapDesc></wapDesc>";
    media::NormaliseDescriptionAddresses(d, w);
    benchmark::DoNotOptimize(d);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * description.size()));
}
BENCHMARK(BM_NormaliseDescriptionAddresses)->Unit(benchmark::kMillisecond);

void BM_RewriteAddresses(benchmark::State& state) {
  const int pictures = static_cast<int>(state.range(0));
  std::string d = Description(400'000, pictures);
  std::string w;
  media::NormaliseDescriptionAddresses(d, w);
  std::vector<media::AddressRewrite> rewrites;
  for (int i = 0; i < pictures; ++i) {
    rewrites.push_back({"http://img.test/bao/" + std::to_string(i) + ".jpg",
                        "file:///home/user/Desktop/pkg/csv1/folder/" + std::to_string(i) + ".jpg"});
  }
  for (auto _ : state) benchmark::DoNotOptimize(media::RewriteAddresses(d, rewrites, "\""));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.size()));
}
BENCHMARK(BM_RewriteAddresses)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
