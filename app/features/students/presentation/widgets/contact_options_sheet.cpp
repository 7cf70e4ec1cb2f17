#include "features/students/presentation/widgets/contact_options_sheet.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/app_icons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* entry(AppIcon icon, const QColor& color, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(AppIcons::icon(icon, color), text, parent);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(15, QFont::DemiBold));
    return button;
}

} // namespace

ContactOptionsSheet::ContactOptionsSheet(const QString& number, QWidget* host) : QWidget(host)
{
    setObjectName(QStringLiteral("contactOptionsSheet"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_DeleteOnClose);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("contactOptionsPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
                               "#contactOptionsPanel { background: %1; border-top-left-radius: 20px;"
                               " border-top-right-radius: 20px; }"
                               "QPushButton { text-align: right; padding: 12px 16px; border: none; border-radius: 12px;"
                               " color: %2; background: transparent; }"
                               "QPushButton:hover { background: %3; }")
                               .arg(AppColors::surface.name(), AppColors::textPrimary.name(),
                                    AppColors::background.name()));
    auto* title = new QLabel(NumberFormats::ltr(number), m_panel);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(AppTheme::font(16, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    m_call = entry(AppIcon::Phone, AppColors::primary, QStringLiteral("اتصال هاتفي"), m_panel);
    m_whatsApp = entry(AppIcon::Chat, AppColors::success, QStringLiteral("رسالة واتساب"), m_panel);
    m_copy = entry(AppIcon::Document, AppColors::textSecondary, QStringLiteral("نسخ الرقم"), m_panel);
    connect(m_call, &QPushButton::clicked, this, [this] { _choose(Option::Call); });
    connect(m_whatsApp, &QPushButton::clicked, this, [this] { _choose(Option::WhatsApp); });
    connect(m_copy, &QPushButton::clicked, this, [this] { _choose(Option::Copy); });

    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(16, 16, 16, 20);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(m_call);
    layout->addWidget(m_whatsApp);
    layout->addWidget(m_copy);

    host->installEventFilter(this);
    setGeometry(host->rect());
    show();
    raise();
    setFocus();
}

QPushButton* ContactOptionsSheet::button(Option option) const
{
    switch (option) {
    case Option::Call:
        return m_call;
    case Option::WhatsApp:
        return m_whatsApp;
    case Option::Copy:
        break;
    }
    return m_copy;
}

bool ContactOptionsSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ContactOptionsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void ContactOptionsSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel keeps to a readable width at the bottom, centred.
    const int width = std::min(this->width(), 520);
    const int height = m_panel->sizeHint().height();
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void ContactOptionsSheet::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void ContactOptionsSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ContactOptionsSheet::_choose(Option option)
{
    dismiss();
    Q_EMIT chosen(option);
}

void ContactOptionsSheet::dismiss()
{
    hide();
    close();
}
