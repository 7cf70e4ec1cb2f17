#pragma once

#include "features/export/data/list_export.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// A list being written to a CSV file: a progress bar, "n من m" and a cancel
// button. It starts the export when start() is called and reports the
// outcome once (written, offline copy, cancelled or failed), then closes.
// The window stays usable meanwhile: pages are awaited, not waited for.
// Cancelling stops after the page being read; nothing is left on disk.
class ExportProgressDialog : public QDialog {
    Q_OBJECT
public:
    using Job = std::function<QCoro::Task<Result<ExportOutcome>>(ExportProgress, std::shared_ptr<std::atomic_bool>)>;

    ExportProgressDialog(QString title, Job job, QWidget* parent = nullptr);
    ~ExportProgressDialog() override;

    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString statusText() const;

    void start();
    // The text the notification shows for an outcome.
    static QString outcomeText(const Result<ExportOutcome>& outcome);

Q_SIGNALS:
    void finishedWith(const Result<ExportOutcome>& outcome);

protected:
    void reject() override; // Escape and the window's close: cancel

private:
    QCoro::Task<> _run();

    Job m_job;
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_started = false;
    bool m_finished = false;
};
