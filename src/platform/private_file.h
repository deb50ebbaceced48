#pragma once
// Reading a file that must be private to its owner (the credentials). POSIX: no group or other
// permission bits, checked on the descriptor that is read. Windows: the file's access list
// grants reading to no one but its owner, SYSTEM and the Administrators group.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_replace.h"

namespace pelgrane::platform {

enum class PrivateFileStatus { Read, Missing, CannotOpen, NotRegular, TooOpen, CannotRead };

struct PrivateFileRead {
  PrivateFileStatus status = PrivateFileStatus::Read;
  std::string reason;   // system text for CannotOpen and CannotRead
  std::string content;  // the whole file when status is Read
};

PrivateFileRead ReadPrivateFile(const std::filesystem::path& file);

// Replaces `file` whole like ReplaceFileWhole, the new file private to its owner from the
// moment it is made (POSIX: mode 0600; Windows: a protected access list for the owner, SYSTEM
// and the Administrators group), whatever the earlier file allowed.
FileReplaceOutcome ReplacePrivateFile(const std::filesystem::path& file, std::string_view bytes);

// The command that makes `quotedFile` private on this system ("chmod 600 'file'" on POSIX).
std::string MakePrivateCommand(const std::string& quotedFile);

}  // namespace pelgrane::platform
