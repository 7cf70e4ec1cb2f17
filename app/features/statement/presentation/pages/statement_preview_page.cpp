/*
 * Shows a student's statement. The constructor builds a stack with loading, error and PDF-page
 * areas, then starts _build. _build awaits the generated PDF bytes, loads them through a QBuffer
 * into the QPdfDocument and switches the stack. _show is the one place that picks the visible area
 * and enables print and share, which both need loaded pages. share writes the stored bytes to a
 * temporary file for the platform, and print runs the print dialog and then a worker print whose
 * progress object feeds a progress dialog. Each coroutine checks a QPointer after every await, in
 * case the page was deleted in the meantime.
 */
#include "features/statement/presentation/pages/statement_preview_page.h"

#include "core/constants/app_colors.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "core/platform/dialog_wait.h"
#include "core/platform/platform_services.h"
#include "core/routes/navigator.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/circular_progress_indicator.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// m_issuedAt is taken once here, so the preview and any later printout carry the same issue date.
StatementPreviewPage::StatementPreviewPage(Student student, std::optional<QPageLayout> format, QWidget* parent)
    : QWidget(parent), m_student(std::move(student)), m_format(format.value_or(PdfHelper::defaultPageFormat())),
      m_issuedAt(Clock::now())
{
    setObjectName(QStringLiteral("statementPreviewPage"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);

    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));
    m_print = new AppHeaderButton(AppIcon::Print, [this] { print(); });
    m_print->setToolTip(QStringLiteral("طباعة (Ctrl+P)"));
    m_share = new AppHeaderButton(AppIcon::Share, [this] { share(); });
    m_share->setToolTip(QStringLiteral("مشاركة (Ctrl+S)"));
    // AppHeader receives only back and print; share goes into a separate row added beneath the
    // title row.
    m_header = new AppHeader(title(), back, m_print);
    m_header->setObjectName(QStringLiteral("statementHeader"));
    // The second action sits under the title row, at the same (left) end as print.
    auto* actions = new QWidget;
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->addStretch();
    actionsRow->addWidget(m_share);
    m_header->addChild(actions);

    m_loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addStretch();
    loadingLayout->addWidget(new CircularProgressIndicator(AppColors::primary, 40), 0, Qt::AlignCenter);
    auto* loadingText = new QLabel(QStringLiteral("جارٍ إنشاء كشف الحساب..."));
    loadingText->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(loadingText);
    loadingLayout->addStretch();

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("statementError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; padding: 24px;").arg(AppColors::error.name()));

    m_document = new QPdfDocument(this);
    m_view = new QPdfView;
    m_view->setObjectName(QStringLiteral("statementPdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    // Pages keep their own (left-to-right) geometry inside the mirrored window.
    m_view->setLayoutDirection(Qt::LeftToRight);

    m_stack = new QStackedWidget;
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_view);

    m_previewArea = new QWidget;
    auto* previewLayout = new QHBoxLayout(m_previewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(m_stack);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_previewArea, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &StatementPreviewPage::_close);
    auto* printKey = new QShortcut(QKeySequence(QKeySequence::Print), this);
    connect(printKey, &QShortcut::activated, this, [this] { print(); });
    // Ctrl+S is bound explicitly, while print uses the platform's standard Print key sequence.
    auto* shareKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(shareKey, &QShortcut::activated, this, [this] { share(); });

    // Loading is shown first, which keeps print and share disabled until _build finishes. The side
    // margins are applied before the first resize event arrives.
    _show(Area::Loading);
    _applyWindowClass();
    _build();
}

StatementPreviewPage::~StatementPreviewPage()
{
    // m_document is a child deleted by the QWidget base, after the member m_buffer is already
    // gone. It is therefore detached and closed here, while the buffer it reads from still exists.
    m_view->setDocument(nullptr);
    m_document->close();
}

QString StatementPreviewPage::title() const
{
    return QStringLiteral("كشف حساب — ") + m_student.firstName;
}

QString StatementPreviewPage::fileName() const
{
    return PdfHelper::statementFileName(m_student.firstName);
}

StatementPreviewPage::Area StatementPreviewPage::shownArea() const
{
    // The area is derived from the stack's current widget rather than from a stored flag.
    if (m_stack->currentWidget() == m_error)
        return Area::Error;
    if (m_stack->currentWidget() == m_view)
        return Area::Pages;
    return Area::Loading;
}

QString StatementPreviewPage::errorText() const
{
    return m_error->text();
}

QCoro::Task<> StatementPreviewPage::_build()
{
    // The QPointer becomes null if the page is deleted while the PDF is generated; in that case no
    // member is touched after the await.
    QPointer<StatementPreviewPage> self(this);
    const StatementPdf pdf = co_await PdfHelper::generateStatementPdf(m_format, m_student, m_issuedAt);
    if (!self) // the page was closed meanwhile
        co_return;
    // A failed build logs its error and shows that error's own text in the error area.
    if (!pdf) {
        qCWarning(lcPdf).noquote() << QStringLiteral("❌ [PDF] Statement build failed: ") + pdf.error();
        m_error->setText(pdf.error());
        _show(Area::Error);
        co_return;
    }
    // The bytes are kept in m_pdf for sharing and are wrapped by m_buffer, which the document
    // reads from instead of from a file.
    m_pdf = *pdf;
    m_buffer.setData(m_pdf);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    // A load that does not reach Ready shows a generic message instead of blank pages.
    if (m_document->status() != QPdfDocument::Status::Ready) {
        m_error->setText(QStringLiteral("تعذّر عرض كشف الحساب."));
        _show(Area::Error);
        co_return;
    }
    _show(Area::Pages);
}

