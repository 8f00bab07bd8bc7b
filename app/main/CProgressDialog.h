// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window (dialog 133): a small captionless window with the label 1001 and the bar
// 1000, shown modeless while a file loads or converts. Made cancelable it also has the button
// "取消" (2), which asks the owner to stop the work. Its owner sets the text and drives the bar
// from the GUI thread (background tasks reach it through queued signals of the owner) and
// destroys it.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDialog final : public QDialog {
    Q_OBJECT

public:
    explicit CProgressDialog(QWidget *parent = nullptr);

    QString Text() const;
    int Minimum() const;
    int Maximum() const;
    int Pos() const;
    int Step() const { return m_step; }
    QLabel *Label() const { return m_label; }
    QProgressBar *Bar() const { return m_bar; }
    // The cancel button; none until SetCancelable(true).
    QPushButton *CancelButton() const { return m_cancel; }
    // Shows the button "取消" below the bar (and lets Esc press it). The window stays usable
    // while its owner is disabled.
    void SetCancelable(bool on);

signals:
    // The user asked to stop the work (once; the button is then disabled).
    void CancelRequested();

public slots:
    // Text of label 1001 (initially "载入中， 请稍待片刻...").
    void SetText(const QString &text);
    // Range of the bar; a maximum below the minimum is taken as the minimum.
    void SetRange(int minimum, int maximum);
    // Amount StepIt() advances the bar by (10 at start).
    void SetStep(int step);
    // Advances the bar by the step, stopping at the maximum.
    void StepIt();
    // Moves the bar, clamped to the range.
    void SetPos(int pos);
    // Shows the window and paints it at once.
    void ShowNow();

protected:
    void reject() override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void KeepActiveLook();

    QLabel *m_label;
    QProgressBar *m_bar;
    QPushButton *m_cancel = nullptr;
    int m_step = 10;
};
