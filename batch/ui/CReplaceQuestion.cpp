// SPDX-License-Identifier: GPL-3.0-or-later
#include "CReplaceQuestion.h"

#include "BatchTexts.h"
#include "CEnginePath.h"
#include "CFileSplitter.h"
#include "CFileTools.h"
#include "CPartNames.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

CReplaceQuestion::CReplaceQuestion(QWidget *owner, bool ask) : m_owner(owner), m_ask(ask) { }

QStringList CReplaceQuestion::Existing(const QStringList &paths)
{
    QStringList found;
    for (const QString &path : paths) {
        if (QFileInfo::exists(path))
            found << path;
    }
    return found;
}

bool CReplaceQuestion::MayReplace(const QStringList &existing)
{
    // No question when nothing would be replaced, when asking is off, or once the user chose
    // replace-all earlier in this operation.
    if (existing.isEmpty() || !m_ask || m_replaceAll)
        return true;
    QString text = QString::fromUtf8(BatchTexts::ReplaceQuestion) + QLatin1Char('\n')
        + QDir::toNativeSeparators(existing.first());
    // Only the first existing path is named; with more than one, an extra line is filled with the
    // total count.
    if (existing.size() > 1)
        text += QLatin1Char('\n') + QString::fromUtf8(BatchTexts::ReplaceMore).arg(existing.size());
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(BatchTexts::CaptionReplace), text,
                    QMessageBox::NoButton, m_owner);
    // One role for all three keeps them in the order "替换 / 跳过 / 全部替换"; Esc skips.
    QPushButton *replace = box.addButton(QString::fromUtf8(BatchTexts::Replace), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(QString::fromUtf8(BatchTexts::Skip), QMessageBox::AcceptRole);
    QPushButton *all = box.addButton(QString::fromUtf8(BatchTexts::ReplaceAll), QMessageBox::AcceptRole);
    // Skip is both the default and the escape button, so Enter and Esc leave the files alone and
    // the item is left out.
    box.setDefaultButton(skip);
    box.setEscapeButton(skip);
    box.exec();
    // Replace-all sets the flag that makes every later call on this object return true without a
    // box.
    if (box.clickedButton() == all) {
        m_replaceAll = true;
        return true;
    }
    return box.clickedButton() == replace;
}

std::vector<std::string> CReplaceQuestion::SplitSources(const std::vector<std::string> &sources,
                                                       const std::string &folder, uint64_t partSize,
                                                       std::vector<std::string> *keptNames)
{
    // The parts the splitter will write: one per full part and the rest.
    std::vector<uint64_t> counts;
    for (const std::string &source : sources)
        counts.push_back(CFileSplitter::PartCount(CFileTools::FileSize(source), partSize));
    return SplitSources(sources, folder, counts, keptNames);
}

std::vector<std::string> CReplaceQuestion::SplitSources(const std::vector<std::string> &sources,
                                                       const std::string &folder, const std::vector<uint64_t> &counts,
                                                       std::vector<std::string> *keptNames)
{
    // Adds a slash only when it is missing, so "out" and "out/" give the same part paths.
    const std::string dir = !folder.empty() && folder.back() == '/' ? folder : folder + '/';
    // Names are made from all sources at once, before any is skipped, so each kept name is the one
    // that source has in the full list.
    const std::vector<std::string> names = CPartNames::Of(sources);
    if (keptNames)
        keptNames->clear();
    std::vector<std::string> kept;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string &source = sources[i];
        // A source with no count gets zero parts: nothing is checked, and MayReplace passes it
        // without a question.
        const uint64_t parts = i < counts.size() ? counts[i] : 0;
        QStringList existing;
        // Part numbers run from 1 to the count; each one that already exists on disk joins the
        // list shown in the question.
        for (uint64_t n = 1; n <= parts; ++n) {
            const QString part = CEnginePath::FromEngine(CFileSplitter::PartPath(dir, names[i], n));
            if (QFileInfo::exists(part))
                existing << part;
        }
        // At most one question per source; after replace-all the rest pass silently. Kept sources
        // and kept names stay in list order and in step with each other.
        if (MayReplace(existing)) {
            kept.push_back(source);
            if (keptNames)
                keptNames->push_back(names[i]);
        }
    }
    return kept;
}
