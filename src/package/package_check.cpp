/*
 * Parses a package file as CSV records, compares it with one of two layouts, and compares the
 * pictures its rows name with the files on disk. CheckPackage loads the bytes and hands them to a
 * Checker, which serves one run and fills the caller's report. Run works in a fixed order: header,
 * rows, then the picture folder. The rows collect the canonical paths they refer to, and the last
 * step reports the files not among them, so it must follow the rows and is left out when parsing
 * stopped early. FindingText and CheckSummaryText turn the results into display lines.
 */
#include "package/package_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "package/csv_headers.h"
#include "package/csv_reader.h"
#include "package/local_picture_references.h"
#include "package/picture_column.h"
#include "platform/utf8_path.h"
#include "text/charset.h"

namespace pelgrane::package {

namespace fs = std::filesystem;

namespace {

// One layout as the check sees it: its header records and where the columns it looks into are.
struct Layout {
  int version = 0;
  std::vector<std::vector<std::string>> header;     // GBK, as the header block reads back
  // Points into header above. Moving a Layout keeps it valid, since the vector's buffer moves
  // along; a copy would still point into the source.
  const std::vector<std::string>* names = nullptr;  // the names shown for its columns
  std::size_t columns = 0;
  // This and the other positions count from 0; findings report them plus 1.
  std::size_t picture = 0;
  std::size_t id = 0;
  std::vector<std::size_t> descriptions;
};

// Gives names.size() when the name is absent, an index for which ColumnName returns an empty
// string.
std::size_t IndexOf(const std::vector<std::string>& names, std::string_view name) {
  return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// The expected header goes through the same CSV reader as the file under check, so both sides are
// compared as unquoted GBK fields. The names are record 0 in 4.x and record 1 in 5.x; header
// constants with fewer records would break the indexing below.
Layout MakeLayout(int version) {
  Layout layout;
  layout.version = version;
  for (CsvReadRecord& record : ReadCsvRecords(version == 4 ? header4 : header5).records) {
    layout.header.push_back(std::move(record.fields));
  }
  if (version == 4) {
    // Taken only after the loop: a later push_back could reallocate header and leave this pointer
    // dangling.
    layout.names = &layout.header[0];
    layout.columns = kColumnCount4;
    layout.picture = IndexOf(*layout.names, "\xD0\xC2\xCD\xBC\xC6\xAC");                 // 新图片
    layout.id = IndexOf(*layout.names, "\xCA\xFD\xD7\xD6ID");                            // 数字ID
    layout.descriptions = {IndexOf(*layout.names, "\xB1\xA6\xB1\xB4\xC3\xE8\xCA\xF6")};  // 宝贝描述
  } else {
    layout.names = &layout.header[1];  // the English names
    layout.columns = kColumnCount5;
    layout.picture = IndexOf(*layout.names, "picture");
    layout.id = IndexOf(*layout.names, "num_id");
    layout.descriptions = {IndexOf(*layout.names, "description"), IndexOf(*layout.names, "wireless_desc")};
  }
  return layout;
}

// Both layouts are built on the first call and then shared, so the returned reference outlives
// every Checker. Any version other than 4 gives the 5.x layout.
const Layout& LayoutOf(int version) {
  static const Layout four = MakeLayout(4);
  static const Layout five = MakeLayout(5);
  return version == 4 ? four : five;
}

// Takes a 0-based index; one past the last name, as for a surplus field, gives an empty string.
std::string ColumnName(const Layout& layout, std::size_t index) {
  if (index >= layout.names->size()) return {};
  std::string name = text::GbkToUtf8((*layout.names)[index]);
  while (!name.empty() && name.back() == ' ') name.pop_back();  // 4.x: the blank before the line end
  return name;
}

std::string LayoutText(const Layout& layout) { return layout.version == 4 ? "the 4.x layout" : "the 5.x layout"; }

// One key per file, however its path is spelled: links and ".." are resolved as far as the path
// exists, the rest is normalized as text, so a missing file gets a key too. The sets below and the
// search for strays match only because they all use this form.
fs::path Canonical(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

// A folder of that name does not count as a file, and a failed query counts as absent instead of
// throwing.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// What is wrong with a .tbi picture file, or empty when it starts like a picture: a download
// that failed is stored all the same, empty or as the host's error page.
std::string TbiContentProblem(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // Twelve bytes reach the end of the longest test, "WEBP" at offset 8. A shorter file makes read
  // fail but keeps what it got, and gcount limits the view to those bytes.
  char head[12] = {};
  in.read(head, sizeof head);
  const std::string_view bytes(head, static_cast<std::size_t>(in.gcount()));
  if (bytes.empty()) return "is empty";
  using namespace std::string_view_literals;
  // The sv suffix keeps the NUL bytes inside the signatures. Built from plain literals, the last
  // one would be cut to an empty view, and every file starts with that.
  static constexpr std::string_view kSignatures[] = {
      "\xFF\xD8\xFF"sv, "\x89PNG"sv, "GIF87a"sv, "GIF89a"sv, "BM"sv, "II*\0"sv, "MM\0*"sv, "\0\0\1\0"sv,
  };
  for (std::string_view signature : kSignatures) {
    if (bytes.starts_with(signature)) return {};
  }
  // Both container formats put a 4-byte size next to their mark: RIFF has it between "RIFF" and
  // "WEBP", the other has it before "ftyp".
  if (bytes.starts_with("RIFF") && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP") return {};
  if (bytes.size() >= 8 && bytes.substr(4, 4) == "ftyp") return {};  // AVIF, HEIF
  std::string shown;
  // Bytes from 0x80 up become dots whether char is signed (they are negative) or unsigned (they
  // exceed 0x7E). A stored page "<html>", CR, LF, "<hea" is shown as "<html>..<hea".
  for (char c : bytes) shown += c >= 0x20 && c < 0x7F ? c : '.';
  return "is not a picture (it begins \"" + shown + "\")";
}

// The picture folder beside the file, named like it without its extension; empty when the
// name has no base name.
fs::path PictureFolderOf(const fs::path& packageFile) {
  const std::string name = platform::Utf8FromPath(packageFile.filename());
  // Only the last extension goes: "items.2.csv" gives the folder "items.2", while "items" and
  // ".csv" give none. Searching UTF-8 for the dot is sound because no multi-byte character
  // contains that byte.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return packageFile.parent_path() / platform::PathFromUtf8(name.substr(0, dot));
}

// Holds the state of one run. The sets and maps are not reset, so a second file needs a new
// Checker, and the report must outlive it.
class Checker {
 public:
  Checker(const fs::path& packageFile, PackageCheckReport& report)
      : packageFile_(packageFile), base_(packageFile.parent_path()), report_(report) {}

  void Run(std::string_view bytes) {
    const CsvReadResult read = ReadCsvRecords(bytes);
    const std::vector<CsvReadRecord>& records = read.records;
    // Only the start of the first field picks the layout. Anything without "version" there is
    // measured against 4.x, even when it matches neither.
    const bool versionLine =
        !records.empty() && !records[0].fields.empty() && records[0].fields[0].starts_with("version");
    const Layout& layout = LayoutOf(versionLine ? 5 : 4);
    report_.formatVersion = layout.version;
    report_.pictureFolder = PictureFolderOf(packageFile_);

    // Comes after the version and folder are set, so the report carries them for an empty file
    // too. Returning here leaves one finding instead of a second one about missing header lines.
    if (bytes.empty()) {
      Add({PackageFault::BadHeader, 1, 1, 0, {}, {}, "the file is empty: it has no header"});
      return;
    }
    for (std::size_t r = 0; r < layout.header.size(); ++r) {
      if (r < records.size()) {
        CheckHeaderRecord(layout, r, records[r]);
      } else if (!read.error) {
        // Reported once, at the first missing header line, and only when the reader reached the
        // end by itself; after a read error the malformed text is the finding.
        Add({PackageFault::BadHeader,
             r + 1,
             0,
             0,
             {},
             {},
             "the file ends after line " + std::to_string(records.size()) + " of the header, where " +
                 LayoutText(layout) + " has " + std::to_string(layout.header.size()) + " header lines"});
        break;
      }
    }
    // Rows start right after the layout's header block, whatever the header check found, so a
    // wrong header does not keep the rows from being checked.
    for (std::size_t r = layout.header.size(); r < records.size(); ++r) CheckRow(layout, r, records[r]);
    if (!records.empty() && !records.back().lineEnded) {
      const CsvReadRecord& last = records.back();
      Add({PackageFault::UnendedRow,
           records.size(),
           last.line,
           last.fields.size(),
           {},
           {},
           "the last row does not end with CR LF: the file may be cut short"});
    }
    if (read.error) {
      // The row is the one after the last record read: with 12 records read, the finding names row
      // 13. Those 12 have been checked by now.
      Add({PackageFault::MalformedText,
           records.size() + 1,
           read.error->line,
           read.error->column,
           {},
           {},
           read.error->what + "; the rest of the file is not checked"});
      return;  // rows not read would make every picture they name look stray
    }
    FindStrayPictures();
    // Counts distinct files: a picture named by three rows adds one.
    report_.picturesFound = present_.size();
  }

 private:
  void Add(PackageFinding finding) { report_.findings.push_back(std::move(finding)); }

  void CheckHeaderRecord(const Layout& layout, std::size_t r, const CsvReadRecord& record) {
    const std::vector<std::string>& expected = layout.header[r];
    const std::vector<std::string>& found = record.fields;
    // Runs to the longer of the two lines, so missing and surplus names are found as well as
    // changed ones. With 3 names expected and 2 matching ones found, it stops at index 2 and
    // reports column 3.
    for (std::size_t c = 0; c < std::max(expected.size(), found.size()); ++c) {
      if (c < expected.size() && c < found.size() && expected[c] == found[c]) continue;
      std::string message;
      if (c >= found.size()) {
        message = "the header line has " + std::to_string(found.size()) + " names where " + LayoutText(layout) +
                  " has " + std::to_string(expected.size());
      } else if (c >= expected.size()) {
        message = "\"" + text::GbkToUtf8(found[c]) + "\" beyond the last name of " + LayoutText(layout);
      } else {
        message = "\"" + text::GbkToUtf8(found[c]) + "\" where " + LayoutText(layout) + " has \"" +
                  text::GbkToUtf8(expected[c]) + "\"";
      }
      // The column name comes from the layout's names record, whichever header line differs.
      Add({PackageFault::BadHeader,
           r + 1,
           record.line,
           c + 1,
           c < expected.size() ? ColumnName(layout, c) : std::string(),
           {},
           std::move(message)});
      return;  // the first difference of a header line says enough
    }
  }

  // Counts and examines the row even when its length is wrong; in that case only the FieldCount
  // finding is added, while its pictures are still noted.
  void CheckRow(const Layout& layout, std::size_t r, const CsvReadRecord& record) {
    ++report_.itemRows;
    const std::vector<std::string>& fields = record.fields;
    const std::size_t row = r + 1;
    const bool complete = fields.size() == layout.columns;
    if (!complete) {
      // Points at the first missing or first surplus field. In a layout of 10 columns, 8 fields
      // give column 9 and 12 fields give column 11.
      const std::size_t column = std::min(fields.size(), layout.columns) + 1;
      Add({PackageFault::FieldCount,
           row,
           record.line,
           column,
           ColumnName(layout, column - 1),
           {},
           std::to_string(fields.size()) + " fields where " + LayoutText(layout) + " has " +
               std::to_string(layout.columns)});
    }
    // A row of the wrong length may have its columns shifted: what it seems to name still
    // counts as referenced (so its pictures are not called stray), but is not reported.
    const auto at = [&](std::size_t column) { return column < fields.size() ? &fields[column] : nullptr; };

    if (const std::string* pictures = at(layout.picture)) {
      for (const PictureColumnEntry& entry : ReadPictureColumn(*pictures)) {
        if (entry.name.empty()) {
          if (complete) {
            Add({PackageFault::BadPictureEntry, row, record.line, layout.picture + 1,
                 ColumnName(layout, layout.picture), text::GbkToUtf8(entry.text),
                 "\"" + text::GbkToUtf8(entry.text) +
                     "\" is not a picture entry (a 32-digit name, \":\", its kind, \"|;\")"});
          }
          continue;
        }
        const fs::path file = report_.pictureFolder / (entry.name + ".tbi");
        // Must run before the test of complete, because noting the reference is what keeps the
        // file of a wrong-length row from being called stray.
        const bool present = Reference(file);
        if (!complete) continue;
        if (!present) {
          Add({PackageFault::MissingTbi, row, record.line, layout.picture + 1, ColumnName(layout, layout.picture),
               entry.name + ".tbi",
               entry.name + ".tbi is not in " +
                   (report_.pictureFolder.empty() ? std::string("a picture folder")
                                                  : platform::Utf8FromPath(report_.pictureFolder))});
        } else if (const std::string problem = TbiProblem(file); !problem.empty()) {
          Add({PackageFault::BadTbi, row, record.line, layout.picture + 1, ColumnName(layout, layout.picture),
               entry.name + ".tbi", entry.name + ".tbi " + problem});
        }
      }
    }
    for (std::size_t column : layout.descriptions) {
      const std::string* description = at(column);
      if (description == nullptr) continue;
      for (const std::string& reference : LocalPictureReferences(*description)) {
        // Named as the row writes it (on Windows with either separator), so that it can be found there.
        const std::string written = text::GbkToUtf8(reference);
        const fs::path path = platform::PathFromUtf8(written);
        // Relative paths start at the package's folder, not the current one. Reference stands left
        // of the || so that it runs for incomplete rows too; swapped, their pictures would turn up
        // as strays.
        if (Reference(path.is_absolute() ? path : base_ / path) || !complete) continue;
        Add({PackageFault::MissingDescriptionPicture, row, record.line, column + 1, ColumnName(layout, column), written,
             "description picture " + written + " is missing"});
      }
    }
    if (const std::string* id = at(layout.id); complete && id != nullptr && !id->empty()) {
      // emplace keeps the first row of an id, so an id in rows 4, 6 and 9 gives findings for 6 and
      // 9 that both name row 4. Empty ids are not compared.
      const auto [first, isNew] = idRows_.emplace(*id, row);
      if (!isNew) {
        Add({PackageFault::DuplicateId, row, record.line, layout.id + 1, ColumnName(layout, layout.id),
             text::GbkToUtf8(*id),
             "item id " + text::GbkToUtf8(*id) + " is in row " + std::to_string(first->second) + " already"});
      }
    }
  }

  // TbiContentProblem, read once per file however many rows name it.
  const std::string& TbiProblem(const fs::path& file) {
    const fs::path canonical = Canonical(file);
    const auto known = tbiProblems_.find(canonical);
    if (known != tbiProblems_.end()) return known->second;
    // An empty result is stored too, so good pictures are not reread either. The returned
    // reference stays valid because inserting into a map does not move its entries.
    return tbiProblems_.emplace(canonical, TbiContentProblem(file)).first->second;
  }

  // Notes a referenced picture; true when it is there.
  bool Reference(const fs::path& file) {
    const fs::path canonical = Canonical(file);
    // Noted before the file is looked for, so referenced_ also holds missing pictures, and
    // present_ is always a subset of it.
    referenced_.insert(canonical);
    if (!IsFile(file)) return false;
    present_.insert(canonical);
    return true;
  }

  // The 4.x layout has no column for the mobile description, yet its pictures are stored in
  // the per-title folders like the others: there, in 4.x, a file no row names is expected,
  // so only the top of the picture folder is searched.
  void FindStrayPictures() {
    const fs::path& folder = report_.pictureFolder;
    const bool topOnly = report_.formatVersion == 4;
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return;
    std::vector<fs::path> strays;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      if (topOnly && it.depth() > 0) continue;
      // A failed query skips just this entry: increment sets error anew before the loop tests it.
      // A failed increment ends the walk, and the strays found so far are still reported.
      if (!it->is_regular_file(error)) continue;
      // The lookup uses the canonical path, but the path as found in the folder is kept, so the
      // user sees that name and not a link's target.
      if (referenced_.count(Canonical(it->path())) == 0) strays.push_back(it->path());
    }
    // Directory order is unspecified; sorting gives the same report on each run over the same
    // files.
    std::sort(strays.begin(), strays.end());
    for (const fs::path& stray : strays) {
      // Shown from the package's folder on: for /p/items.csv a stray reads "items/a.tbi". Row 0
      // makes FindingText write "picture folder" as the place.
      const std::string shown = platform::Utf8FromPath(stray.lexically_relative(base_));
      Add({PackageFault::StrayPicture, 0, 0, 0, {}, shown, shown + " is referenced by no row"});
    }
  }

  fs::path packageFile_;
  fs::path base_;  // the folder of the package file
  PackageCheckReport& report_;
  std::set<fs::path> referenced_;
  std::set<fs::path> present_;
  // Raw GBK id to the 1-based row that held it first.
  std::map<std::string, std::size_t> idRows_;
  std::map<fs::path, std::string> tbiProblems_;
};

}  // namespace

PackageCheckReport CheckPackage(const fs::path& packageFile) {
  PackageCheckReport report;
  std::ifstream in(packageFile, std::ios::binary);
  std::error_code error;
  // Opening a folder as a stream succeeds on some systems, hence the separate test.
  if (!in || fs::is_directory(packageFile, error)) {
    report.readError = "cannot read " + platform::Utf8FromPath(packageFile);
    return report;
  }
  std::ostringstream bytes;
  // An empty file sets the fail bit on the output stream, not on in, so it goes on to Run, which
  // reports the missing header.
  bytes << in.rdbuf();
  if (in.bad()) {
    report.readError = "cannot read " + platform::Utf8FromPath(packageFile);
    return report;
  }
  // Made absolute so that a bare "items.csv" still has a parent folder to resolve pictures
  // against. The temporary string lives until Run returns, which its string_view needs.
  Checker(fs::absolute(packageFile, error), report).Run(bytes.str());
  return report;
}

std::string FindingText(const PackageFinding& finding) {
  std::string place;
  if (finding.row == 0) {
    place = "picture folder";
  } else {
    place = "row " + std::to_string(finding.row);
    // For malformed text the column number is a byte of the line, not a field, so it is worded
    // differently and has no column name.
    if (finding.fault == PackageFault::MalformedText) {
      place += " (line " + std::to_string(finding.line) + ", byte " + std::to_string(finding.column) + ")";
    } else {
      if (finding.line != 0 && finding.line != finding.row) place += " (line " + std::to_string(finding.line) + ")";
      if (finding.column != 0) place += ", column " + std::to_string(finding.column);
      if (!finding.columnName.empty()) place += " (" + finding.columnName + ")";
    }
  }
  return place + ": " + finding.message;
}

std::string CheckSummaryText(const PackageCheckReport& report) {
  if (report.Clean()) {
    return "clean (" + std::string(report.formatVersion == 4 ? "4.x" : "5.x") + " layout, " +
           std::to_string(report.itemRows) + " item rows, " + std::to_string(report.picturesFound) + " pictures)";
  }
  const std::size_t faults = report.findings.size();
  return std::to_string(faults) + (faults == 1 ? " fault" : " faults");
}

}  // namespace pelgrane::package
