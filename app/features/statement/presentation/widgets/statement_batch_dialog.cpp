/*
 * Shows a StatementBatch at work. The constructor builds a title, a status line, a busy progress
 * bar and a cancel button, and ties the batch's listed and progress signals to the bar and the "n
 * من m" text. start() launches _run once. _run awaits the batch and, if the dialog still exists,
 * keeps the outcome, emits finishedWith and accepts. Before an outcome exists, reject() only asks
 * the batch to cancel, so the dialog stays open until the run returns.
 */
#include "features/statement/presentation/widgets/statement_batch_dialog.h"

#include "core/constants/app_colors.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

StatementBatchDialog::StatementBatchDialog(std::unique_ptr<StatementBatch> batch, QWidget* parent)
    : QDialog(parent), m_batch(std::move(batch))
{
    setObjectName(QStringLiteral("statementBatchDialog"));
    setWindowTitle(QStringLiteral("كشوف حساب الطلاب"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(340);

    auto* title = new QLabel(QStringLiteral("جارٍ إنشاء كشوف الحساب..."));
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(AppColors::primary.name()));
    m_status = new QLabel(QStringLiteral("جارٍ تحميل قائمة الطلاب..."));
    m_bar = new QProgressBar;
    m_bar->setRange(0, 0); // busy until the list is read
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("إلغاء"));
    m_cancel->setObjectName(QStringLiteral("cancelStatementsButton"));
    // The button goes through the overridden reject, so the button, Escape and closing the window
    // all cancel the same way.
    connect(m_cancel, &QPushButton::clicked, this, &StatementBatchDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignLeft);

    connect(m_batch.get(), &StatementBatch::listed, this, [this](int total) {
        // An empty list would give the range 0..0, which keeps the bar busy; max turns it into
        // 0..1 at 0.
        m_bar->setRange(0, std::max(total, 1));
        m_bar->setValue(0);
        m_status->setText(QStringLiteral("0 من %1").arg(total));
    });
    connect(m_batch.get(), &StatementBatch::progress, this, [this](int done, int total) {
        m_bar->setValue(done);
        m_status->setText(QStringLiteral("%1 من %2").arg(done).arg(total));
    });
}

StatementBatchDialog::~StatementBatchDialog()
{
    // A run still waiting finds its batch cancelled and ends without writing.
    m_batch->cancel();
}

QString StatementBatchDialog::statusText() const
{
    return m_status->text();
}

void StatementBatchDialog::start()
{
    // exchange returns the earlier value, so a second call sees true and starts nothing.
    if (std::exchange(m_started, true))
        return;
    _run();
}

void StatementBatchDialog::reject()
{
    // m_outcome is set only when the run has returned, so at that point closing is a plain reject.
    if (m_outcome) {
        QDialog::reject();
        return;
    }
    m_batch->cancel();
    // Disabling the button stops repeated cancels while the batch finishes its current step.
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("جارٍ الإلغاء..."));
}

QCoro::Task<> StatementBatchDialog::_run()
{
    QPointer<StatementBatchDialog> self(this);
    // The batch stays alive for the whole run even if the dialog goes.
    const std::shared_ptr<StatementBatch> batch = m_batch;
    const StatementBatch::Outcome outcome = co_await batch->run();
    // The dialog may have been destroyed while the run was awaited; in that case none of its
    // members are touched.
    if (!self)
        co_return;
    // The outcome is stored before the signal, so slots can already read outcome().
    m_outcome = outcome;
    Q_EMIT finishedWith(outcome);
    // Closes as accepted for every kind of outcome, including Cancelled and Failed; finishedWith
    // tells them apart.
    accept();
}
