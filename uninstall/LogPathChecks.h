// What a log may make the uninstaller delete: the lexical checks of the
// listed entries against the program folder, and of the program folder
// itself. Nothing here touches the file system; the caller canonicalises.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uninstall {

enum class EntryVerdict { kInside, kInvalid, kOutside };

// The absolute path with "." dropped and ".." taking away the component
// before it, '/' between components; empty when ".." climbs above the root.
// Both '/' and '\' separate; the path must begin with one of them.
std::string NormalizeAbsolutePath(std::string_view path);

// An entry of the log against the canonical program folder: relative entries
// are taken from that folder. A file must lie strictly inside it, a folder
// inside it or be it. `absolute` receives the normalised path.
EntryVerdict CheckEntry(std::string_view entry, const std::string& applicationFolder, bool isFolder,
                        std::string& absolute);

// True for a canonical folder that the forced removal must never take: the
// root, a folder of one component, the top two levels of the system's own
// trees, and a home folder or any folder above one.
bool IsProtectedFolder(const std::string& canonicalFolder, const std::vector<std::string>& homeFolders);

}  // namespace uninstall