void StatementPreviewPage::_show(Area area)
{
    // Error and Pages pick their own widgets; any other value falls back to the loading widget.
    QWidget* widget = area == Area::Error ? static_cast<QWidget*>(m_error)
                      : area == Area::Pages ? static_cast<QWidget*>(m_view)
                                            : m_loading;
    m_stack->setCurrentWidget(widget);
    // Print stays disabled during a print run even when the pages are shown; _finishPrinting turns
    // it back on.
    m_print->setEnabled(area == Area::Pages && !m_printing);
    m_share->setEnabled(area == Area::Pages);
    Q_EMIT areaChanged(area);
}

QCoro::Task<std::optional<QString>> StatementPreviewPage::share()
{
    // Before a successful build there is nothing to share, so the task completes without a value.
    if (m_pdf.isEmpty())
        co_return std::nullopt;
    QPointer<StatementPreviewPage> self(this);
    const QString path = QDir(PlatformServices::instance().temporaryDirectory()).filePath(fileName());
    QFile file(path);
    // A short write counts as a failure, just like a failed open. An existing file of the same
    // name is truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(m_pdf) != m_pdf.size()) {
        showAppNotification(this, QStringLiteral("تعذّر حفظ كشف الحساب للمشاركة"), AppNotificationType::error);
        co_return std::nullopt;
    }
    // The file is closed before sharing so its data is written out before the platform reads it.
    file.close();
    const auto shared =
        co_await PlatformServices::instance().shareFile(this, path, QStringLiteral("كشف حساب ") + m_student.fullName());
    // The success notice needs the page to be alive after the await, and is shown only when
    // sharing returned a destination.
    if (self && shared)
        showAppNotification(self, QStringLiteral("تم حفظ كشف الحساب"), AppNotificationType::success);
    co_return shared;
}

QCoro::Task<> StatementPreviewPage::print()
{
    // Refuses a second run while one is in progress, and refuses before the document has loaded.
    if (m_printing || m_document->status() != QPdfDocument::Status::Ready)
        co_return;
    m_printing = true;
    m_print->setEnabled(false);
    QPointer<StatementPreviewPage> self(this);
    // The printer is held by a shared_ptr so it stays alive for both the dialog and the worker
    // print.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(m_format);
    printer->setDocName(fileName());
    printer->setFromTo(1, m_document->pageCount());
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("طباعة كشف الحساب"));
    // The dialog deletes itself when closed. A rejected dialog only resets the printing state.
    const int result = co_await awaitDialog(dialog);
    if (!self)
        co_return;
    if (result != QDialog::Accepted) {
        _finishPrinting();
        co_return;
    }

    // The window keeps painting while a worker prints; a long statement
    // shows its progress, with cancel, once it has taken a second.
    auto progress = std::make_shared<StatementPrintProgress>();
    // With range 0..0 the bar stays busy until the ticker learns the page count. Auto reset and
    // auto close are off, so the box is removed only by the explicit deleteLater after printing.
    auto* box = new QProgressDialog(QStringLiteral("جارٍ طباعة كشف الحساب..."), QStringLiteral("إلغاء"), 0, 0, this);
    box->setObjectName(QStringLiteral("statementPrintProgress"));
    box->setWindowTitle(QStringLiteral("طباعة كشف الحساب"));
    box->setWindowModality(Qt::WindowModal);
    box->setMinimumDuration(1000);
    box->setAutoReset(false);
    box->setAutoClose(false);
    // Cancel only sets a flag in the shared progress object for the worker to read; the box stays
    // until printing returns.
    connect(box, &QProgressDialog::canceled, box, [progress] { progress->cancelRequested = true; });
    auto* ticker = new QTimer(box);
    // Every 100 ms the worker's counters are copied into the box. The maximum is set once a
    // positive page count arrives; for example, pageCount 5 and pagesPrinted 2 show 2 of 5.
    connect(ticker, &QTimer::timeout, box, [box, progress] {
        if (progress->pageCount > 0 && box->maximum() != progress->pageCount)
            box->setMaximum(progress->pageCount);
        box->setValue(progress->pagesPrinted);
    });
    ticker->start(100);
    // The box may be destroyed with the page during the await, and boxGuard prevents touching it
    // then. Deleting the box also deletes its child ticker.
    QPointer<QProgressDialog> boxGuard(box);
    const StatementPrintResult printed =
        co_await PdfHelper::printStatement(printer, m_student, m_issuedAt, progress);
    if (boxGuard)
        boxGuard->deleteLater();
    if (!self)
        co_return;
    // Success and cancellation only reset the printing state; only Failed is logged and reported.
    _finishPrinting();
    if (printed.outcome == StatementPrintResult::Failed) {
        qCWarning(lcPdf).noquote() << QStringLiteral("❌ [PDF] Statement print failed: ") + printed.error;
        showAppNotification(this, QStringLiteral("تعذّرت الطباعة"), AppNotificationType::error);
    }
}

void StatementPreviewPage::_finishPrinting()
{
    m_printing = false;
    // Print becomes available again only while the pages are shown.
    m_print->setEnabled(shownArea() == Area::Pages);
}

void StatementPreviewPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void StatementPreviewPage::_applyWindowClass()
{
    // Desktop or not is decided from the window's width, but the margins come from the page's own
    // width. A page 1000 px wide gets 200 px on each side.
    const int width = Responsive::windowWidth(this);
    // Desktop: the pages in the middle 60 % of the width.
    const int side = Responsive::isDesktop(width) ? this->width() / 5 : 0;
    m_previewArea->layout()->setContentsMargins(side, 0, side, 0);
}

void StatementPreviewPage::_close()
{
    // Closing removes the page from its parent Navigator; if the parent is not a Navigator,
    // nothing happens.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
