#pragma once
// Reading a file that must be private to its owner (the credentials). POSIX: no group or other
// permission bits, checked on the descriptor that is read. Windows: the file's access list
// grants reading to no one but its owner, SYSTEM and the Administrators group.
#include <filesystem>
#include <string>

namespace pelgrane::platform {

enum class PrivateFileStatus { Read, Missing, CannotOpen, NotRegular, TooOpen, CannotRead };

struct PrivateFileRead {
    PrivateFileStatus status = PrivateFileStatus::Read;
    std::string reason;   // system text for CannotOpen and CannotRead
    std::string content;  // the whole file when status is Read
};

PrivateFileRead ReadPrivateFile(const std::filesystem::path& file);

// The command that makes `quotedFile` private on this system ("chmod 600 'file'" on POSIX).
std::string MakePrivateCommand(const std::string& quotedFile);

}  // namespace pelgrane::platform
