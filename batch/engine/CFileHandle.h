// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One POSIX file descriptor, closed when the handle goes: open for reading (without waiting and
// regular files only, so a named pipe cannot hang an operation) or create for writing, whole
// reads and writes that retry on interruption, and positioned reads. A created file is written
// beside its name (core's COutputFile) and takes it only on Commit: closed without it, the file
// is removed and a file that had the name stays as it was. It keeps why the last open failed.
// It knows nothing about MP3.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class COutputFile;

class CFileHandle final
{
public:
    CFileHandle();
    ~CFileHandle();
    CFileHandle(const CFileHandle &) = delete;
    CFileHandle &operator=(const CFileHandle &) = delete;

    // Opens a regular file for reading; a folder, pipe or device is refused.
    bool OpenRead(const std::string &path);
    // Starts a new file that replaces `path` on Commit (a symbolic link with that name is
    // replaced, never written through). A named pipe, folder or device with that name is refused
    // without waiting.
    bool Create(const std::string &path);
    // Closes a created file and gives it its name. False with Error() set (the file is removed).
    bool Commit();
    // Why the last OpenRead, Create or Commit failed: an errno value,
    // FileAccess::kNotRegularFile or FileAccess::kDeviceFile; 0 after a success.
    int Error() const { return m_error; }
    // The same as a UTF-8 text (Chinese for the common errors; it names the folder where the
    // folder refused a created file).
    std::string ErrorText() const;
    // Closes; a created file that was not committed is removed.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Reads up to `size` bytes (fewer only at the end of the file); -1 on an error.
    int64_t Read(void *buffer, size_t size);
    // Reads up to `size` bytes at `offset` without moving the file position; -1 on an error.
    int64_t ReadAt(void *buffer, size_t size, int64_t offset) const;
    // Writes all bytes; false when the file system refused some of them.
    bool Write(const void *buffer, size_t size);

private:
    int m_fd = -1;
    int m_error = 0;
    std::unique_ptr<COutputFile> m_output; // while a created file is open or failed to open
};
