/*
 * Shows one student's profile: a coloured header with actions, three money boxes, and four cards
 * (personal, contact, financial, payments) built from StudentProfileContent. The cards are laid
 * out in one column or two depending on window width. The page shares a StudentsBloc with the
 * screen that opened it: deleting sends DeleteStudent to it, and PaymentCorrectionDialog works
 * through the same bloc. After any correction answer the page closes and posts the outcome on the
 * window. Editing pushes the edit form, and a returned Student rebuilds the whole body through
 * _showStudent. Phone links open a ContactOptionsSheet whose choices call, open WhatsApp or copy
 * the number.
 */
#include "features/students/presentation/pages/student_detail_page.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/platform/platform_services.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "core/utils/responsive.h"
#include "core/utils/session_status.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/widgets/contact_options_sheet.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/payment_correction_dialog.h"
#include "features/students/presentation/widgets/student_avatar.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/payment_date_format.h"
#include "shared/formatters/phone_links.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/band_shape.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown when a correction fails with ErrorCode::receiptTaken, in place of the error text from the
// answer.
const QString kDuplicateReceipt = QStringLiteral("⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!");

// The primary-coloured block at the top with rounded lower corners.
class HeaderPanel : public QWidget {
public:
    using QWidget::QWidget;
    // Set by _applyWindowClass (24 on phones, 28 otherwise) and read at each paint.
    int radius = 28;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole widget is filled with the band shape over rect(); child widgets draw on top of
        // the primary colour.
        painter.fillPath(bandShape(rect(), radius), AppColors::primary);
    }
};

// Labels are transparent to mouse events, so a click on a label inside a payment row reaches the
// row button beneath it.
QLabel* label(const QString& text, int size, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setFont(AppTheme::font(size, weight));
    // HexArgb keeps the alpha in the style sheet; for example, the class line's 220 stays
    // translucent.
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A label for numbers, phones and dates: laid out left to right whatever
// the window's direction ("2024/09/01 - 10:15 ص" keeps its order).
QLabel* ltrLabel(const QString& text, int size, QFont::Weight weight, const QColor& color,
                 Qt::Alignment alignment)
{
    QLabel* l = label(text, size, weight, color);
    l->setLayoutDirection(Qt::LeftToRight);
    // AlignAbsolute makes left and right mean the screen's sides instead of swapping in a
    // right-to-left layout.
    l->setAlignment(alignment | Qt::AlignAbsolute | Qt::AlignVCenter);
    return l;
}

// True when any character lies in U+0600 to U+06FF. _infoLine uses it to keep Arabic values in the
// page's direction and to lay out everything else, such as dates or numbers, left to right.
bool hasArabic(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() >= 0x0600 && ch.unicode() <= 0x06FF; });
}

// The navigator that shows `page`, else the root one.
Navigator* navigatorOf(QWidget* page)
{
    // qobject_cast yields null for a missing or non-Navigator parent, and the root navigator is
    // used then; that may also be null.
    if (auto* navigator = qobject_cast<Navigator*>(page->parentWidget()))
        return navigator;
    return AppRouter::navigatorKey();
}

} // namespace

