/*
 * Shows the receipt of a recorded payment as a card over the dimmed host, with close, share and
 * print buttons. The card is built once from PaymentReceiptInfo, and _showMoment fills in its date
 * and time. Printing and general sharing both render the visible card into an image through
 * _capture. Printing wraps that image in a one-page PDF with receiptPdf and hands it to a
 * PrintStep, which is the system print dialog unless setPrintStep replaced it. WhatsApp sharing
 * opens a link built from a parent's phone and the receipt details. _applyButtons sets the
 * buttons' loading look from the busy flags.
 */
#include "features/installments/presentation/widgets/receipt_dialog.h"

#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/entities/student.h"
#include "shared/formatters/number_formats.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/platform/dialog_wait.h"
#include "core/platform/platform_services.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "features/installments/presentation/widgets/receipt_texts.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/circular_progress_indicator.h"
#include "shared/widgets/options_sheet.h"
#include "shared/widgets/rounded_panel.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroTimer>

#include <chrono>
#include <stdexcept>

namespace {

const QString kLogoPath = QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png");
const QColor kShareBlue{0x19, 0x76, 0xD2};
const QColor kWhatsAppGreen{0x25, 0xA2, 0x4B};
constexpr int kMaxWidth = 500;

// Each label gets a transparent background so the rounded panel behind it shows through.
QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// A thin separating line in the border colour.
QWidget* line(QWidget* parent)
{
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setAttribute(Qt::WA_StyledBackground);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    return rule;
}

} // namespace

// ---- ReceiptActionButton ----

ReceiptActionButton::ReceiptActionButton(const QIcon& icon, const QString& caption, const QColor& fill,
                                         const QColor& content, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("receiptActionButton"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(caption);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(64);
    // White buttons get a 1px border in their content colour, while filled ones get none. The
    // pressed state uses the fill made darker(110).
    const bool white = fill == Qt::white;
    setStyleSheet(QStringLiteral("#receiptActionButton { background: %1; border: %2; border-radius: 12px; }"
                                 "#receiptActionButton:pressed { background: %3; }")
                      .arg(fill.name(), white ? QStringLiteral("1px solid %1").arg(content.name())
                                              : QStringLiteral("none"),
                           fill.darker(110).name()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(2);
    m_icon = new QLabel(this);
    m_icon->setPixmap(icon.pixmap(QSize(22, 22), devicePixelRatioF()));
    m_icon->setAlignment(Qt::AlignCenter);
    m_caption = textLabel(caption, 13, QFont::Bold, content, this);
    m_caption->setAlignment(Qt::AlignCenter);
    m_spinner = new CircularProgressIndicator(content, 22, this);
    m_spinner->hide();
    // The children ignore the mouse, so every click on them reaches the button itself.
    for (QWidget* part : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_caption),
                          static_cast<QWidget*>(m_spinner)})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_icon);
    layout->addWidget(m_caption);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
}

QString ReceiptActionButton::caption() const
{
    return m_caption->text();
}

void ReceiptActionButton::setLoading(bool loading)
{
    // Loading disables the button and swaps the icon and caption for the spinner, so a second
    // click cannot start the action again.
    m_loading = loading;
    setEnabled(!loading);
    m_icon->setVisible(!loading);
    m_caption->setVisible(!loading);
    m_spinner->setVisible(loading);
}

