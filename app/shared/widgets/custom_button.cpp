/*
 * A form button that, while loading, is disabled, gets restyled through a "loading" dynamic
 * property, and paints its normal bevel with a spinning white arc instead of the text. A looping
 * QVariantAnimation drives m_angle from 0 to 360, and each step repaints. setLoading starts and
 * stops the animation, and paintEvent chooses the plain or spinner drawing from m_loading.
 */
#include "shared/widgets/custom_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

CustomButton::CustomButton(const QString& text, std::function<void()> onPressed, bool isLoading,
                           QWidget* parent)
    : QPushButton(text, parent)
{
    setObjectName(QStringLiteral("customButton"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    // A loop count of -1 repeats forever, one full turn every 900 ms.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
    // An empty onPressed connects nothing, so clicks have no effect beyond the signal.
    if (onPressed)
        connect(this, &QPushButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
    setLoading(isLoading);
}

void CustomButton::setLoading(bool loading)
{
    m_loading = loading;
    setEnabled(!loading);
    // The style sheet keeps the primary fill while loading.
    setProperty("loading", loading);
    // Unpolish and then polish make the style sheet re-read the changed "loading" property;
    // without this the look would not follow the state.
    style()->unpolish(this);
    style()->polish(this);
    if (loading)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

QSize CustomButton::sizeHint() const
{
    // The width comes from the base button and the height is fixed at 52, in line with the Fixed
    // vertical size policy.
    return {QPushButton::sizeHint().width(), 52};
}

void CustomButton::paintEvent(QPaintEvent* event)
{
    if (!m_loading) {
        QPushButton::paintEvent(event);
        return;
    }
    // The button without its text, then the spinner in the middle.
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = 22;
    const QRectF spinner(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side);
    painter.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree, and a negative start turns clockwise. For example,
    // m_angle 90 starts the 270-degree arc at -1440.
    painter.drawArc(spinner, int(-m_angle * 16), 270 * 16);
}