// The content is derived here from the student and the cached system lists, or from empty lists
// when there is no repository. _showStudent derives it again after an edit.
StudentDetailPage::StudentDetailPage(Student student, std::shared_ptr<StudentsBloc> bloc, StudentScreens screens,
                                     QWidget* parent)
    : QWidget(parent), m_student(std::move(student)), m_bloc(std::move(bloc)), m_screens(std::move(screens)),
      m_content(StudentProfileContent::of(m_student, m_screens.lists ? m_screens.lists->lists() : SystemLists{}))
{
    setObjectName(QStringLiteral("studentProfilePage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    // The scroll area must exist before _buildBody, which hands the new body to it.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("profileScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    _buildBody();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // Escape first dismisses an open contact sheet, and only then closes the page.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &StudentDetailPage::_onEscape);
    _applyWindowClass();
}

void StudentDetailPage::_buildBody()
{
    // A rebuild after editing would otherwise keep pointers to the rows, buttons and links of the
    // body the scroll area is about to delete.
    m_paymentRows.clear();
    m_receiptButtons.clear();
    m_phoneLinks.clear();
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("profileBody"));
    m_body->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 24);
    body->setSpacing(16);
    body->addWidget(_buildHeader());
    body->addWidget(_buildBoxes());
    // The order personal, contact, financial, payments is kept because _applyWindowClass places
    // cards in the grid by their index.
    m_cardWidgets = {_buildPersonalCard(), _buildContactCard(), _buildFinancialCard(), _buildPaymentsCard()};
    m_cards = new QGridLayout;
    m_cards->setSpacing(16);
    body->addLayout(m_cards);
    body->addStretch();
    // The scroll area deletes the body it showed before.
    m_scroll->setWidget(m_body);
    // Forces the next _applyWindowClass to place the new cards even when the window class has not
    // changed.
    m_laidOut = false;
}

void StudentDetailPage::_showStudent(Student student)
{
    m_student = std::move(student);
    m_content = StudentProfileContent::of(m_student, m_screens.lists ? m_screens.lists->lists() : SystemLists{});
    _buildBody();
    // Without this call the rebuilt cards would never be added to the grid or sized for the
    // window.
    _applyWindowClass();
}

ContactOptionsSheet* StudentDetailPage::contactSheet() const
{
    return m_sheet;
}

QString StudentDetailPage::_formatPaymentDate(const QString& text)
{
    return formatPaymentDate(text);
}

QWidget* StudentDetailPage::_buildHeader()
{
    auto* panel = new HeaderPanel;
    m_headerPanel = panel;
    m_back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    m_back->setToolTip(QStringLiteral("رجوع"));
    m_statement = new AppHeaderButton(AppIcon::Document, [this] { _openStatement(); });
    m_statement->setToolTip(QStringLiteral("كشف الحساب"));
    m_edit = new AppHeaderButton(AppIcon::Edit, [this] { _openEdit(); });
    m_edit->setToolTip(QStringLiteral("تعديل بيانات الطالب"));
    // Hidden by _applyWindowClass except on desktop widths for an administrator.
    m_delete = new AppHeaderButton(AppIcon::Delete, [this] { _confirmDelete(); }, Qt::white, AppColors::error);
    m_delete->setToolTip(QStringLiteral("حذف الطالب"));

    auto* title = label(QStringLiteral("ملف الطالب"), 20, QFont::Bold, Qt::white);
    title->setAlignment(Qt::AlignCenter);
    // The back button and the three actions sit in slots of equal width, so
    // the title stays centred.
    m_leadingSlot = new QWidget;
    auto* leading = new QHBoxLayout(m_leadingSlot);
    leading->setContentsMargins(0, 0, 0, 0);
    leading->addWidget(m_back);
    leading->addStretch();
    m_trailingSlot = new QWidget;
    auto* trailing = new QHBoxLayout(m_trailingSlot);
    trailing->setContentsMargins(0, 0, 0, 0);
    trailing->setSpacing(8);
    trailing->addStretch();
    trailing->addWidget(m_statement);
    trailing->addWidget(m_edit);
    trailing->addWidget(m_delete);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_leadingSlot);
    row->addWidget(title, 1);
    row->addWidget(m_trailingSlot);

    AvatarStyle style;
    style.borderColor = QColor(255, 255, 255, 102);
    style.borderWidth = 3;
    style.borderRadius = 28;
    // The initial 100-pixel avatar is resized to 80 on phones by _applyWindowClass.
    m_avatar = new StudentAvatar(AvatarSource::of(m_student), 100, style);

    auto* name = label(m_student.fullName(), 22, QFont::Bold, Qt::white);
    name->setObjectName(QStringLiteral("profileName"));
    name->setAlignment(Qt::AlignCenter);
    name->setWordWrap(true);

    auto* layout = new QVBoxLayout(panel);
    layout->setSpacing(8);
    layout->addLayout(row);
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    layout->addWidget(name);
    // The class line is left out when the content has none, so no empty row takes space.
    if (!m_content.classLine.isEmpty()) {
        auto* classLine = label(m_content.classLine, 14, QFont::Normal, QColor(255, 255, 255, 220));
        classLine->setObjectName(QStringLiteral("profileClassLine"));
        classLine->setAlignment(Qt::AlignCenter);
        classLine->setWordWrap(true);
        layout->addWidget(classLine);
    }
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    chips->addStretch();
    for (const QString& text : std::as_const(m_content.chips)) {
        auto* chip = label(text, 12, QFont::DemiBold, Qt::white);
        chip->setObjectName(QStringLiteral("profileChip"));
        chip->setStyleSheet(QStringLiteral("color: white; background: rgba(255,255,255,51); border-radius: 11px;"
                                           " padding: 2px 12px;"));
        chips->addWidget(chip);
    }
    chips->addStretch();
    layout->addLayout(chips);
    return panel;
}

