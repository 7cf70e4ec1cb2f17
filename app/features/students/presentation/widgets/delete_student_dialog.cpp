/*
 * Builds the delete question: a title, a message naming the student, and the "إلغاء" and "حذف"
 * buttons. The buttons reject or accept the dialog, so the caller reads the answer from its
 * result. Cancel is the default button, so Enter keeps the student.
 */
#include "features/students/presentation/widgets/delete_student_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeleteStudentDialog::DeleteStudentDialog(const QString& fullName, QWidget* parent)
    : QDialog(parent), m_cancel(new QPushButton(QStringLiteral("إلغاء"), this)),
      m_delete(new QPushButton(QStringLiteral("حذف"), this))
{
    setObjectName(QStringLiteral("deleteStudentDialog"));
    setWindowTitle(QStringLiteral("تأكيد الحذف"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(340);
    // The selectors match the object names set on the dialog and the two buttons below; renaming
    // either side drops that styling.
    setStyleSheet(QStringLiteral(
                      "QDialog#deleteStudentDialog { background: %1; }"
                      "QPushButton { border-radius: 10px; padding: 8px 22px; font-size: 14px; font-weight: 600; }"
                      "QPushButton#cancelButton { background: transparent; color: %2; border: 1px solid %3; }"
                      "QPushButton#deleteButton { background: %4; color: white; border: none; }")
                      .arg(AppColors::surface.name(), AppColors::textSecondary.name(), AppColors::border.name(),
                           AppColors::error.name()));

    auto* title = new QLabel(QStringLiteral("تأكيد الحذف"), this);
    title->setFont(AppTheme::font(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    // The full name goes between the two fixed parts as given; an empty name still leaves the rest
    // of the sentence.
    auto* message = new QLabel(QStringLiteral("حذف بيانات ") + fullName + QStringLiteral(" نهائياً؟"), this);
    message->setFont(AppTheme::font(15));
    message->setWordWrap(true);
    message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));

    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_delete->setCursor(Qt::PointingHandCursor);
    // Turned off before cancel is made the default, so only the explicit default decides what
    // Enter does.
    m_cancel->setAutoDefault(false);
    // Enter keeps the student: deleting takes a deliberate choice.
    m_cancel->setDefault(true);
    // reject also runs for Escape and for closing the window, so each of these means keep the
    // student.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_delete, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_delete);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}
