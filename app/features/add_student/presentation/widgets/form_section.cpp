/*
 * Builds a card with a rounded, bordered background, a top row holding a fixed 36×36 emoji badge
 * and a bold, word-wrapped title, and below it an empty vertical layout that callers fill through
 * `body()`.
 */
#include "features/add_student/presentation/widgets/form_section.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FormSection::FormSection(const QString& emoji, const QString& title, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("formSection"));
    // Without this attribute a plain QWidget subclass does not paint the style sheet's background
    // and border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#formSection { background: %1; border: 1px solid %2; border-radius: 16px; }"
                                 "QLabel#formSectionBadge { background: %3; border-radius: 10px; }")
                      .arg(AppColors::surface.name(), AppColors::border.name(),
                           QColor(0x14, 0x81, 0x75, 0x1A).name(QColor::HexArgb)));

    auto* badge = new QLabel(emoji, this);
    badge->setObjectName(QStringLiteral("formSectionBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(36, 36);
    badge->setFont(AppTheme::font(16));
    auto* heading = new QLabel(title, this);
    heading->setFont(AppTheme::font(16, QFont::Bold));
    heading->setWordWrap(true);
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(badge);
    // Stretch 1 gives the title all the remaining width, so a long title wraps instead of widening
    // the card.
    top->addWidget(heading, 1);

    // Created without a parent; adding it to the outer layout below takes it over.
    m_body = new QVBoxLayout;
    m_body->setSpacing(14);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 18);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(m_body);
}