QWidget* StudentDetailPage::_buildBoxes()
{
    auto* row = new QWidget;
    m_boxes = row;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(12);
    // Adds a framed caption and value to the row. Only the balance box hands out its labels,
    // through captionOut and valueOut, since its caption and colour come from the content.
    const auto box = [&](const QString& caption, const QString& value, const QColor& color, QLabel** captionOut,
                         QLabel** valueOut) {
        auto* frame = new QFrame;
        frame->setObjectName(QStringLiteral("profileBox"));
        frame->setStyleSheet(QStringLiteral("#profileBox { background: white; border-radius: 16px; }"));
        auto* column = new QVBoxLayout(frame);
        column->setContentsMargins(8, 12, 8, 12);
        column->setSpacing(4);
        auto* captionLabel = label(caption, 13, QFont::Normal, AppColors::textMuted);
        captionLabel->setAlignment(Qt::AlignCenter);
        // Box values are amounts, so they are laid out left to right and centred.
        auto* valueLabel = ltrLabel(value, 17, QFont::Bold, color, Qt::AlignHCenter);
        column->addWidget(captionLabel);
        column->addWidget(valueLabel);
        if (captionOut)
            *captionOut = captionLabel;
        if (valueOut)
            *valueOut = valueLabel;
        layout->addWidget(frame, 1);
    };
    box(QStringLiteral("إجمالي المطلوب"), m_content.netDueText, AppColors::textPrimary, nullptr, nullptr);
    box(QStringLiteral("المسدّد"), m_content.paidText, AppColors::success, nullptr, nullptr);
    box(m_content.balanceLabel, m_content.balanceText, m_content.balanceColor, &m_balanceCaption, &m_balanceValue);
    return row;
}

QWidget* StudentDetailPage::_card(const QString& title, const QList<QWidget*>& lines)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("profileCard"));
    card->setStyleSheet(QStringLiteral("#profileCard { background: white; border-radius: 16px; }"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    auto* heading = label(title, 15, QFont::Bold, AppColors::primary);
    layout->addWidget(heading);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    layout->addWidget(rule);
    for (QWidget* line : lines)
        layout->addWidget(line);
    layout->addStretch();
    return card;
}

QWidget* StudentDetailPage::_infoLine(const ProfileInfoLine& line)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(label(line.label, 14, QFont::Normal, AppColors::textMuted));
    layout->addStretch();
    // Arabic values keep the page's direction. Others, such as a date or phone number, are forced
    // left to right so their parts do not reorder.
    QLabel* value = hasArabic(line.value)
                        ? label(line.value, 14, QFont::DemiBold, AppColors::textPrimary)
                        : ltrLabel(line.value, 14, QFont::DemiBold, AppColors::textPrimary, Qt::AlignLeft);
    value->setWordWrap(true);
    layout->addWidget(value, 0);
    return row;
}

