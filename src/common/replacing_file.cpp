#include "common/replacing_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "common/error.h"

namespace orvane {

ReplacingFileWriter::ReplacingFileWriter(std::string path, std::string procedure)
    : m_path(std::move(path)), m_procedure(std::move(procedure)) {
  // mkstemp makes a name no other writer uses, in the target's own folder so
  // that the final rename stays on one file system.
  std::string pattern = m_path + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  errno = 0;
  const int fd = mkstemp(name.data());
  if (fd < 0) Failed("Unable to create a temporary file for " + m_path);
  m_temporary = name.data();
  // mkstemp makes the file private; give it the permissions of any new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  m_file = fdopen(fd, "wb");
  if (!m_file) {
    close(fd);
    Failed("Unable to open a temporary file for " + m_path);
  }
}

ReplacingFileWriter::~ReplacingFileWriter() {
  if (m_file) std::fclose(m_file);
  if (!m_temporary.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_temporary, ec);
  }
}

void ReplacingFileWriter::Failed(const std::string& what) {
  const std::string reason = std::strerror(errno);
  Fail(m_procedure, what + " (" + reason + ")");
}

void ReplacingFileWriter::Write(const std::string& text) {
  if (!m_file) Fail(m_procedure, "Unable to write to " + m_path + ": the file is closed");
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) {
    Failed("Unable to write to " + m_path);
  }
}

void ReplacingFileWriter::Commit() {
  if (!m_file) Fail(m_procedure, "Unable to write to " + m_path + ": the file is closed");
  errno = 0;
  const bool flushed = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
  const int closed = std::fclose(m_file);
  m_file = nullptr;
  if (!flushed || closed != 0) Failed("Unable to write to " + m_path);
  std::error_code ec;
  std::filesystem::rename(m_temporary, m_path, ec);
  if (ec) Fail(m_procedure, "Unable to replace " + m_path + " (" + ec.message() + ")");
  m_temporary.clear();
}

}  // namespace orvane
