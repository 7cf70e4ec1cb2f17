/*
 * Builds the dialog for adding a named entry to a list, with an optional grade dropdown. "حفظ"
 * never closes the dialog itself; it only emits saveRequested with the name and the chosen grade
 * id. The caller then drives setBusy and closes the dialog. While busy, further saves and every
 * reject are ignored.
 */
#include "features/settings/presentation/widgets/add_list_entry_dialog.h"

#include "core/constants/app_colors.h"
#include "shared/widgets/form_dropdown.h"
#include "features/settings/presentation/widgets/settings_dialog_style.h"
#include "shared/widgets/custom_button.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

AddListEntryDialog::AddListEntryDialog(const QString& listTitle, bool withGrades, const QList<FormChoice>& gradeChoices,
                                       QWidget* parent)
    : QDialog(parent), m_listTitle(listTitle)
{
    SettingsDialogStyle::apply(this, QStringLiteral("addListEntryDialog"));
    const QString title = QStringLiteral("إضافة ") + listTitle;
    setWindowTitle(title);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("أدخل الاسم هنا..."));
    m_name->setMaxLength(100);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(10);
    layout->addWidget(SettingsDialogStyle::title(title, this));
    layout->addWidget(m_name);

    // The dropdown exists only when grades are both wanted and available. Otherwise m_grades stays
    // null and m_gradeId stays empty.
    if (withGrades && !gradeChoices.isEmpty()) {
        // Reads a choice key as a decimal integer. A key that does not parse yields an empty id
        // rather than 0.
        const auto idOf = [](const QString& key) {
            bool ok = false;
            const qint64 id = key.toLongLong(&ok);
            return ok ? std::optional<qint64>(id) : std::nullopt;
        };
        // Seeds the id from the first choice, which the dropdown also preselects, so a save
        // without any pick still carries that grade.
        m_gradeId = idOf(gradeChoices.first().key);
        m_grades = new FormDropdown(QStringLiteral("اختر الصف التابعة له *"), this);
        m_grades->setItems(gradeChoices, gradeChoices.first().key);
        // Copies idOf into the slot; each pick replaces m_gradeId, and an unreadable key clears
        // it.
        connect(m_grades, &FormDropdown::picked, this, [this, idOf](const QString& key) { m_gradeId = idOf(key); });
        layout->addWidget(m_grades);
    }

    m_save = SettingsDialogStyle::actionButton(QStringLiteral("حفظ"), AppColors::primary, this);
    m_save->setDefault(true); // Enter saves
    m_cancel = SettingsDialogStyle::cancelButton(this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // While busy, a second click or Enter emits nothing, so the same entry is not sent twice.
        if (!m_busy)
            Q_EMIT saveRequested(m_name->text(), m_gradeId);
    });
    // Goes through the overridden reject, so the busy guard also covers "إلغاء".
    connect(m_cancel, &QPushButton::clicked, this, &AddListEntryDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // Focused once shown (a window takes focus only then).
    QTimer::singleShot(0, m_name, [name = m_name] { name->setFocus(Qt::OtherFocusReason); });
}

// "حفظ" is not disabled but only set loading; its clicks are filtered by m_busy instead.
void AddListEntryDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_name->setEnabled(!busy);
    if (m_grades)
        m_grades->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_save->setLoading(busy);
}

void AddListEntryDialog::reject()
{
    // Escape and "إلغاء" both end here; neither closes the dialog while the caller's work is under
    // way.
    if (m_busy)
        return;
    QDialog::reject();
}
