/*
 * Runs one export job and shows its progress. start() launches _run, which awaits the job with a
 * progress callback and a shared cancel flag, then emits finishedWith and accepts. Until the job
 * reports, reject only raises the flag; the job reads it and returns its outcome, which closes the
 * dialog the same way. The flag sits behind a shared pointer, so the job can still read it after
 * the dialog is gone.
 */
#include "features/export/presentation/widgets/export_progress_dialog.h"

#include "core/constants/app_colors.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ExportProgressDialog::ExportProgressDialog(QString title, Job job, QWidget* parent)
    : QDialog(parent), m_job(std::move(job))
{
    setObjectName(QStringLiteral("exportProgressDialog"));
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(340);

    auto* heading = new QLabel(QStringLiteral("جارٍ تصدير %1...").arg(title));
    heading->setStyleSheet(
        QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(AppColors::primary.name()));
    m_status = new QLabel(QStringLiteral("جارٍ تحميل القائمة..."));
    m_bar = new QProgressBar;
    m_bar->setRange(0, 0); // busy until the first page tells the total
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("إلغاء"));
    m_cancel->setObjectName(QStringLiteral("cancelExportButton"));
    // Clicks go through the overridden reject, so the button cancels instead of closing at once.
    connect(m_cancel, &QPushButton::clicked, this, &ExportProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(heading);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignLeft);
}

ExportProgressDialog::~ExportProgressDialog()
{
    // A run still waiting finds itself cancelled and discards its file.
    m_cancelled->store(true);
}

QString ExportProgressDialog::statusText() const
{
    return m_status->text();
}

void ExportProgressDialog::start()
{
    // std::exchange makes start idempotent: a second call sees true, so the job runs only once.
    if (std::exchange(m_started, true))
        return;
    _run();
}

void ExportProgressDialog::reject()
{
    // Once the job has reported, reject closes normally; before that it only signals cancellation
    // and waits for the job's outcome.
    if (m_finished) {
        QDialog::reject();
        return;
    }
    m_cancelled->store(true);
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("جارٍ الإلغاء..."));
}

QString ExportProgressDialog::outcomeText(const Result<ExportOutcome>& outcome)
{
    if (!outcome)
        return outcome.error().message;
    if (outcome->cancelled)
        return QStringLiteral("أُلغي التصدير ولم يُحفظ أي ملف");
    if (outcome->fromCache)
        return QStringLiteral("لا اتصال بالخادم: تم تصدير %1 سجل من البيانات المحفوظة على الجهاز").arg(outcome->rows);
    return QStringLiteral("تم تصدير %1 سجل").arg(outcome->rows);
}

QCoro::Task<> ExportProgressDialog::_run()
{
    // The dialog can be deleted while the job is awaited, so both the callback and the code after
    // co_await test this guard.
    QPointer<ExportProgressDialog> self(this);
    const std::shared_ptr<std::atomic_bool> cancelled = m_cancelled;
    auto progress = [self](qint64 written, qint64 total) {
        if (!self)
            return;
        // A total of 0 gives the range 0 to 1 rather than 0 to 0, which would put the bar back
        // into busy mode.
        self->m_bar->setRange(0, int(std::max<qint64>(total, 1)));
        self->m_bar->setValue(int(written));
        if (!self->m_cancelled->load())
            self->m_status->setText(QStringLiteral("%1 من %2").arg(written).arg(total));
    };
    const Result<ExportOutcome> outcome = co_await m_job(std::move(progress), cancelled);
    if (!self)
        co_return;
    m_finished = true;
    Q_EMIT finishedWith(outcome);
    accept();
}
