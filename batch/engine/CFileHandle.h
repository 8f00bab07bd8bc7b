#pragma once
// One POSIX file descriptor, closed when the handle goes: open for reading (without waiting and
// regular files only, so a named pipe cannot hang an operation) or create/truncate for writing,
// whole reads and writes that retry on interruption, and positioned reads. It keeps why the last
// open failed. It knows nothing about MP3.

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

    // Opens a regular file for reading; a folder, pipe or device is refused.
    bool OpenRead(const std::string &path);
    // Creates the file or empties an existing one.
    bool Create(const std::string &path);
    // Why the last OpenRead or Create failed: an errno value or FileAccess::kNotRegularFile;
    // 0 after a success.
    int Error() const { return m_error; }
    // The same as a UTF-8 text (Chinese for the common errors).
    std::string ErrorText() const;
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
};
