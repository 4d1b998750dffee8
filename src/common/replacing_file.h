// Writes a file by way of a temporary file in the same folder: the old file
// of that name is replaced only when Commit() succeeds, so a write that fails
// half-way leaves it as it was. Without Commit() the temporary file is
// removed. The temporary file is the target's name followed by "." and six
// characters; its writer holds an advisory lock on it until it is renamed or
// removed, so that one a killed writer left behind can be told from one
// being written.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace orvane {

// Creates an empty file named path, "." and six characters that no other
// process uses, and takes the advisory lock that marks it as in use until
// the descriptor returned is closed (or its holder ends); -1 with errno
// when it cannot be created.
int CreateHeldTemporary(const std::string& path, std::string& name);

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

  // Removes the temporary files in folder that writers which ended without
  // finishing left behind (a killed process): those of targets whose name
  // ours accepts and that no writer holds (CreateHeldTemporary's files as
  // well). beforeRemoving, when given, is called with each one's path while
  // it is still held by the cleaner. Returns how many it removed.
  static int RemoveAbandoned(
      const std::string& folder, const std::function<bool(const std::string& target)>& ours,
      const std::function<void(const std::string& temporary)>& beforeRemoving = {});

 private:
  [[noreturn]] void Failed(const std::string& what);

  std::string m_path;
  std::string m_procedure;
  std::string m_temporary;
  std::FILE* m_file = nullptr;
  int m_lock = -1;  // a descriptor of the temporary file that holds its lock
};

}  // namespace orvane
