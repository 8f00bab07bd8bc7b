// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One output file while it is written. The bytes go to a new hidden file beside the final name,
// which takes that name only once the write is complete (Commit), so a half-written output
// never carries it and a failed or cancelled write (Discard, or the destructor) leaves an
// existing file of that name as it was. Only regular files are outputs: a named pipe, folder or
// device with the final name is refused without waiting, and a symbolic link with that name is
// replaced by the new file, never written through. It owns the descriptor and the hidden file;
// it knows nothing of what is written.

#include <string>

class COutputFile final {
public:
    COutputFile() = default;
    ~COutputFile(); // discards an output that was not committed
    COutputFile(const COutputFile &) = delete;
    COutputFile &operator=(const COutputFile &) = delete;

    // Checks the final name and creates the hidden file beside it (permissions 0666 less the
    // umask, or those of the regular file it will replace), open for writing in blocking mode.
    // False with Error() set: ENXIO for a named pipe, EISDIR for a folder,
    // FileAccess::kDeviceFile for a device, FileAccess::kNotRegularFile for other special
    // files, EACCES for a file that may not be written, else the errno of the creation.
    bool Open(const std::string &path);
    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    // The final name, and the hidden file's name while there is one.
    const std::string &Path() const { return m_path; }
    const std::string &TemporaryPath() const { return m_temporary; }

    // Closes the file and gives it the final name (replacing what had it). False with Error()
    // set when the close or the rename failed; the hidden file is removed then.
    bool Commit();
    // Closes and removes the hidden file; the final name is untouched. True when a hidden file
    // was removed.
    bool Discard();

    // Why the last Open or Commit failed (0 after a success), and the same as a UTF-8 text
    // (Chinese for the common errors) that names the folder where the folder refused the file.
    int Error() const { return m_error; }
    std::string ErrorText() const;

private:
    bool Fail(int error, bool folder);

    std::string m_path;
    std::string m_temporary;
    int m_fd = -1;
    int m_error = 0;
    bool m_folderError = false; // the error concerns the folder, not the file
};
