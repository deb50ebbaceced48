#pragma once
// Title changes, on GBK text. The record's title holds each double quote doubled (the form the
// package file needs); the rules work on the title as the uploader reads it.
#include <cstddef>
#include <string>
#include <string_view>

#include "rules/listing_rules.h"

namespace pelgrane::rules {

// The record's title as the uploader reads it: a run of n quotes stands for (n + 1) / 2.
std::string ReadableTitle(std::string_view recordTitle);
// Back into the record's form: every quote doubled.
std::string RecordTitle(std::string_view readableTitle);

// The replacements in order, every occurrence, then the prefix and the suffix.
std::string ReplaceAndFrame(std::string_view title, const TitleRule& rule);

// The longest start of `text` of at most maxBytes bytes that ends at a character boundary: a
// double-byte character is never split.
std::string_view CutToGbkBytes(std::string_view text, std::size_t maxBytes);

}  // namespace pelgrane::rules
