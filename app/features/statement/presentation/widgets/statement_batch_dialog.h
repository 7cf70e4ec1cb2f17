#pragma once

#include "features/statement/presentation/pdf/statement_batch.h"

#include <QCoroTask>
#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

// The statements of a whole list being written: a progress bar, "n من m"
// and a cancel button. It starts the batch when shown, and reports the
// outcome (files written, cancelled, failed) once when it ends, then
// closes. Cancelling stops before the next file; files already written
// stay whole.
class StatementBatchDialog : public QDialog {
    Q_OBJECT
public:
    StatementBatchDialog(std::unique_ptr<StatementBatch> batch, QWidget* parent = nullptr);
    ~StatementBatchDialog() override;

    QProgressBar* progressBar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString statusText() const;
    const std::optional<StatementBatch::Outcome>& outcome() const { return m_outcome; }

    // Starts the batch (once).
    void start();

Q_SIGNALS:
    void finishedWith(const StatementBatch::Outcome& outcome);

protected:
    void reject() override; // Escape and the window's close: cancel

private:
    QCoro::Task<> _run();

    std::shared_ptr<StatementBatch> m_batch;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_started = false;
    std::optional<StatementBatch::Outcome> m_outcome;
};
