// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The usage text of tamsor-bench: every command and flag, printed on a usage error.

namespace TamsorBench {

// Prints the usage to standard error; returns the usage exit code, 2.
int Usage();

} // namespace TamsorBench
