// Writes a file by way of a temporary file in the same folder: the old file
// of that name is replaced only when Commit() succeeds, so a write that fails
// half-way leaves it as it was. Without Commit() the temporary file is
// removed.
#pragma once

#include <cstdio>
#include <string>

namespace orvane {

class ReplacingFileWriter {
 public:
  // Creates the temporary file; a failure is an error titled procedure.
  ReplacingFileWriter(std::string path, std::string procedure);
  ~ReplacingFileWriter();
  ReplacingFileWriter(const ReplacingFileWriter&) = delete;
  ReplacingFileWriter& operator=(const ReplacingFileWriter&) = delete;

  // Appends text as it stands (the caller writes its own line ends).
  void Write(const std::string& text);
  // Closes the temporary file and puts it in place of the target.
  void Commit();

  const std::string& TemporaryPath() const { return m_temporary; }

 private:
  [[noreturn]] void Failed(const std::string& what);

  std::string m_path;
  std::string m_procedure;
  std::string m_temporary;
  std::FILE* m_file = nullptr;
};

}  // namespace orvane
