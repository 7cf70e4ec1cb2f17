/*
 * Shows a frameless popup with the emblem, the program's name, its version and a short
 * description, plus a close button that accepts the dialog. The constructor stacks these widgets
 * in one centred column. showEvent re-centres the popup over its parent's top-level window each
 * time it appears. Because the background is translucent, paintEvent draws the rounded panel and
 * its border.
 */
#include "features/settings/presentation/widgets/about_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/settings/presentation/widgets/settings_dialog_style.h"
#include "shared/widgets/circular_image.h"
#include "shared/widgets/custom_button.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AboutDialog::AboutDialog(bool phone, QWidget* parent) : QDialog(parent)
{
    // Passes 320 as the minimum width instead of the style's default of 380, so the popup fits
    // narrow windows.
    SettingsDialogStyle::apply(this, QStringLiteral("aboutDialog"), 320);
    setWindowTitle(QStringLiteral("عن التطبيق"));
    // A popup closes on a click outside it; its panel is painted here.
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Keeps the corners outside the rounded panel drawn in paintEvent see-through instead of
    // filled with the window colour.
    setAttribute(Qt::WA_TranslucentBackground);
    // Caps the width so the wrapped description grows in height rather than stretching the popup
    // sideways.
    setMaximumWidth(420);

    auto* title = SettingsDialogStyle::title(QStringLiteral("عن التطبيق"), this);
    title->setAlignment(Qt::AlignCenter);
    auto* name = new QLabel(QStringLiteral("نظام إدارة المدرسة"), this);
    name->setFont(AppTheme::font(17, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::primary.name()));
    auto* version = new QLabel(QStringLiteral("الإصدار v2.0"), this);
    version->setFont(AppTheme::font(13));
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted.name()));
    auto* about = SettingsDialogStyle::text(
        QStringLiteral("تطبيق متكامل مصمم خصيصاً لإدارة شؤون الطلاب والأقساط المالية بكل سهولة، سرعة، وأمان تام ."),
        this);
    about->setAlignment(Qt::AlignCenter);

    m_close = SettingsDialogStyle::actionButton(QStringLiteral("إغلاق"), AppColors::primary, this);
    m_close->setObjectName(QStringLiteral("customButton"));
    m_close->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_close->setMinimumWidth(140);
    // Makes this the default button, so Enter accepts the popup as well.
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addSpacing(4);
    // The emblem is 80 px across when `phone` is set and 96 px otherwise.
    layout->addWidget(new CircularImage(imagePath, phone ? 80 : 96, AppColors::primary, this), 0, Qt::AlignHCenter);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(about);
    layout->addSpacing(8);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred over the window it belongs to.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
        // Sizes the popup before its centre is read, so rect() below gives the final size. Without
        // this the placement would use a stale size and come out off-centre.
        adjustSize();
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        // Moves the popup so its centre lands on the owner's centre. For example, owner centre
        // (600,400) and a 320×300 popup whose rect().center() is (159,149) gives a move to
        // (441,251).
        move(centre - rect().center());
    }
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    // Inset by half a pixel so the 1-pixel border stroke falls inside the widget and is not
    // clipped; the corner radius is 18.
    panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
    painter.fillPath(panel, AppColors::surface);
    painter.setPen(QPen(AppColors::border, 1));
    painter.drawPath(panel);
}
