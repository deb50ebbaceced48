#pragma once
// Checking a written package: does its file read back in one of the two layouts, and do its
// pictures lie where its rows say? Every fault found is reported with its place (row and
// column of the file), so a user can find it with a text editor. Texts are UTF-8, for the
// console and the window; the check only reads.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pelgrane::package {

enum class PackageFault {
  BadHeader,                  // the header block matches neither the 4.x nor the 5.x layout
  MalformedText,              // bytes that do not read back as CSV records (reading stops there)
  UnendedRow,                 // the last row lacks its CR LF: the file may be cut short
  FieldCount,                 // a row with more or fewer fields than its layout has columns
  BadPictureEntry,            // a picture-column entry without a 32-digit name or its "|;"
  MissingTbi,                 // a picture named in the picture column, not in the picture folder
  BadTbi,                     // a picture named in the picture column that is empty or no picture
  MissingDescriptionPicture,  // a description picture referenced by a local path that is not there
  StrayPicture,               // a file in the picture folder that no row refers to (4.x: its top only)
  DuplicateId,                // an item id that an earlier row holds already
};

struct PackageFinding {
  PackageFault fault;
  std::size_t row = 0;     // 1-based record of the file, header records counted; 0: none
  std::size_t line = 0;    // 1-based file line where that record (or the malformed byte) is
  std::size_t column = 0;  // 1-based field of the row (for MalformedText: byte of the line); 0: none
  std::string columnName;  // the layout's name of that column, when it has one
  std::string subject;     // the picture file, entry or id concerned
  std::string message;     // one line saying what is wrong
};

struct PackageCheckReport {
  std::string readError;                // why the file could not be read; nothing else is set then
  int formatVersion = 0;                // 4 or 5 by the header (its closest layout when it matches neither)
  std::filesystem::path pictureFolder;  // the folder named like the file, beside it
  std::size_t itemRows = 0;
  std::size_t picturesFound = 0;  // .tbi and description pictures referenced and present
  std::vector<PackageFinding> findings;

  bool Clean() const { return readError.empty() && findings.empty(); }
};

PackageCheckReport CheckPackage(const std::filesystem::path& packageFile);

// "row 5, column 29 (picture): …", "row 7 (line 9), column 21 (description): …",
// "picture folder: …" — the place, then the message.
std::string FindingText(const PackageFinding& finding);

// The last line of a check: "clean (5.x layout, 30 item rows, 96 pictures)" or "2 faults".
std::string CheckSummaryText(const PackageCheckReport& report);

}  // namespace pelgrane::package
