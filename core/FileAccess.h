// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening files to read and naming what went wrong: every reader of outside files opens through
// here, so a named pipe never blocks a window and a folder or device is refused the same way
// everywhere (writers open their outputs through COutputFile). Texts are UTF-8, in Chinese for
// the errors users meet most.

#include <cstdio>
#include <string>

namespace FileAccess {

// Error code (beside errno values) for a path that exists but is not a regular file.
constexpr int kNotRegularFile = -1000;
// Error code for an output name taken by a device (outputs are regular files only).
constexpr int kDeviceFile = -1001;

// Opens `path` read-only without waiting (O_NONBLOCK, so a pipe with no writer cannot hang) and
// keeps it only when it is a regular file; the descriptor is back in blocking mode on return.
// Returns the descriptor, or -1 with the reason in *error (an errno value or kNotRegularFile).
int OpenForRead(const std::string &path, int *error = nullptr);

// Like OpenForRead, as a stdio stream ("rb"); nullptr with the reason in *error.
std::FILE *OpenStreamForRead(const std::string &path, int *error = nullptr);

// Text for an error code: Chinese for disk full, read-only, permission denied, not found, is a
// folder, a named pipe without a reader, a device and not a regular file; the system's text for
// the rest.
std::string ErrorText(int error);

} // namespace FileAccess