// The receipt of one of a student's stored payments, printed again: the
// payment's own amount, receipt number and date, and the time it was
// recorded when the stored date carries one; marked as a copy.
PaymentReceiptInfo reprintedReceipt(const Student& student, const PaymentEntry& payment)
{
    PaymentReceiptInfo info;
    info.installment.studentId = student.id;
    info.installment.studentFullName = student.fullName();
    info.installment.gradeLabel = student.gradeName();
    // The stored amount is cast to qint64, which drops any fraction, before it is formatted.
    info.amountText = NumberFormats::typedAmount(qint64(payment.amount));
    info.receiptNo = payment.receiptNumber.value_or(QString());
    info.fatherPhone = student.fatherPhone;
    info.motherPhone = student.motherPhone;
    // The first ten characters are read as an ISO day. A longer string is also tried as a full ISO
    // date-time. When that is valid, it supplies the recorded moment and replaces the day with the
    // local one.
    const QString date = payment.date.value_or(QString()).trimmed();
    info.paymentDate = QDate::fromString(date.left(10), Qt::ISODate);
    if (date.size() > 10) {
        const QDateTime moment = QDateTime::fromString(date, Qt::ISODateWithMs);
        if (moment.isValid()) {
            info.recordedAt = moment.toLocalTime();
            // The day is taken again from the local time, because converting to local time can
            // move the moment onto the neighbouring day.
            info.paymentDate = info.recordedAt->date();
        }
    }
    // A reprint is always a copy. The reprint flag also picks its own title in _buildCard.
    info.copy = true;
    info.reprint = true;
    return info;
}

// ---- ReceiptDialog ----

void ReceiptDialog::setPrintStep(PrintStep step)
{
    // Replaces the step that _printReceipt uses. An empty step falls back to
    // printWithSystemDialog.
    m_printStep = std::move(step);
}

ReceiptDialog::ReceiptDialog(PaymentReceiptInfo receipt, QWidget* host)
    : HostOverlay(host, 110), info(std::move(receipt))
{
    setObjectName(QStringLiteral("receiptDialog"));

    // The card and the buttons float over the dimmed window; no panel colour.
    m_panel = new QWidget(this);
    m_content = new QWidget;
    // Only the scroll area is made transparent, so the card and buttons float directly over the
    // dimmed window.
    addScrollingContent(m_panel, m_content)
        ->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    // The card is kept in m_card because capturing renders the card alone, without the buttons.
    m_card = _buildCard();
    layout->addWidget(m_card);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_close = new ReceiptActionButton(AppIcons::icon(AppIcon::Close, AppColors::onPrimary), QStringLiteral("إغلاق"),
                                      AppColors::error, AppColors::onPrimary, m_content);
    m_share = new ReceiptActionButton(AppIcons::icon(AppIcon::Share, kShareBlue), QStringLiteral("مشاركة"), Qt::white,
                                      kShareBlue, m_content);
    m_print = new ReceiptActionButton(AppIcons::icon(AppIcon::Print, AppColors::primary), QStringLiteral("طباعة"),
                                      Qt::white, AppColors::primary, m_content);
    for (ReceiptActionButton* button : {m_close, m_share, m_print})
        buttons->addWidget(button, 1);
    layout->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &ReceiptDialog::_close);
    connect(m_share, &QPushButton::clicked, this, &ReceiptDialog::_showShareOptions);
    connect(m_print, &QPushButton::clicked, this, [this] { _printReceipt(); });

    // _buildCard left the date and time labels empty; they are filled here.
    _showMoment();
    show();
    raise();
    setFocus();
}

ReceiptDialog* ReceiptDialog::open(QWidget* host, const PaymentReceiptInfo& info)
{
    return new ReceiptDialog(info, host);
}

