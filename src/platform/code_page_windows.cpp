/*
 * Converts text between encodings in two stages: Decode turns the input bytes into code points,
 * and Encode writes those code points in the target encoding. A position that cannot be decoded
 * becomes the marker kReplace, so the replacement bytes enter only in the second stage. For the
 * code pages, each stage first tries the whole text in one go and falls back to single characters
 * when that fails. UTF-16 appears only in between, because the Windows calls work on it.
 */
#include "platform/code_page.h"

#include <windows.h>

#include <vector>

#include "platform/utf8_sequence.h"

namespace pelgrane::platform {

namespace {

// Lies above 0x10FFFF, the last code point, so no real character can be mistaken for it.
constexpr char32_t kReplace = 0xFFFFFFFF;  // stands for "put the replacement here"

// Everything but Big5 gets 936, even UTF-8, so callers ask IsMultiByte first.
UINT CodePage(Encoding encoding) { return encoding == Encoding::Big5 ? 950 : 936; }

bool IsMultiByte(Encoding encoding) { return encoding == Encoding::Gbk || encoding == Encoding::Big5; }

// Windows maps GBK's user-defined areas (0xAAA1…, 0xA140…) to the private use area; glibc's table
// leaves them out, and so does this side, so both systems give the same GBK text. (Big5 text only
// passes through on its way to GBK, which has no private use characters on either system.)
bool OutsideGlibcGbk(UINT codePage, wchar_t unit) { return codePage == 936 && unit >= 0xE000 && unit <= 0xF8FF; }

// Joins surrogate pairs into one code point: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A surrogate without its partner is appended as it is.
void AppendUtf16(std::u32string& out, const wchar_t* text, int size) {
  for (int i = 0; i < size; ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < size) {
      const char32_t low = static_cast<char16_t>(text[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        out += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        ++i;
        continue;
      }
    }
    out += unit;
  }
}

// Decodes bytes of a code page; false when any of them is invalid there.
bool DecodeCodePage(std::string_view bytes, UINT codePage, std::u32string& out) {
  // MultiByteToWideChar fails for a length of zero, so empty input has to be accepted here.
  if (bytes.empty()) return true;
  const int size = static_cast<int>(bytes.size());
  // This call only measures. With MB_ERR_INVALID_CHARS it returns 0 for invalid bytes, so the
  // function gives up before `out` has been touched.
  const int needed = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  std::vector<wchar_t> wide(static_cast<std::size_t>(needed));
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), needed);
  for (const wchar_t unit : wide) {
    if (OutsideGlibcGbk(codePage, unit)) return false;
  }
  AppendUtf16(out, wide.data(), needed);
  return true;
}

std::u32string Decode(std::string_view input, Encoding from, const InvalidStep& step) {
  std::u32string out;
  out.reserve(input.size());
  if (IsMultiByte(from) && DecodeCodePage(input, CodePage(from), out)) return out;
  out.clear();
  for (std::size_t pos = 0; pos < input.size();) {
    // Stays 0 unless a branch below decodes something at `pos`; 0 is what leads to the marker and
    // the call of `step`.
    std::size_t length = 0;
    char32_t value = 0;
    if (from == Encoding::Utf8) {
      length = Utf8SequenceLength(input, pos, value);
      if (length != 0) out += value;
    } else if (from == Encoding::Utf32Le) {
      // A tail of fewer than four bytes counts as invalid.
      if (pos + 4 <= input.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(input.data() + pos);
        // The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit
        // a signed int.
        value = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24);
        // Surrogates and values past 0x10FFFF are refused. This also keeps the input bytes FF FF
        // FF FF from passing as kReplace by themselves.
        if (value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
          length = 4;
          out += value;
        }
      }
    } else {
      // One character of a code page: a lead byte takes the next one with it.
      const auto lead = static_cast<unsigned char>(input[pos]);
      // For example, D6 D0 is tried as one pair, while 41 is tried alone. A lead byte at the very
      // end has no partner and is tried alone too.
      const std::size_t size = lead >= 0x81 && lead <= 0xFE && pos + 1 < input.size() ? 2 : 1;
      if (DecodeCodePage(input.substr(pos, size), CodePage(from), out)) length = size;
    }
    if (length == 0) {
      out += kReplace;
      const std::size_t skip = step(input, pos);
      // A step of 0 still moves one byte on; otherwise the loop would stay at the same position
      // forever.
      length = skip == 0 ? 1 : skip;
    }
    pos += length;
  }
  return out;
}

// The reverse of AppendUtf16: for 0x1F600 the offset is 0xF600, whose upper bits 0x3D give 0xD83D
// and whose lower ten bits 0x200 give 0xDE00. kReplace must not get here, as it would be split
// like a character; Encode checks for it first.
std::wstring ToUtf16(const std::u32string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (const char32_t c : text) {
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

// Encodes into a code page; false when a character has no form there.
bool EncodeCodePage(const std::wstring& wide, UINT codePage, std::string& out) {
  if (wide.empty()) return true;
  for (const wchar_t unit : wide) {
    if (OutsideGlibcGbk(codePage, unit)) return false;
  }
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  const int needed =
      WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedDefault);
  // `usedDefault` reports that some character was swapped for the code page's default one, which
  // counts as having no form.
  if (needed <= 0 || usedDefault) return false;
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), needed, nullptr, &usedDefault);
  if (usedDefault) return false;
  // A character that only round-trips to something else (best fit) has no form either.
  std::vector<wchar_t> back(wide.size() * 2 + 2);
  const int backSize =
      MultiByteToWideChar(codePage, 0, bytes.data(), needed, back.data(), static_cast<int>(back.size()));
  // Only text that comes back unit for unit is accepted, and `out` is appended to only after that,
  // so a failed call leaves it as it was.
  if (backSize != size || std::wstring(back.data(), static_cast<std::size_t>(backSize)) != wide) return false;
  out += bytes;
  return true;
}

// Example for three bytes: 0x4E2D splits into 0x4, 0x38 and 0x2D, giving E4 B8 AD.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Encode(const std::u32string& text, Encoding to, std::string_view replacement) {
  std::string out;
  out.reserve(text.size() * 2);
  if (IsMultiByte(to)) {
    // A marker has no form in a code page, so text that holds one goes straight to the loop below.
    if (text.find(kReplace) == std::u32string::npos && EncodeCodePage(ToUtf16(text), CodePage(to), out)) {
      return out;
    }
    out.clear();
    for (const char32_t c : text) {
      // A character the code page lacks gets the same replacement as an invalid input position.
      if (c == kReplace || !EncodeCodePage(ToUtf16(std::u32string(1, c)), CodePage(to), out)) out += replacement;
    }
    return out;
  }
  for (const char32_t c : text) {
    if (c == kReplace) {
      out += replacement;
    } else if (to == Encoding::Utf8) {
      AppendUtf8(out, c);
    } else {
      // Lowest byte first: 0x4E2D becomes 2D 4E 00 00.
      for (int b = 0; b < 4; ++b) out += static_cast<char>((c >> (8 * b)) & 0xFF);
    }
  }
  return out;
}

}  // namespace

std::string ConvertEncoding(std::string_view input, Encoding from, Encoding to, std::string_view replacement,
                            const InvalidStep& step) {
  if (input.empty()) return {};
  return Encode(Decode(input, from, step), to, replacement);
}

}  // namespace pelgrane::platform
