#pragma once
// The listing rules of rules.ini as the run applies them. Texts are GBK, as the item record's
// fields are; an unset rule changes nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelgrane::rules {

enum class PriceRounding {
  Cent,         // 0.01: the nearest cent
  YuanUp,       // 1: the next whole yuan that is not below
  EndingNine,   // 0.9: the nearest price ending in .90 that is not below
  EndingNines,  // 0.99: the nearest price ending in .99 that is not below
};

// new = old × multiply + add, rounded, then never below the minimum. Exact: multiply is an
// integer over a power of ten, money is in cents.
struct PriceRule {
  std::int64_t multiplyUnits = 1;  // multiply × multiplyScale
  std::int64_t multiplyScale = 1;  // a power of ten
  std::int64_t addCents = 0;
  PriceRounding rounding = PriceRounding::Cent;
  std::optional<std::int64_t> minimumCents;
  bool active = false;
};

struct TitleRule {
  std::vector<std::pair<std::string, std::string>> replacements;  // in order of their number
  std::string prefix;
  std::string suffix;
  std::optional<std::size_t> maxBytes;  // GBK bytes of the title as the uploader reads it
};

enum class WordAction { Remove, Report };

struct WordsRule {
  std::vector<std::string> words;  // GBK, longest first, so that a phrase goes before its parts
  WordAction action = WordAction::Remove;
};

struct StockRule {
  std::optional<long long> set;
  std::optional<long long> cap;
};

struct PackageColumns {
  std::optional<std::string> postageId;   // 邮费模版ID / postage_id
  std::optional<std::string> sellerCids;  // 店铺类目 / seller_cids
};

struct ListingRules {
  PriceRule price;
  TitleRule title;
  WordsRule words;
  StockRule stock;
  PackageColumns package;
  // The rules' own text and the word list's: a journal of other rules is not gone on with.
  std::string fingerprint;

  bool Empty() const {
    return !price.active && title.replacements.empty() && title.prefix.empty() && title.suffix.empty() &&
           !title.maxBytes && words.words.empty() && !stock.set && !stock.cap && !package.postageId &&
           !package.sellerCids;
  }
};

}  // namespace pelgrane::rules
