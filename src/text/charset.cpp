#include "text/charset.h"

#include <opencc/opencc.h>
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/code_page.h"
#include "platform/conversion_data.h"
#include "platform/utf8_sequence.h"
#include "text/gbk_search.h"

namespace pelgrane::text {
namespace {

using platform::ConvertEncoding;
using platform::Encoding;
using platform::Utf8InvalidLength;
using platform::Utf8SequenceLength;
constexpr Encoding kGbk = Encoding::Gbk;
constexpr Encoding kBig5 = Encoding::Big5;

std::size_t Utf8Step(std::string_view input, std::size_t pos) {
  const std::size_t length = Utf8SequenceLength(input, pos);
  return length == 0 ? Utf8InvalidLength(input, pos) : length;
}

std::size_t GbkStep(std::string_view input, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(input[pos]);
  if (IsGbkLead(lead) && pos + 1 < input.size()) {
    const auto trail = static_cast<unsigned char>(input[pos + 1]);
    if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) return 2;
  }
  return 1;
}

const std::string kUtf8Replacement = "\xEF\xBF\xBD";

}  // namespace

std::string Utf8ToGbk(std::string_view utf8) {
  std::string gbk = ConvertEncoding(utf8, Encoding::Utf8, kGbk, std::string_view(&kGbkReplacement, 1), Utf8Step);
  // GBK text holds no NUL; a stray one in an answer must not cut the rest of it off.
  std::replace(gbk.begin(), gbk.end(), '\0', ' ');
  return gbk;
}

std::string GbkToUtf8(std::string_view gbk) {
  return ConvertEncoding(gbk, kGbk, Encoding::Utf8, kUtf8Replacement, GbkStep);
}

namespace {

constexpr char32_t kNotInTable = 0xFFFFFFFF;

// The GBK code table as the system converter decodes it, read from it once: single bytes 0x00–0x80 and
// every lead/trail pair. Entries it does not map cleanly are kNotInTable, and a text that
// holds one is decoded by the converter itself, so the table never gives other characters than it.
struct GbkTable {
  std::vector<char32_t> single = std::vector<char32_t>(0x81, kNotInTable);
  std::vector<char32_t> pairs = std::vector<char32_t>(0x7E * 0xC0, kNotInTable);

  static std::size_t PairIndex(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(lead - 0x81) * 0xC0 + (trail - 0x40);
  }

  static std::u32string Decode(std::string_view bytes) {
    // An unmapped character gives kNotInTable (four 0xFF bytes) and is skipped as GbkStep
    // skips it, so the characters stay in step with the bytes.
    static const char kMarker[4] = {'\xFF', '\xFF', '\xFF', '\xFF'};
    const std::string wide = ConvertEncoding(bytes, kGbk, Encoding::Utf32Le, std::string_view(kMarker, 4), GbkStep);
    std::u32string out(wide.size() / 4, U'\0');
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(wide.data() + i * 4);
      out[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24));
    }
    return out;
  }

  GbkTable() {
    std::string bytes;
    for (int b = 0; b <= 0x80; ++b) bytes += static_cast<char>(b);
    const std::u32string decoded = Decode(bytes);
    if (decoded.size() == single.size()) std::copy(decoded.begin(), decoded.end(), single.begin());
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      // A lead's pairs go to the converter in one call, used only when each gave one character.
      std::string row;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        row += static_cast<char>(lead);
        row += static_cast<char>(trail);
      }
      const std::u32string rowDecoded = Decode(row);
      if (rowDecoded.size() != row.size() / 2) continue;
      std::size_t k = 0;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        pairs[PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = rowDecoded[k++];
      }
    }
  }
};

std::u32string ConverterGbkToUtf32(std::string_view gbk) {
  static const char32_t replacement = U'\uFFFD';
  const std::string bytes =
      ConvertEncoding(gbk, kGbk, Encoding::Utf32Le,
                      std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement), GbkStep);
  std::u32string out(bytes.size() / 4, U'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
    out[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24));
  }
  return out;
}

}  // namespace

std::u32string GbkToUtf32(std::string_view gbk) {
  // Decoding page text for the line dialect's patterns is most of an item's parsing; the converter
  // costs about 60 instructions a byte, the table a few.
  static const GbkTable table;
  std::u32string out(gbk.size(), U'\0');
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    char32_t c = kNotInTable;
    if (lead <= 0x80) {
      c = table.single[lead];
      ++pos;
    } else if (lead <= 0xFE && pos + 1 < gbk.size()) {
      const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
      if (trail >= 0x40 && trail <= 0xFE && trail != 0x7F) c = table.pairs[GbkTable::PairIndex(lead, trail)];
      pos += 2;
    }
    if (c == kNotInTable || c == U'\uFFFD') return ConverterGbkToUtf32(gbk);
    out[n++] = c;
  }
  out.resize(n);
  return out;
}

std::string Utf32ToGbk(std::u32string_view text) {
  std::string bytes(text.size() * 4, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<char>((c >> (8 * b)) & 0xFF);
  }
  return ConvertEncoding(bytes, Encoding::Utf32Le, kGbk, std::string_view(&kGbkReplacement, 1),
                         [](std::string_view, std::size_t) -> std::size_t { return 4; });
}

std::string Big5ToSimplifiedGbk(std::string_view big5) {
  const std::string utf8 = ConvertEncoding(big5, kBig5, Encoding::Utf8, kUtf8Replacement, GbkStep);
  // One shared converter: opening it loads dictionaries, and a converter is not re-entrant.
  static std::mutex mutex;
  static opencc_t converter = opencc_open(platform::TraditionalToSimplifiedConfig().c_str());
  std::string simplified = utf8;
  if (converter != reinterpret_cast<opencc_t>(-1)) {
    std::lock_guard lock(mutex);
    if (char* converted = opencc_convert_utf8(converter, utf8.data(), utf8.size())) {
      simplified = converted;
      opencc_convert_utf8_free(converted);
    }
  }
  return Utf8ToGbk(simplified);
}

bool DeclaresGbk(std::string_view bytes) {
  return bytes.find("charset=\"gbk") != std::string_view::npos || bytes.find("charset=GBK") != std::string_view::npos;
}

std::string DecodePageText(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  if (DeclaresGbk(text)) return text;
  return Utf8ToGbk(text);
}

}  // namespace pelgrane::text
