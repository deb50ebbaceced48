/*
 * Finds listed words in GBK text and copies the text with or without them. The constructor sorts
 * the words and indexes them by their first two bytes. ScanText hands its whole text to ScanInto,
 * ScanMarkup only the runs between tags; ScanInto calls ScanPiece and, when removing, calls it
 * again on its own output. Everything is appended to one Scan, so the text keeps its order across
 * pieces. The finder does not change after construction.
 */
#include "rules/forbidden_words.h"

#include <algorithm>

#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::rules {
namespace {

// Removing a word can join two halves of another ("最最佳佳"); a few passes end any such
// chain a real text has.
constexpr int kRemovalPasses = 4;

// `name` must be in lower case, since only the text's letters are folded by the 0x20 bit. The byte
// at `pos` is taken to be the '<' and is not compared.
bool StartsTag(std::string_view text, std::size_t pos, std::string_view name) {
  if (pos + 1 + name.size() > text.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = text[pos + 1 + i];
    if ((c | 0x20) != name[i]) return false;
  }
  return true;
}

// Where the text after a tag that opens at `open` may be looked at again: after the tag, or
// after the whole element for scripts, styles and the mobile description's <img>address</img>.
std::size_t SkipTag(std::string_view markup, std::size_t open) {
  const std::size_t close = markup.find('>', open);
  // A tag that is never closed takes the rest of the markup with it, which is then copied
  // unsearched.
  if (close == std::string_view::npos) return markup.size();
  std::string_view element;
  if (StartsTag(markup, open, "script")) {
    element = "</script";
  } else if (StartsTag(markup, open, "style")) {
    element = "</style";
  } else if (close == open + 4 && StartsTag(markup, open, "img")) {
    // Only a bare <img> comes here, its '>' being 4 bytes after the '<'. An <img> with attributes
    // is skipped as a single tag.
    element = "</img";
  } else {
    return close + 1;
  }
  const std::size_t end = text::FindText(markup, element, close + 1, true);
  if (end == text::npos) return markup.size();
  const std::size_t endClose = markup.find('>', end);
  return endClose == std::string_view::npos ? markup.size() : endClose + 1;
}

}  // namespace

WordFinder::WordFinder(std::vector<std::string> words) {
  // An empty word has no first bytes to be indexed by and would match everywhere.
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  // The index lists below are filled in this order, so the first match ScanPiece meets is the
  // longest: "最高级" is tried before "最高".
  std::stable_sort(words.begin(), words.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  words.erase(std::unique(words.begin(), words.end()), words.end());
  words_ = std::move(words);
  if (words_.empty()) return;
  byFirstBytes_.resize(kKeys);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    if (word.size() == 1) {
      oneByteWords_[static_cast<unsigned char>(word.front())] = true;
    } else {
      byFirstBytes_[Key(word, 0)].push_back(i);
      startsWord_.set(Key(word, 0));
    }
  }
}

std::size_t WordFinder::Key(std::string_view text, std::size_t pos) {
  // "No.1" has the key 0x4E6F. The text must have a byte after `pos`.
  return static_cast<std::size_t>(static_cast<unsigned char>(text[pos])) << 8 |
         static_cast<unsigned char>(text[pos + 1]);
}

