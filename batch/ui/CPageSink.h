#pragma once
// Shows an engine operation on a page: progress positions on the page's progress bar (painted at
// once, since the operation runs inside the button handler) and message boxes owned by the page,
// or without owner where the engine asks for that. Owns neither the page nor the bar.

#include "CBatchSink.h"

#include <QString>

class QProgressBar;
class QWidget;

class CPageSink final : public CBatchSink
{
public:
    CPageSink(QWidget *owner, QProgressBar *progress);

    void SetRange(int low, int high) override;
    void SetPosition(int position) override;
    void Report(const CBatchMessage &message) override;

    // A modal message box with one OK button.
    static void Show(QWidget *owner, const CBatchMessage &message);
    static void ShowError(QWidget *owner, const char *text);

private:
    QWidget *m_owner;
    QProgressBar *m_progress;
};
