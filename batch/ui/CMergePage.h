#pragma once
// Page 4: joins the listed files, in list order, into merge.mp3 in the output folder. Owns its
// list (rows can be moved up and down), folder box and progress bar; the chosen row follows the
// list's selection.

#include <QWidget>

class CFileListView;
class QLineEdit;
class QProgressBar;
class QPushButton;

class CMergePage final : public QWidget
{
    Q_OBJECT
public:
    explicit CMergePage(QWidget *parent = nullptr);

    void AddFiles(const QStringList &paths);
    QPushButton *DefaultButton() const { return m_add; }
    int ChosenRow() const { return m_chosenRow; }

private:
    void OnAdd();
    void OnRemove();
    void OnBrowse();
    void OnMove(int delta);
    void OnStart();

    CFileListView *m_list;
    QPushButton *m_add;
    QLineEdit *m_folder;
    QProgressBar *m_progress;
    int m_chosenRow = -1;
};
