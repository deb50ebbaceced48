#pragma once
// Finding and removing the forbidden words in GBK text. Matches start at character
// boundaries only, and in markup only the text between tags is looked at: tags, their
// attributes and the picture addresses of the mobile description's <img>…</img> stay as
// they are.
#include <array>
#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace pelgrane::rules {

class WordFinder {
 public:
  // GBK words; empty ones are left out.
  explicit WordFinder(std::vector<std::string> words);

  struct Scan {
    std::string text;                // the text with the words removed (when asked to)
    std::vector<std::string> found;  // each occurrence, in the order found
  };

  Scan ScanText(std::string_view text, bool remove) const;
  Scan ScanMarkup(std::string_view markup, bool remove) const;
  bool Empty() const { return words_.empty(); }

 private:
  // One pass over a piece of text (whose start is a character boundary), appended to `scan`.
  void ScanPiece(std::string_view piece, bool remove, Scan& scan) const;
  // The same, then again over what a removal made, until nothing more is found.
  void ScanInto(std::string_view text, bool remove, Scan& scan) const;

  static constexpr std::size_t kKeys = 1 << 16;
  static std::size_t Key(std::string_view text, std::size_t pos);  // the two bytes at pos

  std::vector<std::string> words_;                      // longest first
  std::vector<std::vector<std::size_t>> byFirstBytes_;  // indexes into words_, by their first two bytes
  std::bitset<kKeys> startsWord_;                       // the two bytes some word starts with
  std::array<bool, 256> oneByteWords_{};                // words of one byte
};

// "最佳、第一×2": the distinct words of a scan in the order first found, with their counts.
std::string FoundWordsText(const std::vector<std::string>& found);

}  // namespace pelgrane::rules
