// Path helpers. Paths use "/" as separator; a folder path that names a
// folder ends with "/" (ProgramPath does). Nothing here touches the disk
// except MiscChangePath; MiscAbsolutePath reads the current folder.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The last component: the text after the last "/", the whole text when
// there is none, "" when the path ends with "/".
std::string MiscGetFileNameOnly(std::string_view path);

// The folder of a file path, up to and including the last "/": "" when the
// path is "", ends with "/" or has no "/". Only the last component is cut,
// even when the same text occurs earlier ("/run/run" gives "/run/").
std::string MiscGetPathOnly(std::string_view path);

// As MiscGetPathOnly, without the trailing "/".
std::string MiscGetPathOnly2(std::string_view path);

// The path without its extension: cut before the last point of the last
// component, unless that point is the component's first character (a
// hidden file such as ".profile" has no extension). A point in a folder
// name is never an extension ("a.b/c" stays as it is).
std::string MiscGetFileNameNoExtension(std::string_view path);

// A path from outside the program (the command line) made absolute
// against the current folder, so that no later step depends on where the
// program was started: "." and ".." components resolved as written, the
// letter case kept; "" stays "".
std::string MiscAbsolutePath(std::string_view path);

// Makes the folder of path (MiscGetPathOnly) the current folder; nothing
// when the trimmed path is "" or has no folder. A folder that does not exist
// is the error "Path not found: " followed by the folder.
void MiscChangePath(std::string_view path);

}  // namespace orvane
