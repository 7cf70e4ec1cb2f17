/*
 * Asks a yes-or-no question with a coloured action button and "إلغاء". The action button only
 * emits confirmed, and the caller decides whether to accept at once or call setBusy while it
 * works. While busy, "إلغاء" is disabled, confirmed is not emitted again, and reject does nothing.
 */
#include "features/settings/presentation/widgets/confirm_dialog.h"

#include "features/settings/presentation/widgets/settings_dialog_style.h"
#include "shared/widgets/custom_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& confirmText,
                             const QColor& color, QWidget* parent)
    : QDialog(parent), m_text(text)
{
    SettingsDialogStyle::apply(this, QStringLiteral("confirmDialog"));
    setWindowTitle(title);

    m_confirm = SettingsDialogStyle::actionButton(confirmText, color, this);
    m_confirm->setObjectName(QStringLiteral("customButton"));
    m_cancel = SettingsDialogStyle::cancelButton(this);
    // Together with the next line, this makes Enter press "إلغاء" and never the action.
    m_cancel->setDefault(true);
    m_confirm->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // Blocks repeat emissions while the caller's work is running.
        if (!m_busy)
            Q_EMIT confirmed();
    });
    connect(m_cancel, &QPushButton::clicked, this, &ConfirmDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_confirm, 1);
    buttons->addWidget(m_cancel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);
    layout->addWidget(SettingsDialogStyle::title(title, this));
    layout->addWidget(SettingsDialogStyle::text(text, this));
    layout->addSpacing(8);
    layout->addLayout(buttons);
}

void ConfirmDialog::setBusy(bool busy)
{
    m_busy = busy;
    // The action button stays enabled but shows loading; its clicks are filtered by m_busy.
    m_cancel->setEnabled(!busy);
    m_confirm->setLoading(busy);
}

void ConfirmDialog::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}