QWidget* ReceiptDialog::_buildCard()
{
    auto* card = roundedPanel(QStringLiteral("receiptCard"), AppColors::surface, 20, m_content);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);

    m_logo = new QLabel(card);
    m_logo->setObjectName(QStringLiteral("receiptLogo"));
    m_logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);

    // A copy (the payment was recorded before) never says it was paid now.
    const QString titleText = !info.copy     ? QStringLiteral("تم تسديد الدفعة بنجاح")
                              : info.reprint ? QStringLiteral("إيصال دفعة مسجلة")
                                             : QStringLiteral("هذه الدفعة مسجلة مسبقاً");
    auto* title = textLabel(titleText, 18, QFont::Bold, info.copy ? AppColors::textPrimary : AppColors::success, card);
    title->setObjectName(QStringLiteral("receiptTitle"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    if (info.copy) {
        auto* copy = textLabel(QStringLiteral("نسخة"), 14, QFont::Bold, AppColors::error, card);
        copy->setObjectName(QStringLiteral("receiptCopyMark"));
        copy->setAlignment(Qt::AlignCenter);
        copy->setStyleSheet(QStringLiteral("color: %1; border: 2px solid %1; border-radius: 6px; padding: 2px 14px;")
                                .arg(AppColors::error.name()));
        layout->addWidget(copy, 0, Qt::AlignHCenter);
    }
    auto* number = textLabel(QStringLiteral("وصل قبض رقم: #") + info.receiptNo, 14, QFont::DemiBold,
                             AppColors::textSecondary, card);
    number->setObjectName(QStringLiteral("receiptNumber"));
    number->setAlignment(Qt::AlignCenter);
    layout->addWidget(number);

    auto* details = roundedPanel(QStringLiteral("receiptDetails"), AppColors::background, 12, card);
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(14, 6, 14, 6);
    detailsLayout->setSpacing(0);
    const auto value = [&](const QString& text, const char* name) {
        auto* label = textLabel(text, 14, QFont::Bold, AppColors::textPrimary, details);
        label->setObjectName(QLatin1String(name));
        label->setWordWrap(true);
        // AlignAbsolute keeps Left meaning the physical left, even inside the right-to-left
        // layout.
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter); // the far (left) end
        return label;
    };
    // Created empty and kept as members, so that _showMoment can set their text later.
    m_date = value({}, "receiptDate");
    m_time = value({}, "receiptTime");
    detailsLayout->addWidget(
        _detailRow(QStringLiteral("اسم الطالب:"), value(info.installment.studentFullName, "receiptStudent"), true));
    detailsLayout->addWidget(
        _detailRow(QStringLiteral("الصف:"), value(info.installment.gradeLabel, "receiptGrade"), true));
    detailsLayout->addWidget(_detailRow(QStringLiteral("التاريخ:"), m_date, true));
    // The last row has no line under it.
    detailsLayout->addWidget(_detailRow(QStringLiteral("الوقت:"), m_time, false));
    layout->addWidget(details);

    layout->addWidget(textLabel(QStringLiteral("البيان"), 13, QFont::Normal, AppColors::textMuted, card));
    auto* statement = textLabel(QStringLiteral("سداد رسوم دراسية"), 15, QFont::Bold, AppColors::textPrimary, card);
    statement->setObjectName(QStringLiteral("receiptStatement"));
    layout->addWidget(statement);

    auto* bar = roundedPanel(QStringLiteral("receiptAmountBar"), AppColors::primary, 12, card);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    barLayout->addWidget(textLabel(QStringLiteral("المبلغ المدفوع:"), 14, QFont::DemiBold, AppColors::onPrimary, bar));
    barLayout->addStretch(1);
    auto* amount = textLabel(info.amountText + QStringLiteral(" ل.س"), 18, QFont::Bold, AppColors::secondary, bar);
    amount->setObjectName(QStringLiteral("receiptAmount"));
    barLayout->addWidget(amount);
    layout->addWidget(bar);
    return card;
}

QWidget* ReceiptDialog::_detailRow(const QString& caption, QLabel* value, bool lineBelow)
{
    // The row is created in the value's parent, the details panel. Adding the value to the row's
    // layout then reparents it into the row.
    auto* row = new QWidget(value->parentWidget());
    auto* rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    auto* line1 = new QHBoxLayout;
    line1->setContentsMargins(0, 8, 0, 8);
    auto* label = textLabel(caption, 13, QFont::Normal, AppColors::textSecondary, row);
    line1->addWidget(label);
    line1->addSpacing(12);
    line1->addWidget(value, 1);
    rowLayout->addLayout(line1);
    if (lineBelow)
        rowLayout->addWidget(line(row));
    return row;
}

void ReceiptDialog::_showMoment()
{
    // The payment's own date and the moment the server recorded it; a
    // receipt printed or shared later (past midnight, days later) still shows
    // them. Without them, the moment the receipt opened.
    const QDateTime moment = info.recordedAt.value_or(Clock::now());
    // A valid payment date supplies the date line and borrows its time of day from moment.
    m_date->setText(ReceiptTexts::dateText(info.paymentDate.isValid() ? QDateTime(info.paymentDate, moment.time())
                                                                      : moment));
    m_time->setText(ReceiptTexts::timeText(moment));
}

