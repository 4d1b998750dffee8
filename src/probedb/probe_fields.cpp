#include "probedb/probe_fields.h"

#include "common/checked.h"
#include "common/misc_string.h"
#include "common/service_settings.h"
#include "probedb/file_info.h"

namespace orvane {

bool VersionAbove(float v) { return FileInfo().ProbeDataFileVersionNumber > v; }
bool VersionFrom(float v) { return FileInfo().ProbeDataFileVersionNumber >= v; }

std::string NullValueText(std::string_view table, std::string_view column,
                          const std::string& file) {
  return std::string(kInvalidUseOfNull) + " (column " + std::string(column) + " of table " +
         std::string(table) + " in " + file + ")";
}

void RowReader::CheckNotNull(std::string_view column) const {
  if (m_rs.IsNull(column)) RunTimeError(NullValueText(m_table, column, m_file));
}

int16_t RowReader::Integer(std::string_view column) const {
  CheckNotNull(column);
  return m_rs.GetInteger(column);
}

int32_t RowReader::Long(std::string_view column) const {
  CheckNotNull(column);
  return m_rs.GetLong(column);
}

float RowReader::Single(std::string_view column) const {
  CheckNotNull(column);
  return m_rs.GetSingle(column);
}

double RowReader::Date(std::string_view column) const {
  CheckNotNull(column);
  return m_rs.GetDate(column);
}

std::string RowReader::Text(std::string_view column) const { return Trim(m_rs.GetText(column)); }

}  // namespace orvane
