#pragma once
// Why an unfinished journal cannot be gone on with: what the journal's check finds and the
// front ends put in words when they ask what to do with it.

namespace pelgrane::engine {

enum class JournalDifference {
  None,           // it can
  Damaged,        // no journal of this version (no header, job list or key)
  JobList,        // of another job list
  RowSettings,    // written with another layout or other options that shape a row
  PictureFolder,  // written for a package in another place (moved since)
};

}  // namespace pelgrane::engine
