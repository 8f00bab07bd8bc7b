// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files of one batch job that failed, each with its reason, and the report that ends such a
// job in place of the done message: which files failed and why, so that neither a window nor the
// command-line driver ever ends a job with a failed file as if all went well.

#include "CBatchSink.h"

#include <string>
#include <vector>

class CFailedFiles final
{
public:
    void Add(const std::string &path, const std::string &reason);
    bool Empty() const { return m_paths.empty(); }
    const std::vector<std::string> &Paths() const { return m_paths; }
    // The closing report of a job over `total` files (caption "失败", failure Incomplete).
    CBatchMessage Summary(size_t total) const;

private:
    std::vector<std::string> m_paths;
    std::vector<std::string> m_reasons;
};
