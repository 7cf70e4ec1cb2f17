#pragma once

#include <QWidget>

class QPushButton;

// The choices for a parent's number, as a sheet that rises from the bottom
// of `host` over a dimmed backdrop: "اتصال هاتفي", "رسالة واتساب" and "نسخ
// الرقم" (for a desktop without a telephone program). Choosing an entry
// closes the sheet first, then reports it; a click on the backdrop or
// Escape closes it without a choice. It deletes itself when closed.
class ContactOptionsSheet : public QWidget {
    Q_OBJECT
public:
    enum class Option { Call, WhatsApp, Copy };

    ContactOptionsSheet(const QString& number, QWidget* host);

    QPushButton* button(Option option) const;
    // Closes the sheet without a choice.
    void dismiss();

Q_SIGNALS:
    void chosen(Option option);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _choose(Option option);

    QWidget* m_panel = nullptr;
    QPushButton* m_call = nullptr;
    QPushButton* m_whatsApp = nullptr;
    QPushButton* m_copy = nullptr;
};
