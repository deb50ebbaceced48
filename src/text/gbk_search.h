#pragma once
// Literal search, replacement and trimming on GBK text that never matches inside a
// double-byte character: a lead byte 0x81–0xFE always takes the next byte with it.
// Searches find their character boundaries locally (a byte that cannot lead a pair always
// ends a character), and replacing or finding the last occurrence is one left-to-right
// pass, so the cost grows with the text, not with the text times the occurrences.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelgrane::text {

inline constexpr std::size_t npos = std::string_view::npos;

// True when the byte starts a double-byte GBK character.
inline bool IsGbkLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Length in bytes of the character that starts at `pos` (1 or 2).
std::size_t GbkCharLength(std::string_view text, std::size_t pos);

// First occurrence of `needle` starting at a character boundary at or after byte `from`.
// ignoreCase folds ASCII letters only. Empty needle matches at that boundary. Finding the
// boundary looks back only over the run of bytes 0x81–0xFE just before `from`.
std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from = 0, bool ignoreCase = false);

// First occurrence at a character boundary at or after `start`, where `start` is taken to
// begin a character: the walk by characters goes on from there and never looks back, as a
// caller walking the text itself needs when it has stepped to `start` by its own rules.
std::size_t FindTextFrom(std::string_view text, std::string_view needle, std::size_t start, bool ignoreCase = false);

// The next occurrence after the one at `previous` (a position a find returned), not
// overlapping it. It goes on from the boundary where that occurrence ends and never looks
// back, so walking a text occurrence by occurrence is one pass even through long runs of
// Chinese text. An empty needle moves on by one character.
std::size_t FindNextText(std::string_view text, std::string_view needle, std::size_t previous, bool ignoreCase = false);

// Last occurrence of `needle` at a character boundary.
std::size_t FindLastText(std::string_view text, std::string_view needle, bool ignoreCase = false);

// Replace every occurrence (left to right, non-overlapping). Replacement is literal.
std::string ReplaceText(std::string_view text, std::string_view needle, std::string_view replacement,
                        bool ignoreCase = false);

// "Blank" trimming: ASCII space and the full-width space (GBK A1 A1).
std::string TrimBlanks(std::string_view text);
std::string TrimLeftBlanks(std::string_view text);
std::string TrimRightBlanks(std::string_view text);

// ASCII-only case folding that leaves double-byte characters untouched.
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

}  // namespace pelgrane::text
