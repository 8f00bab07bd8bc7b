// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small path helpers of the batch engine: folder creation, file names, sizes and whether two
// paths name one file. Paths are byte strings in the file system's encoding.

#include <cstdint>
#include <string>

class CFileTools final
{
public:
    // Creates the folder and its parents (failures are left to the file creation that follows)
    // and returns it with a trailing separator.
    static std::string EnsureFolder(const std::string &folder);
    // Creates the folder and its parents. 0 when it is a folder afterwards, else why not: an
    // errno value (ENOTDIR when a file stands where a folder should be).
    static int MakeFolder(const std::string &folder);
    // 0 when new files can be made in the folder, else an errno value (EACCES, EPERM, EROFS, ...).
    static int FolderWritable(const std::string &folder);
    // Why a folder could not be made or written to, in Chinese where it is common.
    static std::string FolderErrorText(int error);
    // The folder with a trailing separator.
    static std::string WithSeparator(const std::string &folder);
    // The last component of a path: the file name with its extension.
    static std::string FileName(const std::string &path);
    // The size of a file in bytes as the file system reports it; 0 when it cannot be read.
    static uint64_t FileSize(const std::string &path);
    // True when both paths exist and are the same file (also through links).
    static bool SameFile(const std::string &a, const std::string &b);
    // True when both paths name the same place once made absolute and lexically normal, whether
    // it exists or not.
    static bool SamePlace(const std::string &a, const std::string &b);
};
