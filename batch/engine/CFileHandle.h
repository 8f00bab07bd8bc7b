#pragma once
// One POSIX file descriptor, closed when the handle goes: open for reading or create/truncate for
// writing, whole reads and writes that retry on interruption, and positioned reads. It knows
// nothing about MP3.

#include <cstddef>
#include <cstdint>
#include <string>

class CFileHandle final
{
public:
    CFileHandle() = default;
    ~CFileHandle();
    CFileHandle(const CFileHandle &) = delete;
    CFileHandle &operator=(const CFileHandle &) = delete;

    bool OpenRead(const std::string &path);
    // Creates the file or empties an existing one.
    bool Create(const std::string &path);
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
};
