// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks before an operation replaces files that already exist: "替换", "跳过" or "全部替换" (no
// further questions for the rest of the operation). One object per operation; it owns nothing
// but the "全部替换" answer.

#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

class CReplaceQuestion final
{
public:
    // `ask` off: everything may be replaced without a question.
    CReplaceQuestion(QWidget *owner, bool ask);

    // True when the outputs of one item may be written over the files in `existing` (no question
    // when it is empty); false when the user skips the item.
    bool MayReplace(const QStringList &existing);

    // The sources of a split whose parts may be written: asks once for every source whose parts
    // would replace existing files, and leaves out the skipped ones. The parts are named by
    // CPartNames over all `sources`; `keptNames` (may be null) gets the names of the kept ones.
    std::vector<std::string> SplitSources(const std::vector<std::string> &sources, const std::string &folder,
                                          uint64_t partSize, std::vector<std::string> *keptNames = nullptr);
    // The same with the number of parts of each source given (`counts` in the order of `sources`).
    std::vector<std::string> SplitSources(const std::vector<std::string> &sources, const std::string &folder,
                                          const std::vector<uint64_t> &counts,
                                          std::vector<std::string> *keptNames = nullptr);

    // The files among `paths` that exist.
    static QStringList Existing(const QStringList &paths);

private:
    QWidget *m_owner;
    bool m_ask;
    bool m_replaceAll = false;
};
