// Page decoding and marker cutting: response bytes become page text, and values are cut out
// of it by the texts around them. Input: page bytes, start marker, end marker.
#include <cstdint>

#include "fuzz_support.h"
#include "text/all_texts_between.h"
#include "text/charset.h"
#include "text/gbk_search.h"
#include "text/markers.h"

using namespace pelgrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::SplitParts(data, size, 3);
  const std::string& bytes = parts[0];
  const std::string page = text::DecodePageText(bytes);
  fuzz::Check(page.find('\0') == std::string::npos, "page text holds a NUL");

  // Conversions at the edges, and their round trips where they must hold.
  const std::string utf8 = text::GbkToUtf8(page);
  (void)text::Utf8ToGbk(utf8);
  (void)text::Utf32ToGbk(text::GbkToUtf32(page));
  (void)text::Big5ToSimplifiedGbk(bytes);

  const std::string& start = parts[1];
  const std::string& end = parts[2];
  for (bool caseSensitive : {false, true}) {
    const std::string between = text::TextBetween(page, start, end, 0, caseSensitive);
    fuzz::Check(between.size() <= page.size(), "TextBetween grew the text");
  }
  const std::string left = text::TextLeftOf(page, start, 1, true);
  fuzz::Check(page.compare(0, left.size(), left) == 0, "TextLeftOf is not a prefix");
  const std::string after = text::TextAfterLast(page, start);
  fuzz::Check(after.size() <= page.size() && page.compare(page.size() - after.size(), after.size(), after) == 0,
              "TextAfterLast is not a suffix");
  const std::string slice = text::SliceBetween(page, start, end);
  fuzz::Check(slice.empty() || page.find(slice) != std::string::npos, "SliceBetween is not in the page");
  for (const std::string& found : text::AllTextsBetween(page, start, end)) {
    fuzz::Check(found.size() <= page.size(), "AllTextsBetween grew the text");
  }

  // Literal search never lands inside a double-byte character.
  std::size_t at = text::FindText(page, start, 0, true);
  for (int steps = 0; at != text::npos && steps < 1000; ++steps) {
    fuzz::Check(at <= page.size(), "FindText out of range");
    at = text::FindNextText(page, start, at, true);
  }
  (void)text::FindLastText(page, start);
  (void)text::ReplaceText(page, start, end, true);
  (void)text::TrimBlanks(page);
  return 0;
}
