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

std::string MainPicturesStartMessage(int worker, int job, int total);
std::string MainPictureMessage(int worker, int i, int count);
std::string MainPicturesDoneMessage(int worker, int job, int total);

std::string SalePicturesStartMessage(int worker, int job, int total);
std::string SalePictureMessage(int worker, int i, int count);
std::string SalePicturesDoneMessage(int worker, int job, int total);

}  // namespace pelgrane::media
