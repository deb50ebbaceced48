#include "rules/forbidden_words.h"

#include <algorithm>

#include "text/charset.h"
#include "text/gbk_search.h"

namespace pelgrane::rules {
namespace {

// Removing a word can join two halves of another ("最最佳佳"); a few passes end any such
// chain a real text has.
constexpr int kRemovalPasses = 4;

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
  if (close == std::string_view::npos) return markup.size();
  std::string_view element;
  if (StartsTag(markup, open, "script")) {
    element = "</script";
  } else if (StartsTag(markup, open, "style")) {
    element = "</style";
  } else if (close == open + 4 && StartsTag(markup, open, "img")) {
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

WordFinder::WordFinder(std::vector<std::string> words) : byFirstByte_(256) {
  words.erase(std::remove(words.begin(), words.end(), std::string()), words.end());
  std::stable_sort(words.begin(), words.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  words.erase(std::unique(words.begin(), words.end()), words.end());
  words_ = std::move(words);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    byFirstByte_[static_cast<unsigned char>(words_[i].front())].push_back(i);
  }
}

void WordFinder::ScanPiece(std::string_view piece, bool remove, Scan& scan) const {
  std::size_t pos = 0;
  while (pos < piece.size()) {
    const std::string* match = nullptr;
    for (std::size_t index : byFirstByte_[static_cast<unsigned char>(piece[pos])]) {
      const std::string& word = words_[index];
      if (piece.compare(pos, word.size(), word) == 0) {
        match = &word;
        break;
      }
    }
    if (match != nullptr) {
      scan.found.push_back(*match);
      if (!remove) scan.text += *match;
      pos += match->size();
      continue;
    }
    const std::size_t length = text::GbkCharLength(piece, pos);
    scan.text.append(piece, pos, length);
    pos += length;
  }
}

WordFinder::Scan WordFinder::ScanText(std::string_view text, bool remove) const {
  Scan scan;
  if (words_.empty()) {
    scan.text = text;
    return scan;
  }
  scan.text.reserve(text.size());
  ScanPiece(text, remove, scan);
  for (int pass = 1; remove && pass < kRemovalPasses; ++pass) {
    Scan again;
    ScanPiece(scan.text, remove, again);
    if (again.found.empty()) break;
    scan.text = std::move(again.text);
    scan.found.insert(scan.found.end(), again.found.begin(), again.found.end());
  }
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
    if (open > pos) {
      Scan piece = ScanText(markup.substr(pos, open - pos), remove);
      scan.text += piece.text;
      scan.found.insert(scan.found.end(), piece.found.begin(), piece.found.end());
    }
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
    auto known = std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == word; });
    if (known == counts.end()) {
      counts.emplace_back(word, 1);
    } else {
      ++known->second;
    }
  }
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