void WordFinder::ScanPiece(std::string_view piece, bool remove, Scan& scan) const {
  // Runs without a word are copied whole: most bytes start no word at all.
  std::size_t pos = 0;
  std::size_t copied = 0;
  while (pos < piece.size()) {
    const unsigned char byte = static_cast<unsigned char>(piece[pos]);
    // Candidates by the first two bytes: a Chinese word's first character, so a text of other
    // characters compares nothing.
    const std::string* match = nullptr;
    if (pos + 1 < piece.size() && startsWord_.test(Key(piece, pos))) {
      for (std::size_t index : byFirstBytes_[Key(piece, pos)]) {
        const std::string& word = words_[index];
        // Near the end of the piece compare takes the fewer bytes left, so a word that would run
        // past the end is simply unequal.
        if (piece.compare(pos, word.size(), word) == 0) {
          match = &word;
          break;
        }
      }
    }
    // A one-byte word is tried only when no longer word matched, and not on the first byte of a
    // two-byte character.
    if (match == nullptr && oneByteWords_[byte] && !text::IsGbkLead(byte)) {
      const std::string one(1, static_cast<char>(byte));
      // The search succeeds, since the table is set only from words in words_.
      match = &*std::find(words_.begin(), words_.end(), one);
    }
    if (match == nullptr) {
      // A two-byte character is stepped over whole, as its second byte may look like an ASCII
      // letter. A lead byte at the very end counts as one.
      pos += text::IsGbkLead(byte) && pos + 1 < piece.size() ? 2 : 1;
      continue;
    }
    scan.found.push_back(*match);
    // Copies what lies between the last match and this one. Removing "No.1" from "aNo.1b" copies
    // "a", moves both positions to 5, and the final append adds "b".
    scan.text.append(piece, copied, pos - copied);
    if (!remove) scan.text += *match;
    pos += match->size();
    copied = pos;
  }
  scan.text.append(piece, copied, piece.size() - copied);
}

void WordFinder::ScanInto(std::string_view text, bool remove, Scan& scan) const {
  // Marks where this piece's output begins, so that repeated passes leave the text of earlier
  // pieces and tags alone.
  const std::size_t textStart = scan.text.size();
  const std::size_t foundBefore = scan.found.size();
  ScanPiece(text, remove, scan);
  // Counting starts at 1 because one pass is done. "最最佳佳" with the word "最佳" becomes "最佳", then
  // nothing, and a third pass finds no word and stops; `found` then holds the word twice.
  for (int pass = 1; remove && pass < kRemovalPasses && scan.found.size() > foundBefore; ++pass) {
    const std::size_t foundNow = scan.found.size();
    const std::string made = scan.text.substr(textStart);
    scan.text.resize(textStart);
    ScanPiece(made, remove, scan);
    if (scan.found.size() == foundNow) break;
  }
}

WordFinder::Scan WordFinder::ScanText(std::string_view text, bool remove) const {
  Scan scan;
  if (words_.empty()) {
    scan.text = text;
    return scan;
  }
  scan.text.reserve(text.size());
  ScanInto(text, remove, scan);
  return scan;
}

WordFinder::Scan WordFinder::ScanMarkup(std::string_view markup, bool remove) const {
  Scan scan;
  if (words_.empty()) {
    scan.text = markup;
    return scan;
  }
  scan.text.reserve(markup.size());
  std::size_t pos = 0;
  while (pos < markup.size()) {
    // '<' and '>' are below every GBK trail byte: each piece starts at a character boundary.
    const std::size_t open = std::min(markup.find('<', pos), markup.size());
    // Each run between tags is searched by itself, so a word split by a tag is not matched.
    if (open > pos) ScanInto(markup.substr(pos, open - pos), remove, scan);
    if (open == markup.size()) break;
    const std::size_t after = SkipTag(markup, open);
    scan.text.append(markup, open, after - open);
    pos = after;
  }
  return scan;
}

std::string FoundWordsText(const std::vector<std::string>& found) {
  std::vector<std::pair<std::string, int>> counts;
  for (const std::string& word : found) {
    // A linear search keeps the words in the order first found, which a sorted map would lose.
    auto known = std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == word; });
    if (known == counts.end()) {
      counts.emplace_back(word, 1);
    } else {
      ++known->second;
    }
  }
  // The words are GBK, so the separators joined to them must be too; each is converted once.
  static const std::string separator = text::Utf8ToGbk("、");
  static const std::string times = text::Utf8ToGbk("×");
  std::string text;
  for (const auto& [word, count] : counts) {
    if (!text.empty()) text += separator;
    text += word;
    if (count > 1) text += times + std::to_string(count);
  }
  return text;
}

}  // namespace pelgrane::rules
