#include "features/settings/presentation/pages/settings_constants_page.h"

#include "core/constants/app_colors.h"
#include "core/di/service_locator.h"
#include "core/platform/dialog_wait.h"
#include "core/routes/navigator.h"
#include "core/system_lists/app_constants_manager.h"
#include "core/system_lists/system_list_fallbacks.h"
#include "core/utils/json_text.h"
#include "core/utils/responsive.h"
#include "features/settings/domain/repositories/system_lists_repository.h"
#include "features/settings/presentation/widgets/add_list_entry_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/system_list_card.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"

#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>


namespace {

std::optional<SystemListsRepository::EditableList> editableList(const QString& title)
{
    if (title == SettingsConstantsPage::sectionsTitle)
        return SystemListsRepository::EditableList::Sections;
    if (title == SettingsConstantsPage::sectorsTitle)
        return SystemListsRepository::EditableList::Sectors;
    return std::nullopt;
}

} // namespace

SettingsConstantsPage::SettingsConstantsPage(QWidget* parent)
    : QWidget(parent), m_repository(sl<SystemListsRepository>())
{
    setObjectName(QStringLiteral("settingsConstantsPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("QWidget#settingsConstantsPage { background: %1; }").arg(AppColors::background.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("constantsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#constantsScroll, QWidget#constantsContent { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("constantsContent"));
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(content);
    column->setMaximumWidth(760);
    m_column = new QVBoxLayout(column);
    m_column->setSpacing(14);
    centred->addWidget(column);

    m_column->addWidget(_listSection(Card::Phases, QStringLiteral("المراحل التعليمية"), int(AppIcon::Institution), false));
    m_column->addWidget(_listSection(Card::Grades, QStringLiteral("الصفوف الدراسية"), int(AppIcon::Classroom), false));
    m_column->addWidget(_listSection(Card::Sections, sectionsTitle, int(AppIcon::People), true));
    m_column->addWidget(_listSection(Card::Sectors, sectorsTitle, int(AppIcon::Bus), true));
    m_column->addWidget(_listSection(Card::StudentStatuses, QStringLiteral("وضع الطالب"), int(AppIcon::Person), false));
    m_column->addWidget(_listSection(Card::Installments, QStringLiteral("عدد الأقساط"), int(AppIcon::NumberedList), false));
    m_column->addWidget(
        _listSection(Card::HealthStatuses, QStringLiteral("الوضع الصحي للطالب"), int(AppIcon::Hospital), false));
    m_column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    _loadData();
}

QList<Json> SettingsConstantsPage::gradeChoices(const QList<Json>& grades, const QList<Json>& phases)
{
    if (grades.isEmpty())
        return SystemListFallbacks::gradeChoices();
    QList<Json> choices;
    for (const Json& grade : grades) {
        QString name = jsonText(jsonMember(grade, "name"));
        const Json& stageId = jsonMember(grade, "stage_id");
        if (!stageId.is_null()) {
            const QString stageText = AppConstantsManager::idText(stageId);
            for (const Json& phase : phases) {
                if (AppConstantsManager::idText(jsonMember(phase, "id")) == stageText) {
                    name += QStringLiteral(" - ") + jsonText(jsonMember(phase, "name"));
                    break;
                }
            }
        }
        choices.append(Json{{"id", jsonMember(grade, "id")}, {"name", name.toStdString()}});
    }
    return choices;
}

QWidget* SettingsConstantsPage::_buildHeader()
{
    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));
    m_syncButton = new AppHeaderButton(AppIcon::Refresh, [this] { _syncData(); }, AppColors::secondary, Qt::white);
    m_syncButton->setToolTip(QStringLiteral("مزامنة القوائم من السيرفر"));
    m_header = new AppHeader(QStringLiteral("إدارة قوائم النظام"), back, m_syncButton);
    return m_header;
}

SystemListCard* SettingsConstantsPage::_listSection(Card which, const QString& title, int icon, bool editable)
{
    auto* card = new SystemListCard(title, AppIcon(icon), editable);
    m_cards[std::size_t(which)] = card;
    if (editable) {
        connect(card, &SystemListCard::addRequested, this, [this, title] { _showAddDialog(title); });
        connect(card, &SystemListCard::deleteRequested, this, [this, card](int row) { _confirmDelete(card, row); });
    }
    return card;
}

void SettingsConstantsPage::_loadData()
{
    phases = AppConstantsManager::stages();
    grades = AppConstantsManager::allGrades();
    sections = AppConstantsManager::allSections();
    sectors = AppConstantsManager::sectors();
    studentStatuses = AppConstantsManager::academicStatuses();
    installments = AppConstantsManager::installmentsOptions();
    healthStatuses = AppConstantsManager::healthStatuses();
    m_availableGradesForDropdown = gradeChoices(grades, phases);

    card(Card::Phases)->setEntries(phases);
    card(Card::Grades)->setEntries(grades);
    card(Card::Sections)->setEntries(sections);
    card(Card::Sectors)->setEntries(sectors);
    card(Card::StudentStatuses)->setEntries(studentStatuses);
    card(Card::Installments)->setEntries(installments);
    card(Card::HealthStatuses)->setEntries(healthStatuses);
}

void SettingsConstantsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        _close();
        return;
    }
    if (event->key() == Qt::Key_F5) {
        _syncData();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsConstantsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int padding = Responsive::horizontalPadding(this);
    m_column->setContentsMargins(padding, 20, padding, 24);
}

void SettingsConstantsPage::_close()
{
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}

void SettingsConstantsPage::_showAddDialog(const QString& listTitle)
{
    if (m_addDialog)
        return;
    auto* dialog = new AddListEntryDialog(listTitle, listTitle == sectionsTitle, m_availableGradesForDropdown, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<AddListEntryDialog> guard(dialog);
    connect(dialog, &AddListEntryDialog::saveRequested, this,
            [this, guard](const QString& name, const Json& gradeId) { _save(guard, name, gradeId); });
    m_addDialog = dialog;
    dialog->open();
}

QCoro::Task<> SettingsConstantsPage::_save(QPointer<AddListEntryDialog> dialog, QString name, Json gradeId)
{
    if (!dialog || dialog->isBusy())
        co_return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const QString listTitle = dialog->listTitle();
    if (listTitle == sectionsTitle && gradeId.is_null()) {
        showAppNotification(this, QStringLiteral("الرجاء اختيار الصف أولاً"), AppNotificationType::error);
        co_return;
    }
    const auto list = editableList(listTitle);
    if (!list)
        co_return; // only sections and sectors change on the server
    dialog->setBusy(true);
    QPointer<SettingsConstantsPage> self(this);
    const std::shared_ptr<SystemListsRepository> repository = m_repository;
    const Result<Unit> result = co_await repository->addEntry(*list, trimmed, gradeId);
    if (!self || !dialog)
        co_return;
    dialog->setBusy(false);
    if (!result) {
        showAppNotification(this, QStringLiteral("فشل الاتصال بالسيرفر"), AppNotificationType::error);
        co_return;
    }
    dialog->accept();
    _loadData();
    showAppNotification(this, QStringLiteral("تمت الإضافة للسيرفر بنجاح"), AppNotificationType::success);
}

QCoro::Task<> SettingsConstantsPage::_confirmDelete(SystemListCard* card, int row)
{
    if (m_deleteDialog || row < 0 || row >= card->entries().size()) {
        card->keepRow();
        co_return;
    }
    const Json entry = card->entries().at(row);
    const QString name = jsonText(jsonMember(entry, "name"));
    auto* dialog = new ConfirmDialog(QStringLiteral("تأكيد الحذف"),
                                     QStringLiteral("هل أنت متأكد من حذف \"") + name + QStringLiteral("\"؟"),
                                     QStringLiteral("حذف الآن"), AppColors::error, this);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &ConfirmDialog::confirmed, dialog, &QDialog::accept);
    m_deleteDialog = dialog;
    QPointer<SettingsConstantsPage> self(this);
    QPointer<SystemListCard> cardGuard(card);
    QPointer<ConfirmDialog> guard(dialog);
    const int answer = co_await awaitDialog(dialog);
    if (guard)
        guard->deleteLater();
    if (!self || !cardGuard)
        co_return;
    if (answer != QDialog::Accepted) {
        card->keepRow();
        co_return;
    }
    // The row asked about, even if the lists were read again meanwhile.
    const QString idText = AppConstantsManager::idText(jsonMember(entry, "id"));
    const QList<Json> shown = card->entries();
    for (int i = 0; i < shown.size(); ++i) {
        if (AppConstantsManager::idText(jsonMember(shown.at(i), "id")) == idText) {
            card->removeRow(i);
            break;
        }
    }
    _removeItemViaApi(card->title(), jsonMember(entry, "id"));
}

QCoro::Task<> SettingsConstantsPage::_removeItemViaApi(QString listTitle, Json id)
{
    const auto list = editableList(listTitle);
    bool ok = false;
    const qint64 number = AppConstantsManager::idText(id).toLongLong(&ok);
    QPointer<SettingsConstantsPage> self(this);
    bool removed = false;
    if (list && ok) {
        const std::shared_ptr<SystemListsRepository> repository = m_repository;
        removed = bool(co_await repository->removeEntry(*list, number));
    }
    if (!self)
        co_return;
    _loadData();
    if (removed)
        showAppNotification(this, QStringLiteral("تم الحذف بنجاح"), AppNotificationType::success);
    else
        showAppNotification(this, QStringLiteral("فشل الحذف من السيرفر"), AppNotificationType::error);
}

QCoro::Task<> SettingsConstantsPage::_syncData()
{
    if (m_syncing)
        co_return;
    m_syncing = true;
    m_syncButton->setBusy(true);
    QPointer<SettingsConstantsPage> self(this);
    const std::shared_ptr<SystemListsRepository> repository = m_repository;
    const Result<Unit> result = co_await repository->syncSystemConstants();
    if (!self)
        co_return;
    if (result) {
        _loadData();
        showAppNotification(this, QStringLiteral("تمت المزامنة وجلب القوائم من السيرفر بنجاح!"),
                            AppNotificationType::success);
    } else {
        showAppNotification(this, QStringLiteral("فشل الاتصال بالسيرفر للمزامنة، يرجى المحاولة لاحقاً"),
                            AppNotificationType::error);
    }
    m_syncing = false;
    m_syncButton->setBusy(false);
}
