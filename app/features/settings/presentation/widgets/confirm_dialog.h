#pragma once

#include <QColor>
#include <QDialog>

class CustomButton;
class QPushButton;

// A question with a filled action button (`confirmText` in `color`) and
// "إلغاء": sign-out ("تأكيد تسجيل الخروج") and deleting a list entry
// ("تأكيد الحذف"). The action button emits `confirmed`; the caller either
// accepts the dialog at once or sets it busy while it works (both buttons
// disabled, a spinner on the action button, so the work starts once).
// "إلغاء" and Escape reject it unless it is busy; a click outside does
// nothing. Enter is "إلغاء": the action takes a deliberate choice.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& confirmText, const QColor& color,
                  QWidget* parent = nullptr);

    QString text() const { return m_text; }
    CustomButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    void reject() override;

Q_SIGNALS:
    void confirmed();

private:
    QString m_text;
    CustomButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
};
