#include "pal/PAL_FileSystem.h"

#include "os/OS_FileSystem.h"
#include "os/OS_Path.h"

namespace PAL {

std::string GetExecutableName() { return OS::GetExecutableName(); }

std::string GetExecutableDirectory() { return OS::GetExecutableDirectory(); }

void ListDirectory(const std::string& directory, std::vector<std::string>& list) {
    OS::ListDirectory(directory, list);
}

bool IsDirectory(const std::string& path) {
    return (OS::GetFileAttributes(path) & OS::kAttributeDirectory) != 0;
}

bool IsSystemFile(const std::string& path) {
    return (OS::GetFileAttributes(path) & OS::kAttributeSystem) != 0;
}

}  // namespace PAL
