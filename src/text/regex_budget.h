#pragma once
// Internal to the regular-expression service: a bound on the work one search may do.
//
// Boost.Regex gives up on its own only after about (pattern states)² × (text length)
// steps, which on a 10 MB page takes half a minute. The matchers therefore read the text
// through CountingIterator, which charges every character read to a RegexBudget and
// throws RegexBudgetExhausted when the budget is spent. Ordinary patterns read each
// character about once; the budget allows many times that before giving up.
//
// A find-all looks for its matches one at a time and grants each search a fresh allowance,
// so a hostile stretch late in the text costs only the matches after it: the ones found
// before are kept. The whole find-all stays under a few allowances.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace pelgrane::text::detail {

// Character reads allowed for finding one match in a text of `length` characters: enough
// for a page with some quadratic stretches, and on a 10 MB page about a second of work.
inline constexpr std::int64_t kRegexMinimumSteps = 64'000'000;
inline constexpr std::int64_t kRegexStepsPerCharacter = 16;
// A whole find-all or replace-all reads at most this many allowances.
inline constexpr std::int64_t kRegexAllowancesPerSearch = 2;

struct RegexBudgetExhausted {};

struct RegexBudget {
  explicit RegexBudget(std::size_t length)
      : allowance(std::max(kRegexMinimumSteps, kRegexStepsPerCharacter * static_cast<std::int64_t>(length))),
        left(allowance),
        granted(allowance),
        totalLeft(kRegexAllowancesPerSearch * allowance) {}

  // Before the search for each further match: what the last search read is taken from the
  // total, and the next one gets a fresh allowance (or what remains of the total).
  void StartNextMatch() {
    totalLeft -= granted - left;
    granted = std::min(allowance, totalLeft);
    left = granted;
  }

  std::int64_t allowance;
  std::int64_t left;       // reads left to the current search; the only counter a read touches
  std::int64_t granted;    // what the current search started with
  std::int64_t totalLeft;  // reads left to the whole find-all, not counting the current search
};

// A random-access iterator over an array of `Stored` that reads as `Value` (the same
// type, or a wider or narrower view of it) and charges each
// read to a budget.
template <class Stored, class Value = Stored>
class CountingIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = const Stored*;
  using reference = Value;

  CountingIterator() = default;
  CountingIterator(const Stored* position, RegexBudget* budget) : position_(position), budget_(budget) {}

  const Stored* base() const { return position_; }

  reference operator*() const {
    Charge();
    return static_cast<Value>(*position_);
  }
  reference operator[](difference_type n) const {
    Charge();
    return static_cast<Value>(position_[n]);
  }
  pointer operator->() const { return position_; }

  CountingIterator& operator++() {
    ++position_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator old = *this;
    ++position_;
    return old;
  }
  CountingIterator& operator--() {
    --position_;
    return *this;
  }
  CountingIterator operator--(int) {
    CountingIterator old = *this;
    --position_;
    return old;
  }
  CountingIterator& operator+=(difference_type n) {
    position_ += n;
    return *this;
  }
  CountingIterator& operator-=(difference_type n) {
    position_ -= n;
    return *this;
  }
  friend CountingIterator operator+(CountingIterator it, difference_type n) { return it += n; }
  friend CountingIterator operator+(difference_type n, CountingIterator it) { return it += n; }
  friend CountingIterator operator-(CountingIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const CountingIterator& a, const CountingIterator& b) {
    return a.position_ - b.position_;
  }
  friend bool operator==(const CountingIterator& a, const CountingIterator& b) { return a.position_ == b.position_; }
  friend std::strong_ordering operator<=>(const CountingIterator& a, const CountingIterator& b) {
    return a.position_ <=> b.position_;
  }

 private:
  void Charge() const {
    if (--budget_->left < 0) throw RegexBudgetExhausted{};
  }

  const Stored* position_ = nullptr;
  RegexBudget* budget_ = nullptr;
};

}  // namespace pelgrane::text::detail