QWidget* StudentDetailPage::_phoneLine(const ProfileInfoLine& line)
{
    // Lines not marked as phones render as ordinary info lines, so the contact card can mix both.
    if (!line.isPhone)
        return _infoLine(line);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(label(line.label, 14, QFont::Normal, AppColors::textMuted));
    layout->addStretch();
    // The button shows the number wrapped by NumberFormats::ltr, while the click passes the
    // unwrapped line.value to the sheet.
    auto* link = new QPushButton(NumberFormats::ltr(line.value));
    link->setObjectName(QStringLiteral("phoneLink"));
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    QFont font = AppTheme::font(14, QFont::DemiBold);
    font.setUnderline(true);
    link->setFont(font);
    link->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; border: none; background: transparent;"
                                       " padding: 0; }"));
    // Copied into the lambda, so the click no longer depends on m_content, which a later
    // _showStudent replaces.
    const QString number = line.value;
    connect(link, &QPushButton::clicked, this, [this, number] { _showContactOptions(number); });
    m_phoneLinks.append(link);
    layout->addWidget(link);
    return row;
}

QWidget* StudentDetailPage::_buildPersonalCard()
{
    QList<QWidget*> lines;
    for (const ProfileInfoLine& line : std::as_const(m_content.personal))
        lines.append(_infoLine(line));
    return _card(QStringLiteral("📋 البيانات الشخصية"), lines);
}

QWidget* StudentDetailPage::_buildContactCard()
{
    QList<QWidget*> lines;
    for (const ProfileInfoLine& line : std::as_const(m_content.contact))
        lines.append(_phoneLine(line));
    return _card(QStringLiteral("📞 بيانات التواصل"), lines);
}

QWidget* StudentDetailPage::_buildFinancialCard()
{
    QList<QWidget*> lines;
    for (const ProfileInfoLine& line : std::as_const(m_content.financial))
        lines.append(_infoLine(line));
    return _card(QStringLiteral("💰 تفاصيل مالية"), lines);
}

