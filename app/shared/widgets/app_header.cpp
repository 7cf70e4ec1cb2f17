/*
 * Builds a header band: a row of leading button, centred title and trailing button above any added
 * child widgets, painted as a rounded band in m_color. _applyWindowClass() picks margins, corner
 * radius, button size and title font from the window width and runs again on every resize;
 * _elideTitle() shortens the title to the label's width and puts the full title in a tooltip.
 */
#include "shared/widgets/app_header.h"

#include "core/constants/app_theme.h"
#include "core/utils/responsive.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/band_shape.h"
#include "shared/widgets/elided_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AppHeader::AppHeader(const QString& title, AppHeaderButton* leading, AppHeaderButton* trailing,
                     const QList<QWidget*>& children, const QColor& color, QWidget* parent)
    : QWidget(parent), m_title(title), m_color(color), m_leading(leading), m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(12);

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    // A missing button leaves an empty slot as wide as a button.
    m_leadingSlot = leading ? static_cast<QWidget*>(leading) : new QWidget(this);
    m_trailingSlot = trailing ? static_cast<QWidget*>(trailing) : new QWidget(this);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("appHeaderTitle"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Ignored horizontal size lets a long title shrink instead of widening the header; elision
    // then fits the text.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_leadingSlot);
    row->addWidget(m_titleLabel, 1);
    row->addWidget(m_trailingSlot);
    m_layout->addLayout(row);
    for (QWidget* child : children)
        addChild(child);

    _applyWindowClass();
}

void AppHeader::setTitle(const QString& title)
{
    m_title = title;
    _elideTitle();
}

void AppHeader::addChild(QWidget* child)
{
    m_layout->addWidget(child);
}

void AppHeader::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const bool phone = Responsive::isMobile(width);
    const int padding = Responsive::horizontalPadding(width);
    m_layout->setContentsMargins(padding, Responsive::headerTopPadding(width), padding, phone ? 16 : 20);
    m_radius = phone ? 24 : 28;

    const int button = phone ? 40 : 44;
    for (AppHeaderButton* b : {m_leading, m_trailing}) {
        if (b)
            b->setDiameter(button);
    }
    // An empty slot takes the button size so the title stays centred between equal widths.
    if (!m_leading)
        m_leadingSlot->setFixedSize(button, button);
    if (!m_trailing)
        m_trailingSlot->setFixedSize(button, button);
    m_titleLabel->setFont(AppTheme::font(phone ? 18 : 20, QFont::Bold));
    m_titleLabel->setMinimumHeight(button);
    _elideTitle();
}

void AppHeader::_elideTitle()
{
    const QString shown = elidedText(m_titleLabel->fontMetrics(), m_title, std::max(0, m_titleLabel->width()));
    // Before the first layout the label's width is 0, so the full title is shown instead of an
    // elided one.
    m_titleLabel->setText(m_titleLabel->width() > 0 ? shown : m_title);
    // The tooltip appears only when elision shortened the title.
    m_titleLabel->setToolTip(shown != m_title ? m_title : QString());
}

void AppHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void AppHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The radius is capped at half the height, e.g. a 40 px band with radius 28 gets 20.
    const qreal radius = std::min<qreal>(m_radius, r.height() / 2);
    painter.fillPath(bandShape(r, radius), m_color);
}
