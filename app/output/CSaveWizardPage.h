// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Common frame of the save wizard's pages: the side picture on the left, the title label 1067
// in the wizard's title font at the top and an area below it for the page's own controls. It
// holds a reference to the wizard's job; it does not own the job.

#include <QWizardPage>

class QLabel;
class QVBoxLayout;
struct SaveJob;

class CSaveWizardPage : public QWizardPage {
    Q_OBJECT
public:
    // dialogId becomes the objectName; caption is the page's title bar text.
    CSaveWizardPage(SaveJob &job, int dialogId, const QString &caption, const QString &title,
                    QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    QLabel *TitleLabel() const { return m_title; }

protected:
    QVBoxLayout *Content() const { return m_content; }
    SaveJob &Job() const { return m_job; }
    // Error box "错误" with the error icon, as every page check uses.
    void ShowError(const QString &message);

private:
    SaveJob &m_job;
    QString m_caption;
    QLabel *m_title;
    QVBoxLayout *m_content;
};