QWidget* StudentDetailPage::_buildPaymentsCard()
{
    // Corrections are an administrator's: a clerk sees the payments only.
    const bool admin = _mayAdminister();
    QList<QWidget*> lines;
    // With no payments a placeholder is shown; voided rows below it can still follow.
    if (m_content.payments.isEmpty()) {
        auto* none = label(QStringLiteral("لا توجد دفعات مسجلة"), 14, QFont::Normal, AppColors::textMuted);
        none->setObjectName(QStringLiteral("noPayments"));
        none->setAlignment(Qt::AlignCenter);
        lines.append(none);
    }
    for (qsizetype i = 0; i < m_content.payments.size(); ++i) {
        const ProfilePaymentRow& payment = m_content.payments.at(i);
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("paymentRow"));
        // Every payment row is a button, but the cursor, tooltip and clicked connection all depend
        // on admin, so only an administrator's row opens a correction.
        row->setCursor(admin ? Qt::PointingHandCursor : Qt::ArrowCursor);
        row->setToolTip(admin ? QStringLiteral("تعديل الدفعة") : QString());
        // The last row has no bottom border. With three payments, rows 0 and 1 get a 1px line and
        // row 2 gets 0.
        const bool last = i == m_content.payments.size() - 1;
        row->setStyleSheet(QStringLiteral("#paymentRow { background: transparent; border: none; border-radius: 0;"
                                          " border-bottom: %1px solid %2; text-align: right; }"
                                          "#paymentRow:hover { background: %3; }")
                               .arg(last ? 0 : 1)
                               .arg(AppColors::border.name(), AppColors::background.name()));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        auto* dates = new QVBoxLayout;
        dates->setSpacing(0);
        dates->addWidget(ltrLabel(payment.date, 14, QFont::DemiBold, AppColors::textPrimary, Qt::AlignRight));
        if (payment.receipt)
            dates->addWidget(label(*payment.receipt, 12, QFont::Normal, AppColors::textMuted));
        layout->addLayout(dates);
        layout->addStretch();
        // "600,000 ل.س": the number, then the currency, in reading order.
        layout->addWidget(label(payment.amount, 15, QFont::Bold, AppColors::success));
        // The raw entry is kept for the lambdas; _editPayment parses it with PaymentEntry::parse.
        const QString entry = payment.entry;
        // The payment's receipt again, as a copy (print, share, WhatsApp).
        if (m_screens.receipt) {
            auto* receipt = new QToolButton(row);
            receipt->setObjectName(QStringLiteral("paymentReceiptButton"));
            receipt->setIcon(AppIcons::icon(AppIcon::Print, AppColors::primary));
            receipt->setIconSize(QSize(20, 20));
            receipt->setAutoRaise(true);
            receipt->setCursor(Qt::PointingHandCursor);
            receipt->setToolTip(QStringLiteral("الإيصال"));
            receipt->setAccessibleName(QStringLiteral("الإيصال"));
            connect(receipt, &QToolButton::clicked, this, [this, entry] { m_screens.receipt(this, m_student, entry); });
            layout->addSpacing(6);
            layout->addWidget(receipt);
            m_receiptButtons.append(receipt);
        }
        // QPushButton computes its size hint from its own text, not from the layout set on it, so
        // the row's minimum height comes from the layout to keep its labels from being clipped.
        row->setMinimumHeight(layout->sizeHint().height());
        if (admin)
            connect(row, &QPushButton::clicked, this, [this, entry] { _editPayment(entry); });
        m_paymentRows.append(row);
        lines.append(row);
    }
    // Voided payments: listed, struck through, with the reason; they cannot
    // be corrected and have no receipt to print.
    for (const ProfileVoidedRow& voided : std::as_const(m_content.voided)) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("voidedPaymentRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 8, 4, 8);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        QLabel* date = ltrLabel(voided.date, 14, QFont::Normal, AppColors::textMuted, Qt::AlignRight);
        QFont struck = date->font();
        struck.setStrikeOut(true);
        date->setFont(struck);
        texts->addWidget(date);
        // An empty receipt adds no line, so the reason follows the date directly.
        if (!voided.receipt.isEmpty())
            texts->addWidget(label(voided.receipt, 12, QFont::Normal, AppColors::textMuted));
        QLabel* reason = label(voided.reason, 12, QFont::DemiBold, AppColors::error);
        reason->setObjectName(QStringLiteral("voidReason"));
        reason->setWordWrap(true);
        texts->addWidget(reason);
        layout->addLayout(texts, 1);
        QLabel* amount = label(voided.amount, 15, QFont::Bold, AppColors::textMuted);
        QFont struckAmount = amount->font();
        struckAmount.setStrikeOut(true);
        amount->setFont(struckAmount);
        layout->addWidget(amount);
        lines.append(row);
    }
    // The title mentions tapping to edit only for administrators, matching the rows' behaviour.
    return _card(admin ? QStringLiteral("📅 سجل الدفعات (اضغط للتعديل)") : QStringLiteral("📅 سجل الدفعات"), lines);
}

bool StudentDetailPage::_mayAdminister() const
{
    // With no session status, the user counts as an administrator.
    return !m_screens.status || m_screens.status->mayAdminister();
}

