#pragma once
// The operation-log messages of the description and picture stages, without the timestamp the
// log sink puts in front. GBK text; the spacing inside each message is exact.
#include <string>

namespace pelgrane::media {

std::string DescriptionStartMessage(int worker, int job, int total);
std::string DescriptionDoneMessage(int worker, int job, int total);

// Description picture i of m of job k.
std::string DescriptionPictureMessage(int worker, int job, int total, int i, int m);
std::string DescriptionPictureDeletedMessage(int worker, int job, int total, int i, int m);
std::string DescriptionPictureRetryMessage(int worker, int job, int total, int i, int m);
std::string DescriptionPictureRetryFailedMessage(int worker, int job, int total, int i, int m);

enum class PictureKind { Description, Main, SaleProperty };

// What became of picture i of m of job k that failed (or could not be written).
enum class PictureFailure {
  Kept,         // listed or left as it was
  Deleted,      // removed
  Retrying,     // asked for once more
  RetryFailed,  // failed again and removed
  WriteFailed,  // its file (or folder) could not be written
};

// " 线程：n  第:k/total 个宝贝 " + kind + " " + what + " i/m": the description picture lines above
// in the same form for every kind of picture.
std::string PictureFailureMessage(int worker, int job, int total, PictureKind kind, PictureFailure what, int i, int m);

// A picture search given up on a hostile page; the `found` pictures found before it are handled.
std::string PictureSearchCutShortMessage(int worker, int job, int total, PictureKind kind, int found);

std::string MainPicturesStartMessage(int worker, int job, int total);
std::string MainPictureMessage(int worker, int i, int count);
std::string MainPicturesDoneMessage(int worker, int job, int total);

std::string SalePicturesStartMessage(int worker, int job, int total);
std::string SalePictureMessage(int worker, int i, int count);
std::string SalePicturesDoneMessage(int worker, int job, int total);

}  // namespace pelgrane::media
