#include "CFileTools.h"

#include <filesystem>
#include <sys/stat.h>

std::string CFileTools::EnsureFolder(const std::string &folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    if (!folder.empty() && folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string CFileTools::FileName(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t CFileTools::FileSize(const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool CFileTools::SameFile(const std::string &a, const std::string &b)
{
    struct stat sa {};
    struct stat sb {};
    if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