void StudentDetailPage::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const bool phone = Responsive::isMobile(width);
    const bool desktop = Responsive::isDesktop(width);
    const int padding = Responsive::horizontalPadding(width);

    auto* header = static_cast<HeaderPanel*>(m_headerPanel);
    header->radius = phone ? 24 : 28;
    header->layout()->setContentsMargins(padding, Responsive::headerTopPadding(width), padding, phone ? 18 : 24);
    const int button = phone ? 40 : 44;
    for (AppHeaderButton* b : {m_back, m_statement, m_edit, m_delete})
        b->setDiameter(button);
    // On narrower windows delete stays hidden, so the trailing slot holds two buttons.
    m_delete->setVisible(desktop && _mayAdminister());
    // Both slots get the trailing actions' width so the title stays centred. On desktop with
    // 44-pixel buttons that is 3×44 + 2×8 = 148; on a phone with 40-pixel buttons it is 2×40 + 8 =
    // 88.
    const int actions = (desktop ? 3 : 2) * button + (desktop ? 2 : 1) * 8;
    m_leadingSlot->setFixedWidth(actions);
    m_trailingSlot->setFixedWidth(actions);

    m_avatar->setAvatarSize(phone ? 80 : 100);
    AvatarStyle style;
    style.borderColor = QColor(255, 255, 255, 102);
    style.borderWidth = 3;
    style.borderRadius = phone ? 24 : 28;
    m_avatar->setStyle(style);

    m_boxes->layout()->setContentsMargins(padding, 0, padding, 0);
    m_cards->setContentsMargins(padding, 0, padding, 0);
    // The grid is rebuilt only after a new body or when the desktop class flips, so resizes within
    // one class skip the remove and add work.
    if (m_laidOut && desktop == m_sideBySide)
        return;
    m_laidOut = true;
    m_sideBySide = desktop;
    for (QWidget* card : std::as_const(m_cardWidgets))
        m_cards->removeWidget(card);
    // On desktop, card i goes to row i/2, column i%2: personal and contact on row 0, financial and
    // payments on row 1. Otherwise each card gets its own row in column 0.
    for (int i = 0; i < m_cardWidgets.size(); ++i) {
        if (desktop)
            m_cards->addWidget(m_cardWidgets.at(i), i / 2, i % 2);
        else
            m_cards->addWidget(m_cardWidgets.at(i), i, 0);
    }
    m_cards->setColumnStretch(0, 1);
    // In one-column mode column 1 gets no stretch, so column 0 takes the whole width.
    m_cards->setColumnStretch(1, desktop ? 1 : 0);
}

void StudentDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void StudentDetailPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _applyWindowClass();
}

void StudentDetailPage::_editPayment(const QString& entry)
{
    const PaymentEntry payment = PaymentEntry::parse(entry);
    // A payment without a non-blank id cannot be sent for correction, so the user is asked to
    // refresh instead of seeing the dialog.
    if (!payment.id || payment.id->trimmed().isEmpty()) {
        showAppNotification(this, QStringLiteral("لا يمكن تعديل هذه الدفعة، يرجى تحديث الصفحة"),
                            AppNotificationType::error);
        return;
    }
    auto* dialog = new PaymentCorrectionDialog(*payment.id, payment.amount, payment.receiptNumber.value_or(QString()),
                                               m_bloc, this);
    // The dialog deletes itself on close, so this page keeps no pointer to it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &PaymentCorrectionDialog::answered, this,
            [this, dialog](bool done, const QString& error, ErrorCode code) {
                // The dialog is asked at answer time whether it was voiding, since the same dialog
                // handles both correction and voiding.
                _onCorrectionAnswered(done, error, code, dialog->isVoiding());
            });
    dialog->open();
}

void StudentDetailPage::_onCorrectionAnswered(bool corrected, const QString& error, ErrorCode code, bool voided)
{
    // The notice belongs to the window: the profile closes first.
    QWidget* window = this->window();
    // Every answer, success or failure, closes the profile before the notice is shown.
    _close();
    // Success messages differ for voiding and correcting; a taken receipt number gets
    // kDuplicateReceipt; any other failure shows the error text it came with.
    if (corrected) {
        showAppNotification(window,
                            voided ? QStringLiteral("تم إلغاء الدفعة، وبقيت في السجل دون أن تدخل في أي مجموع")
                                   : QStringLiteral("تم تحديث الدفعة وحسابات الطالب بنجاح!"),
                            AppNotificationType::success);
    } else if (code == ErrorCode::receiptTaken) {
        showAppNotification(window, kDuplicateReceipt, AppNotificationType::error);
    } else {
        showAppNotification(window, error, AppNotificationType::error);
    }
}

