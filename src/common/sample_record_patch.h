// A sample record kept as what makes it differ from another one: the
// members of the record that differ from a base record's, each kept whole.
// A whole record is about 100 KB, most of it channel texts and line arrays
// sized to the format's limits; one derived from a record kept elsewhere
// (a standard's composition aligned to a sample's channels) differs from it
// in a few channel arrays.
//
//   SampleRecordPatch patch(base, record);
//   SampleRecord again = base;
//   patch.ApplyTo(again);  // again == record
//
// Arrays are kept as the block of entries that differ: a sample of 25 lines
// on 10 channels keeps 25 x 10 of each MAXROW x MAXCHAN array.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "common/sample_record.h"

namespace orvane {

class SampleRecordPatch {
 public:
  SampleRecordPatch() = default;
  // The members of record that differ from base's.
  SampleRecordPatch(const SampleRecord& base, const SampleRecord& record);

  // Writes the kept members into record: a record equal to the base becomes
  // the one the patch was taken from.
  void ApplyTo(SampleRecord& record) const;

  // The number of members kept.
  std::size_t Members() const { return m_members.size(); }

 private:
  std::vector<std::function<void(SampleRecord&)>> m_members;
};

// A record kept as its patch from a new record (SampleRecord{}): the size
// of what it holds, a few KB for a sample row as read where the record is
// about 100 KB. Every member of the record is compared (a test holds the
// patch to every member).
class PackedSampleRecord {
 public:
  explicit PackedSampleRecord(const SampleRecord& record);

  // record := the record packed, whatever it held before (the memory of its
  // arrays is reused).
  void UnpackTo(SampleRecord& record) const;

 private:
  SampleRecordPatch m_patch;
};

// A new record, SampleRecord{}, to copy from.
const SampleRecord& BlankSampleRecord();

}  // namespace orvane
