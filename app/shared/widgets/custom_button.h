#pragma once

#include <QPushButton>
#include <QVariantAnimation>

#include <functional>

// The main action button of a form: full width, primary colour, white
// semi-bold text. While loading it is disabled and shows a small white
// spinner instead of the text.
//
//   auto* submit = new CustomButton(QStringLiteral("تسجيل الدخول"), [this] { _submit(); });
//   submit->setLoading(true);
class CustomButton : public QPushButton {
    Q_OBJECT
public:
    CustomButton(const QString& text, std::function<void()> onPressed, bool isLoading = false,
                 QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_loading = false;
    qreal m_angle = 0;
    QVariantAnimation m_spin;
};
