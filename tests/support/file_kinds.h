// The names a file writer meets that are not regular files: a folder
// holding a file, a FIFO, a character and a block device node, a socket, a
// symbolic link to a regular file and one that leads nowhere. Each is made
// at a path of a test's folder; Identity() says what is there, so that a
// test can see that a refused write left it exactly as it was.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::test {

struct FileKind {
  std::string name;  // for the test's name
  std::string said;  // what a refusal calls it
  // Makes the kind at path; false with the reason where the system does
  // not let this process make it (a device node without the privilege).
  std::function<bool(const std::string& path, std::string& why)> make;
};
inline void PrintTo(const FileKind& k, std::ostream* os) { *os << k.name; }

inline bool SystemMade(int result, std::string& why) {
  if (result == 0) return true;
  why = std::strerror(errno);
  return false;
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline const std::vector<FileKind>& NotRegularFileKinds() {
  static const std::vector<FileKind> kinds = {
      {"folder", "a folder",
       [](const std::string& path, std::string& why) {
         if (!SystemMade(::mkdir(path.c_str(), 0777), why)) return false;
         WriteText(path + "/notes.txt", "kept\n");
         return true;
       }},
      {"fifo", "a FIFO",
       [](const std::string& path, std::string& why) {
         return SystemMade(::mkfifo(path.c_str(), 0666), why);
       }},
      // The numbers of /dev/null and of a loop device: never opened.
      {"character_device", "a character device",
       [](const std::string& path, std::string& why) {
         return SystemMade(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), why);
       }},
      {"block_device", "a block device",
       [](const std::string& path, std::string& why) {
         return SystemMade(::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 250)), why);
       }},
      {"socket", "a socket",
       [](const std::string& path, std::string& why) {
         sockaddr_un address = {};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) {
           why = "the path is too long for a socket";
           return false;
         }
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound =
             SystemMade(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), why);
         ::close(fd);
         return bound;
       }},
      {"link_to_a_file", "a symbolic link",
       [](const std::string& path, std::string& why) {
         const std::string target = path + ".target";
         WriteText(target, "the file the link leads to\n");
         return SystemMade(::symlink(target.c_str(), path.c_str()), why);
       }},
      {"dangling_link", "a symbolic link",
       [](const std::string& path, std::string& why) {
         return SystemMade(::symlink((path + ".nowhere").c_str(), path.c_str()), why);
       }},
  };
  return kinds;
}

// What a folder holds: each name with its type, identity (inode, device
// numbers), the target of a link and the bytes of a regular file, the files
// of a folder in it too. Scratch files of a writer are not named here: a
// test looks for them itself (ScratchLeft).
inline std::string Identity(const std::string& folder) {
  std::ostringstream seen;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string path = it->path().string();
    if (path.find(".orvane-scratch-") != std::string::npos) continue;
    struct stat st = {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    seen << path << " " << (st.st_mode & S_IFMT) << " " << st.st_ino << " " << st.st_rdev << " "
         << st.st_size;
    if (S_ISLNK(st.st_mode)) {
      seen << " -> " << std::filesystem::read_symlink(path, ec).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      seen << " " << bytes;
    }
    seen << "\n";
  }
  return seen.str();
}

// The scratch files in folder, one name a line.
inline std::string ScratchLeft(const std::string& folder) {
  std::string left;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(".orvane-scratch-") != std::string::npos) left += name + "\n";
  }
  return left;
}

}  // namespace orvane::test