void StudentDetailPage::_showContactOptions(const QString& number)
{
    // Only one sheet at a time: an open one is dismissed before the next is made.
    if (m_sheet)
        m_sheet->dismiss();
    auto* sheet = new ContactOptionsSheet(number, this);
    m_sheet = sheet;
    connect(sheet, &ContactOptionsSheet::chosen, this, [this, number](ContactOptionsSheet::Option option) {
        switch (option) {
        case ContactOptionsSheet::Option::Call:
            _makeCall(number);
            break;
        case ContactOptionsSheet::Option::WhatsApp:
            _openWhatsApp(number);
            break;
        case ContactOptionsSheet::Option::Copy:
            _copyNumber(number);
            break;
        }
    });
}

void StudentDetailPage::_makeCall(const QString& number)
{
    // When the telephone link opens, nothing more is done.
    if (PlatformServices::instance().openExternalLink(PhoneLinks::telephoneUrl(number)))
        return;
    // No telephone program on this desktop: the number is ready to dial
    // from another device.
    _copyNumber(number);
}

void StudentDetailPage::_openWhatsApp(const QString& number)
{
    // Guarded after the external call, so no notification is posted on a page deleted meanwhile.
    QPointer<StudentDetailPage> self(this);
    const bool opened = PlatformServices::instance().openExternalLink(PhoneLinks::whatsAppChatUrl(number));
    if (!opened && self)
        showAppNotification(this, QStringLiteral("واتساب غير مثبت"), AppNotificationType::error);
}

void StudentDetailPage::_copyNumber(const QString& number)
{
    // The dialable form is both copied and shown in the confirmation.
    PlatformServices::instance().copyToClipboard(PhoneLinks::dialable(number));
    showAppNotification(this, QStringLiteral("تم نسخ الرقم ") + NumberFormats::ltr(PhoneLinks::dialable(number)),
                        AppNotificationType::info);
}

void StudentDetailPage::_confirmDelete()
{
    auto* dialog = new DeleteStudentDialog(m_student.fullName(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this](int result) {
        // Only an accepted dialog deletes. The event goes to the shared bloc, and the profile
        // closes without waiting for the server; a refusal then reaches the opening screen as
        // StudentsError.
        if (result != QDialog::Accepted)
            return;
        m_bloc->add(DeleteStudent{m_student.id});
        _close();
    });
    dialog->open();
}

void StudentDetailPage::_openStatement()
{
    Navigator* navigator = navigatorOf(this);
    // Without a navigator or a statement factory the button does nothing.
    if (!navigator || !m_screens.statement)
        return;
    // A plain push: the statement returns no result for this page to act on.
    navigator->push(m_screens.statement(m_student));
}

QCoro::Task<> StudentDetailPage::_openEdit()
{
    // The edit form may outlive this page, so after the co_await it is reached only through this
    // QPointer.
    QPointer<StudentDetailPage> self(this);
    Navigator* navigator = navigatorOf(this);
    // Without a navigator or an edit form factory, editing does nothing.
    if (!navigator || !m_screens.editForm)
        co_return;
    const QVariant saved = co_await navigator->pushForResult(m_screens.editForm(m_student));
    // Back on this profile: saved, it shows the student as the server now
    // has it (the lists underneath reload on the change themselves); closed
    // without saving, nothing changed.
    if (self && saved.canConvert<Student>())
        self->_showStudent(saved.value<Student>());
}

void StudentDetailPage::_onEscape()
{
    // An open contact sheet takes the first Escape; the page stays.
    if (m_sheet) {
        m_sheet->dismiss();
        return;
    }
    _close();
}

void StudentDetailPage::_close()
{
    // Only a page inside a Navigator can close itself; otherwise back, Escape and a correction
    // answer leave it open.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
