"""What the tools' file checks look at in a folder: the names made in it
while a tool runs, and every name under it with what identifies it.

Imported by the checks of tools/*/ (their folder's parent is put first on
sys.path).
"""
import ctypes
import ctypes.util
import os
import stat
import struct
import sys


class FolderWatch:
    """The names made in a folder (created there, or moved in) while it is watched."""
    IN_MOVED_TO = 0x80
    IN_CREATE = 0x100

    def __init__(self, folder):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.fd = libc.inotify_init1(os.O_NONBLOCK)
        if self.fd < 0:
            sys.exit("inotify_init1: %s" % os.strerror(ctypes.get_errno()))
        if libc.inotify_add_watch(self.fd, os.fsencode(folder),
                                  self.IN_CREATE | self.IN_MOVED_TO) < 0:
            sys.exit("inotify_add_watch %s: %s" % (folder, os.strerror(ctypes.get_errno())))

    def made(self):
        """The names made since the watch began; ends the watch."""
        names = []
        while True:
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                break
            at = 0
            while at < len(data):
                _, _, _, length = struct.unpack_from("iIII", data, at)
                names.append(os.fsdecode(data[at + 16:at + 16 + length].rstrip(b"\0")))
                at += 16 + length
        os.close(self.fd)
        return names


def snapshot(folder):
    """Every name under folder with what identifies it and its bytes."""
    seen = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            st = os.lstat(path)
            what = (stat.S_IFMT(st.st_mode), st.st_ino, st.st_rdev, st.st_mtime_ns)
            if stat.S_ISLNK(st.st_mode):
                what += (os.readlink(path),)
            elif stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    what += (f.read(),)
            seen[os.path.relpath(path, folder)] = what
    return seen
