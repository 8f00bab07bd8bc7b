// SPDX-License-Identifier: GPL-3.0-or-later
#include "CFileTools.h"

#include "BatchTexts.h"
#include "FileAccess.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string CFileTools::EnsureFolder(const std::string &folder)
{
    // Any error is dropped here; the file created in the folder afterwards reports it.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder), ignored);
    return WithSeparator(folder);
}

int CFileTools::MakeFolder(const std::string &folder)
{
    if (folder.empty())
        return ENOENT;
    std::error_code error;
    // The stat that follows decides the result, not this error: a folder that already exists gives
    // 0 even when creation reported a problem.
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // A file standing in for a parent folder is reported as "exists" or "not a folder".
    if (!error)
        return ENOENT;
    // For "a/b" where "a" is a regular file, creation fails and the stat fails too; EEXIST from
    // creation is then reported as ENOTDIR.
    return error.value() == EEXIST ? ENOTDIR : error.value();
}

int CFileTools::FolderWritable(const std::string &folder)
{
    // Write and search permission are both needed to add an entry to a folder; the check uses the
    // process's real user.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

std::string CFileTools::FolderErrorText(int error)
{
    // Both errors mean a file stands where a folder should be, so both get the same text.
    if (error == ENOTDIR || error == EEXIST)
        return BatchTexts::FolderBlockedByFile;
    return FileAccess::ErrorText(error);
}

std::string CFileTools::WithSeparator(const std::string &folder)
{
    if (!folder.empty() && folder.back() == '/')
        return folder;
    return folder + '/';
}

std::string CFileTools::FileName(const std::string &path)
{
    // A path without '/' is returned whole; a path that ends with '/' gives an empty name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t CFileTools::FileSize(const std::string &path)
{
    struct stat st {};
    // A folder, pipe or device gives 0, the same as a missing file.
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
    // Equal device and inode numbers mean one file, whether it is reached through a symbolic link
    // or a hard link.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CFileTools::SamePlace(const std::string &a, const std::string &b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code error;
    // Lexical normalising treats "x/./y", "x//y" and "x/y" as one place without touching the disk,
    // so symbolic links are not resolved here.
    const auto pa = std::filesystem::absolute(std::filesystem::path(a), error).lexically_normal();
    const auto pb = std::filesystem::absolute(std::filesystem::path(b), error).lexically_normal();
    return !error && pa == pb;
}
