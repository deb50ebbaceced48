/*
 * Reads a written package back and lists where a title is over the byte limit or a forbidden word
 * remains. The first field of the file decides between the two layouts, which set the number of
 * header records, the expected width and the table of columns to look at. One lambda checks each
 * of those columns in each goods row, and RuleWarningText turns a warning into a line of text.
 */
#include "rules/package_rules_check.h"

#include "app/whole_file.h"
#include "package/csv_reader.h"
#include "text/charset.h"

namespace pelgrane::rules {
namespace {

struct TextColumn {
  // Counted from 0, while the warnings count columns from 1.
  std::size_t index;
  const char* name;
  bool markup;
  bool title;
};

// 4.x: one header line, 46 columns; 5.x: three header lines, 50 columns.
constexpr TextColumn kColumns4[] = {{0, "宝贝名称", false, true}, {24, "宝贝描述", true, false}};
// Warnings within a row come out in this order. Each index must stay below the layout's column
// count.
constexpr TextColumn kColumns5[] = {{0, "title", false, true},
                                    {48, "subtitle", false, false},
                                    {20, "description", true, false},
                                    {47, "wireless_desc", true, false}};

}  // namespace

std::vector<RuleWarning> CheckPackageRules(const std::filesystem::path& packageFile, const RecordRules& rules) {
  std::vector<RuleWarning> warnings;
  const ListingRules& listing = rules.Rules();
  // With neither a limit nor words there is nothing to find, so the file is not read at all.
  if (!listing.title.maxBytes && rules.Words().Empty()) return warnings;
  const std::optional<std::string> bytes = app::ReadWholeFile(packageFile);
  if (!bytes) return warnings;
  const package::CsvReadResult read = package::ReadCsvRecords(*bytes);
  if (read.records.empty()) return warnings;
  const bool layout5 = !read.records.front().fields.empty() && read.records.front().fields.front() == "version 1.00";
  const std::size_t headerRecords = layout5 ? 3 : 1;
  const std::size_t columns = layout5 ? 50 : 46;
  for (std::size_t r = headerRecords; r < read.records.size(); ++r) {
    const package::CsvReadRecord& record = read.records[r];
    // This also guards the lambda, which takes fields by index without a check.
    if (record.fields.size() != columns) continue;  // the package check reports it
    const auto check = [&](const TextColumn& column) {
      const std::string& field = record.fields[column.index];
      // A template for both kinds of warning, each of which copies it and fills in its own fields.
      // `r` counts header records from 0, so the first goods row of 5.x, r = 3, is reported as row
      // 4.
      RuleWarning place{RuleWarningKind::TitleTooLong, r + 1, record.line, column.index + 1, column.name, 0, 0, {}};
      // A title of exactly the limit passes. One that is too long is still searched for words, so
      // it can give two warnings.
      if (column.title && listing.title.maxBytes && field.size() > *listing.title.maxBytes) {
        RuleWarning warning = place;
        warning.bytes = field.size();
        warning.limit = *listing.title.maxBytes;
        warnings.push_back(std::move(warning));
      }
      if (rules.Words().Empty()) return;
      // Searches without removing, since only the words found are wanted.
      const WordFinder::Scan scan =
          column.markup ? rules.Words().ScanMarkup(field, false) : rules.Words().ScanText(field, false);
      if (scan.found.empty()) return;
      RuleWarning warning = place;
      warning.kind = RuleWarningKind::ForbiddenWords;
      // The words come back in GBK, while warnings hold UTF-8.
      warning.words = text::GbkToUtf8(FoundWordsText(scan.found));
      warnings.push_back(std::move(warning));
    };
    if (layout5) {
      for (const TextColumn& column : kColumns5) check(column);
    } else {
      for (const TextColumn& column : kColumns4) check(column);
    }
  }
  return warnings;
}

std::string RuleWarningText(const RuleWarning& warning) {
  std::string place = "row " + std::to_string(warning.row);
  if (warning.line != 0 && warning.line != warning.row) place += " (line " + std::to_string(warning.line) + ")";
  place += ", column " + std::to_string(warning.column) + " (" + warning.columnName + "): ";
  if (warning.kind == RuleWarningKind::TitleTooLong) {
    return place + "title of " + std::to_string(warning.bytes) + " GBK bytes, over the limit of " +
           std::to_string(warning.limit);
  }
  return place + "forbidden words " + warning.words;
}

}  // namespace pelgrane::rules