void ReceiptDialog::_applyButtons()
{
    m_share->setLoading(_isSharingToWhatsApp);
    m_print->setLoading(_isPrinting);
}

OptionsSheet* ReceiptDialog::shareSheet() const
{
    if (!parentWidget())
        return nullptr;
    // The share sheet is created as a child of the host, not of this dialog. Only a visible direct
    // child named receiptShareSheet counts.
    for (OptionsSheet* sheet : parentWidget()->findChildren<OptionsSheet*>(QString(), Qt::FindDirectChildrenOnly))
        if (sheet->isVisible() && sheet->objectName() == QLatin1String("receiptShareSheet"))
            return sheet;
    return nullptr;
}

// ---- capture and print ----

QImage ReceiptDialog::captureCard() const
{
    // A hidden or zero-sized card gives a null image, which the callers treat as nothing to print
    // or share.
    if (!m_card->isVisible() || m_card->width() <= 0 || m_card->height() <= 0)
        return {};
    // Twice the screen's density, so the print is sharp.
    const qreal ratio = m_card->devicePixelRatioF() * 2;
    QImage image(m_card->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground, the transparent fill stays wherever the card does not paint,
    // such as its rounded corners.
    m_card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QCoro::Task<QImage> ReceiptDialog::_capture()
{
    QPointer<ReceiptDialog> self(this);
    // The card drawn with its latest state first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (!self)
        co_return QImage();
    co_return captureCard();
}

QSizeF ReceiptDialog::pageSizeFor(const QSize& pixels)
{
    // An empty size falls back to 800 × 1200. printWithSystemDialog inverts this factor to recover
    // the pixels: 800 px becomes 800 × 0.2645 / 2.5 = 84.64 points, and 84.64 × 2.5 / 0.2645 = 800
    // px.
    const QSize size = pixels.isEmpty() ? QSize(800, 1200) : pixels;
    return {size.width() * 0.2645 / 2.5, size.height() * 0.2645 / 2.5};
}

QByteArray ReceiptDialog::receiptPdf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The writer writes into the buffer. The inner scope ends the writer before the bytes are
    // returned.
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Vestra"));
        writer.setPageLayout(QPageLayout(
            QPageSize(pageSizeFor(image.size()), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF()));
        writer.setResolution(300);
        QPainter painter;
        // The throw reaches _printReceipt, which logs it and shows the print error.
        if (!painter.begin(&writer))
            throw std::runtime_error("the PDF document could not be started");
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect page = painter.viewport();
        QImage flat = image;
        // A ratio of 1 makes the size raw pixels. The image is then fitted to the page with its
        // aspect kept and centred both ways.
        flat.setDevicePixelRatio(1);
        const QSize fitted = flat.size().scaled(page.size(), Qt::KeepAspectRatio);
        const QRect target(page.x() + (page.width() - fitted.width()) / 2,
                           page.y() + (page.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(target, flat);
        painter.end();
    }
    return bytes;
}

QString ReceiptDialog::documentNameFor(const QString& receiptNo)
{
    // The receipt number goes into the file name as it is.
    return QStringLiteral("receipt_") + receiptNo + QStringLiteral(".pdf");
}

QCoro::Task<> ReceiptDialog::_printReceipt()
{
    // A second start while printing is ignored, on top of the disabled button.
    if (_isPrinting)
        co_return;
    _isPrinting = true;
    _applyButtons();
    QPointer<ReceiptDialog> self(this);
    const QString name = documentNameFor(info.receiptNo);
    const PrintStep step = m_printStep ? m_printStep : PrintStep(&ReceiptDialog::printWithSystemDialog);
    bool failed = false;
    try {
        const QImage image = co_await _capture();
        // A null capture skips printing silently, without an error notification.
        if (self && !image.isNull())
            co_await step(self, receiptPdf(image), name);
    } catch (const std::exception& error) {
        qCWarning(lcUi).noquote() << QStringLiteral("خطأ في الطباعة: ") + QString::fromUtf8(error.what());
        failed = true;
    }
    // If the dialog was closed during printing, the flags and the notification are skipped.
    if (!self)
        co_return;
    _isPrinting = false;
    _applyButtons();
    if (failed)
        showAppNotification(parentWidget(), QStringLiteral("تعذّرت الطباعة"), AppNotificationType::error);
}

QCoro::Task<> ReceiptDialog::printWithSystemDialog(QWidget* parent, QByteArray pdf, QString documentName)
{
    // The print dialog is parented to the top-level window. The QPointer becomes null if that
    // window is deleted while the dialog runs.
    QPointer<QWidget> owner(parent ? parent->window() : nullptr);
    // Buffer, document and printer are held in shared_ptr locals, so they stay alive across the
    // co_await on the dialog.
    auto buffer = std::make_shared<QBuffer>();
    buffer->setData(pdf);
    buffer->open(QIODevice::ReadOnly);
    auto document = std::make_shared<QPdfDocument>();
    document->load(buffer.get());
    // A PDF that fails to load or has no pages is thrown as an error, and _printReceipt reports
    // it.
    if (document->status() != QPdfDocument::Status::Ready || document->pageCount() < 1)
        throw std::runtime_error("the receipt document could not be read");

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    auto* dialog = new QPrintDialog(printer.get(), owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("طباعة الوصل"));
    // Page ranges are turned off, because the receipt PDF is drawn as a single page.
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    const int result = co_await awaitDialog(dialog);
    // Cancelling the dialog ends the task quietly, without an error.
    if (result != QDialog::Accepted)
        co_return;
    // Whatever paper was chosen: the one page, centred at the top and scaled
    // to fit. The page is the picture of the card; it is drawn back at the
    // density it was captured at (no finer detail exists), and the printer
    // scales it.
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw std::runtime_error("the printer could not be started");
    // The paint rectangle is moved to the origin and used as the area to draw in.
    const QRect paintRect = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(QPoint(0, 0), paintRect.size());
    const QSizeF points = document->pagePointSize(0);
    // The inverse of pageSizeFor: the page is rendered back at the pixel size it was captured at.
    const QSize captured = (points * (2.5 / 0.2645)).toSize();
    const QImage page = document->render(0, captured);
    if (page.isNull()) {
        painter.end();
        throw std::runtime_error("the receipt page could not be drawn");
    }
    const QSize fitted = captured.scaled(area.size(), Qt::KeepAspectRatio);
    // Centred across the page and aligned to its top.
    const QRect target(area.x() + (area.width() - fitted.width()) / 2, area.y(), fitted.width(), fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, page);
    if (!painter.end())
        throw std::runtime_error("the printer did not take the page");
}

// ---- share ----

void ReceiptDialog::_showShareOptions()
{
    QList<QString> phones;
    // The father's phone comes first when it is usable. father records whether index 0 is his, so
    // the labels stay right when only the mother's phone exists.
    if (ReceiptTexts::isUsablePhone(info.fatherPhone))
        phones.append(*info.fatherPhone);
    const bool father = !phones.isEmpty();
    if (ReceiptTexts::isUsablePhone(info.motherPhone))
        phones.append(*info.motherPhone);
    // With no usable phone, no sheet opens, not even the general share entry.
    if (phones.isEmpty()) {
        showAppNotification(parentWidget(), QStringLiteral("⚠️ لا توجد أرقام مسجلة لهذا الطالب لفتح الواتساب مباشرة."),
                            AppNotificationType::error);
        return;
    }
    auto* sheet = new OptionsSheet(QStringLiteral("خيارات المشاركة الذكية"), parentWidget());
    sheet->setObjectName(QStringLiteral("receiptShareSheet"));
    for (int index = 0; index < phones.size(); ++index) {
        const bool isFather = father && index == 0;
        // The phone as stored, kept left to right under the title.
        sheet->addEntry(AppIcon::Chat, kWhatsAppGreen,
                        (isFather ? QStringLiteral("إرسال الوصل للأب (واتساب)")
                                  : QStringLiteral("إرسال الوصل للأم (واتساب)"))
                            + u'\n' + QChar(0x202A) + phones[index] + QChar(0x202C));
    }
    sheet->addSeparator();
    sheet->addEntry(AppIcon::Share, kShareBlue, QStringLiteral("مشاركة عامة (تطبيقات أخرى)"));
    connect(sheet, &OptionsSheet::chosen, this, [this, phones](int index) {
        // Indexes below phones.size() are the phones in the order they were added; any other index
        // is the general share.
        if (index < phones.size())
            _shareToWhatsApp(phones[index]);
        else
            _shareGeneral();
    });
}

QCoro::Task<> ReceiptDialog::_shareGeneral()
{
    QPointer<ReceiptDialog> self(this);
    const QString text = QStringLiteral("وصل سداد طالب: ") + info.installment.studentFullName;
    QWidget* host = parentWidget();
    QPointer<QWidget> window(host);
    try {
        const QImage image = co_await _capture();
        if (!self || image.isNull())
            co_return;
        // The millisecond time in the file name keeps repeated shares from writing to the same
        // file.
        const QString path = QDir(PlatformServices::instance().temporaryDirectory())
                                 .filePath(QStringLiteral("receipt_%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
        if (!image.save(path, "PNG"))
            throw std::runtime_error(("the picture could not be written to " + path).toStdString());
        // Failures are only logged; a failed general share shows no notification.
        co_await PlatformServices::instance().shareFile(window ? window->window() : nullptr, path, text);
    } catch (const std::exception& error) {
        qCWarning(lcUi).noquote() << QStringLiteral("خطأ في المشاركة العامة: ") + QString::fromUtf8(error.what());
    }
}

void ReceiptDialog::_shareToWhatsApp(const QString& phone)
{
    // Ignored while an earlier open is still running.
    if (_isSharingToWhatsApp)
        return;
    _isSharingToWhatsApp = true;
    _applyButtons();
    const QUrl url = ReceiptTexts::whatsAppUrl(phone, info.installment.studentFullName, info.amountText, info.receiptNo);
    if (!PlatformServices::instance().openExternalLink(url)) {
        // The link is logged without its query part.
        qCWarning(lcUi).noquote() << QStringLiteral("خطأ في واتساب: ") + QStringLiteral("no program opened ")
                                         + url.toString(QUrl::RemoveQuery);
        showAppNotification(parentWidget(), QStringLiteral("تعذر فتح واتساب"), AppNotificationType::error);
    }
    // The flags are reset right after the open call returns, so the spinner shows only during that
    // call.
    _isSharingToWhatsApp = false;
    _applyButtons();
}

// ---- overlay ----

void ReceiptDialog::mousePressEvent(QMouseEvent* event)
{
    // A click beside the receipt does not close it.
    event->accept();
}

void ReceiptDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}

void ReceiptDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Logo: larger from tablet widths on.
    const int side = Responsive::isMobile(width()) ? 70 : 84;
    // Loaded once and shared by every dialog. A missing image falls back to the school icon.
    static const QPixmap original(kLogoPath);
    QPixmap logo = original;
    if (logo.isNull())
        logo = AppIcons::icon(AppIcon::School, AppColors::primary).pixmap(QSize(side, side), devicePixelRatioF());
    else
        logo = logo.scaled(QSize(side, side) * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    logo.setDevicePixelRatio(devicePixelRatioF());
    m_logo->setPixmap(logo);
    m_logo->setFixedSize(side, side);

    const int margin = 16;
    // Example: a 400 px wide overlay gives min(500, 368) = 368, and any overlay wider than 532 px
    // gives 500.
    const int panelWidth = std::min(kMaxWidth, this->width() - 2 * margin);
    // The content's heightForWidth is preferred when it reports one, since wrapped labels grow
    // taller at narrow widths. The height is capped at the overlay's height minus the margins, and
    // the panel is centred both ways.
    const int panelHeight = std::min(m_content->heightForWidth(panelWidth) > 0 ? m_content->heightForWidth(panelWidth)
                                                                                 : m_content->sizeHint().height(),
                                     this->height() - 2 * margin);
    m_panel->setGeometry((this->width() - panelWidth) / 2, (this->height() - panelHeight) / 2, panelWidth,
                         panelHeight);
}
