#pragma once
// Page 2: splits every listed file into numbered parts of a number of megabytes. Owns its list,
// count box with wrapping up-down, output folder box, progress bar and one CFileSplitter.

#include "CFileSplitter.h"

#include <QWidget>

class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

class CSplitBySizePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitBySizePage(QWidget *parent = nullptr);

    // Appends one row per file (measured) at the end of the list.
    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnStart();

    CFileListView *m_list;
    QPushButton *m_add;
    QSpinBox *m_count;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    CFileSplitter m_splitter;
};
