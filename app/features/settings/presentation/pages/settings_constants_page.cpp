/*
 * Shows the school's system lists in seven cards, filled from the repository's stored lists by
 * _loadData. _loadData runs at construction, on the repository's changed signal, and after each
 * add, delete or synchronisation. Only the sections and sectors cards edit the server: an add goes
 * from the card through AddListEntryDialog to _save and addEntry. A delete goes through a
 * ConfirmDialog, removes the row at once, then calls removeEntry in _removeItemViaApi and reloads.
 * m_addDialog, m_deleteDialog and m_syncing block a second dialog or synchronisation, and QPointer
 * guards end a coroutine quietly when the page or dialog is deleted during an await.
 */
#include "features/settings/presentation/pages/settings_constants_page.h"

#include "core/constants/app_colors.h"
#include "core/platform/dialog_wait.h"
#include "core/routes/navigator.h"
#include "core/utils/responsive.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "features/settings/presentation/widgets/add_list_entry_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/system_list_card.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"

#include <QHash>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>


namespace {

// The five read-only cards give nothing, which _save and _removeItemViaApi take as nothing to
// send.
std::optional<SystemListsRepository::EditableList> editableList(SettingsConstantsPage::Card card)
{
    if (card == SettingsConstantsPage::Card::Sections)
        return SystemListsRepository::EditableList::Sections;
    if (card == SettingsConstantsPage::Card::Sectors)
        return SystemListsRepository::EditableList::Sectors;
    return std::nullopt;
}

// The server's own words when it refused with a reason (a section that
// exists, a sector still in use); otherwise `fallback` (no connection, a
// server error, a failed synchronisation).
QString refusalText(const Failure& failure, const QString& fallback)
{
    // The codes below mean the server gave no usable reason. Any other code, such as a validation
    // refusal, shows the failure's message unless it is blank.
    switch (failure.code) {
    case ErrorCode::none:
    case ErrorCode::offline:
    case ErrorCode::internal:
    case ErrorCode::busy:
    case ErrorCode::unauthenticated:
        return fallback;
    default:
        return failure.message.trimmed().isEmpty() ? fallback : failure.message;
    }
}

// The school's sections named with their grade ("أول - شعبة 1"): about
// thirty rows would otherwise read "شعبة 1" / "شعبة 2". A section whose
// grade is not in the list keeps its own name.
QList<FormChoice> sectionEntries(const SystemLists& lists)
{
    // Maps grade id to name; when an id repeats, the later grade's name replaces the earlier one.
    QHash<qint64, QString> gradeNames;
    for (const GradeItem& grade : lists.grades)
        gradeNames.insert(grade.id, grade.name);
    QList<FormChoice> entries;
    for (const SectionItem& section : lists.sections) {
        const auto grade = gradeNames.constFind(section.gradeId);
        // E.g. a section named S whose gradeId matches grade G becomes "G - S", keyed by the
        // section's id.
        const QString name = grade == gradeNames.constEnd()
                                 ? section.name
                                 : QStringLiteral("%1 - %2").arg(*grade, section.name);
        entries.append({QString::number(section.id), name});
    }
    return entries;
}

// Turns card keys back into ids: "12" gives 12, while an empty or non-numeric key gives nothing,
// so no delete request is sent.
std::optional<qint64> wholeNumber(const QString& key)
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// A typed list as the entries of a card, the id written as the key.
template <typename Item>
QList<FormChoice> entriesOf(const QList<Item>& items)
{
    QList<FormChoice> entries;
    for (const Item& item : items) {
        // Status items are keyed by their code rather than a number, so wholeNumber refuses their
        // keys.
        if constexpr (std::is_same_v<Item, StatusItem>)
            entries.append({item.code, item.name});
        else
            entries.append({QString::number(item.id), item.name});
    }
    return entries;
}

} // namespace

SettingsConstantsPage::SettingsConstantsPage(std::shared_ptr<SystemListsRepository> repository, QWidget* parent)
    : QWidget(parent), m_repository(std::move(repository))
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
    // The cards sit in a centred column capped at 760 pixels; resizeEvent sets its side padding
    // from the current width.
    column->setMaximumWidth(760);
    m_column = new QVBoxLayout(column);
    m_column->setSpacing(14);
    centred->addWidget(column);

    // Each _listSection records its card in m_cards at the Card's index, which card() and cardOf
    // rely on; only sections and sectors get the add and delete connections.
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
    // A synchronisation made elsewhere (the sign-in's) shows here too.
    if (m_repository)
        connect(m_repository.get(), &SystemListsRepository::changed, this, &SettingsConstantsPage::_loadData);
}

QList<FormChoice> SettingsConstantsPage::gradeChoices(const SystemLists& lists)
{
    // With no grades stored, the built-in fallback grades are offered, so the sections dialog
    // still has choices.
    if (lists.grades.isEmpty())
        return entriesOf(SystemListFallbacks::gradeChoices());
    QList<FormChoice> choices;
    for (const GradeItem& grade : lists.grades) {
        QString name = grade.name;
        // E.g. grade 5 named G in a stage named P gives key "5" and text "G - P"; a grade whose
        // stage is unknown keeps its bare name.
        if (const std::optional<QString> stage = lists.stageName(grade.stageId))
            name += QStringLiteral(" - ") + *stage;
        choices.append({QString::number(grade.id), name});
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
        // The title is captured so the dialog names the list it adds to.
        connect(card, &SystemListCard::addRequested, this, [this, which, title] { _showAddDialog(which, title); });
        // The card pointer is captured so _confirmDelete can read that card's rows and map it back
        // with cardOf.
        connect(card, &SystemListCard::deleteRequested, this, [this, card](int row) { _confirmDelete(card, row); });
    }
    return card;
}

void SettingsConstantsPage::_loadData()
{
    // Without a repository every card is empty and the grade choices fall back to the built-in
    // ones.
    const SystemLists lists = m_repository ? m_repository->lists() : SystemLists{};
    m_availableGradesForDropdown = gradeChoices(lists);

    card(Card::Phases)->setEntries(entriesOf(lists.stages));
    card(Card::Grades)->setEntries(entriesOf(lists.grades));
    card(Card::Sections)->setEntries(sectionEntries(lists));
    card(Card::Sectors)->setEntries(entriesOf(lists.sectors));
    card(Card::StudentStatuses)->setEntries(entriesOf(lists.academicStatuses));
    card(Card::Installments)->setEntries(entriesOf(lists.installmentOptions));
    card(Card::HealthStatuses)->setEntries(entriesOf(lists.healthStatuses));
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

void SettingsConstantsPage::_showAddDialog(Card which, const QString& listTitle)
{
    if (m_addDialog)
        return;
    auto* dialog = new AddListEntryDialog(listTitle, which == Card::Sections, m_availableGradesForDropdown, this);
    // The dialog deletes itself on closing; the guard below then reads null, which _save checks
    // before and after its await.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<AddListEntryDialog> guard(dialog);
    connect(dialog, &AddListEntryDialog::saveRequested, this,
            [this, which, guard](const QString& name, std::optional<qint64> gradeId) {
                _save(which, guard, name, gradeId);
            });
    m_addDialog = dialog;
    dialog->open();
}

QCoro::Task<> SettingsConstantsPage::_save(Card which, QPointer<AddListEntryDialog> dialog, QString name,
                                           std::optional<qint64> gradeId)
{
    // A save while the previous one is still running, or after the dialog has gone, is dropped; an
    // empty or whitespace-only name is ignored without a message.
    if (!dialog || dialog->isBusy())
        co_return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // A section needs its grade; the dialog stays open so the choice can still be made.
    if (which == Card::Sections && !gradeId) {
        showAppNotification(this, QStringLiteral("الرجاء اختيار الصف أولاً"), AppNotificationType::error);
        co_return;
    }
    const auto list = editableList(which);
    if (!list)
        co_return; // only sections and sectors change on the server
    // Busy from here until the answer arrives, which blocks a second save through the isBusy check
    // above.
    dialog->setBusy(true);
    QPointer<SettingsConstantsPage> self(this);
    // A local copy of the shared pointer keeps the repository alive across the await even if the
    // page is deleted.
    const std::shared_ptr<SystemListsRepository> repository = m_repository;
    const Result<Unit> result = co_await repository->addEntry(*list, trimmed, gradeId.value_or(0));
    if (!self || !dialog)
        co_return;
    dialog->setBusy(false);
    // On failure the dialog stays open with its text, so the entry can be corrected or sent again.
    if (!result) {
        showAppNotification(this, refusalText(result.error(), QStringLiteral("فشل الاتصال بالسيرفر")),
                            AppNotificationType::error);
        co_return;
    }
    dialog->accept();
    // Reloaded after the dialog closes, so the cards and the grade choices show the stored lists
    // as they now stand.
    _loadData();
    showAppNotification(this, QStringLiteral("تمت الإضافة للسيرفر بنجاح"), AppNotificationType::success);
}

QCoro::Task<> SettingsConstantsPage::_confirmDelete(SystemListCard* card, int row)
{
    // A row out of range, or a delete dialog that is already open, turns the request down; keepRow
    // is called on the card whenever a request is turned down or cancelled.
    if (m_deleteDialog || row < 0 || row >= card->entries().size()) {
        card->keepRow();
        co_return;
    }
    // Copied before the await, since the card's entries may be replaced while the dialog is open.
    const FormChoice entry = card->entries().at(row);
    const QString name = entry.name;
    auto* dialog = new ConfirmDialog(QStringLiteral("تأكيد الحذف"),
                                     QStringLiteral("هل أنت متأكد من حذف \"") + name + QStringLiteral("\"؟"),
                                     QStringLiteral("حذف الآن"), AppColors::error, this);
    dialog->setWindowModality(Qt::WindowModal);
    // The confirmed signal accepts the dialog, so the answer equals Accepted only after
    // confirmation.
    connect(dialog, &ConfirmDialog::confirmed, dialog, &QDialog::accept);
    m_deleteDialog = dialog;
    QPointer<SettingsConstantsPage> self(this);
    QPointer<SystemListCard> cardGuard(card);
    QPointer<ConfirmDialog> guard(dialog);
    const int answer = co_await awaitDialog(dialog);
    // The dialog is not set to delete on close, so it is deleted here once the answer is in,
    // unless it is already gone.
    if (guard)
        guard->deleteLater();
    if (!self || !cardGuard)
        co_return;
    if (answer != QDialog::Accepted) {
        card->keepRow();
        co_return;
    }
    // The row asked about, even if the lists were read again meanwhile.
    const QList<FormChoice> shown = card->entries();
    // Found by key, not by the old row number; when the entry is no longer shown no row is
    // removed, but the delete is still sent.
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).key == entry.key) {
            card->removeRow(i);
            break;
        }
    }
    // Started without co_await, so this coroutine ends here while the request runs on; cardOf
    // gives nothing for an unknown card.
    _removeItemViaApi(cardOf(card), entry.key);
}

QCoro::Task<> SettingsConstantsPage::_removeItemViaApi(std::optional<Card> which, QString key)
{
    // A read-only card or a non-numeric key sends nothing and leaves result empty, which ends in
    // the general failure notice.
    const auto list = which ? editableList(*which) : std::nullopt;
    const std::optional<qint64> id = wholeNumber(key);
    QPointer<SettingsConstantsPage> self(this);
    std::optional<Result<Unit>> result;
    if (list && id) {
        const std::shared_ptr<SystemListsRepository> repository = m_repository;
        result = co_await repository->removeEntry(*list, *id);
    }
    if (!self)
        co_return;
    // Always reloaded from the stored lists, so the cards show them again whatever the outcome,
    // including a row taken out in _confirmDelete when the delete failed.
    _loadData();
    if (result && *result)
        showAppNotification(this, QStringLiteral("تم الحذف بنجاح"), AppNotificationType::success);
    else
        showAppNotification(this,
                            result ? refusalText(result->error(), QStringLiteral("فشل الحذف من السيرفر"))
                                   : QStringLiteral("فشل الحذف من السيرفر"),
                            AppNotificationType::error);
}

std::optional<SettingsConstantsPage::Card> SettingsConstantsPage::cardOf(const SystemListCard* card) const
{
    for (std::size_t i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i] == card)
            return Card(i);
    }
    return std::nullopt;
}

QCoro::Task<> SettingsConstantsPage::_syncData()
{
    // A second tap or F5 while a synchronisation is running is ignored.
    if (m_syncing)
        co_return;
    m_syncing = true;
    m_syncButton->setBusy(true);
    QPointer<SettingsConstantsPage> self(this);
    const std::shared_ptr<SystemListsRepository> repository = m_repository;
    const Result<Unit> result = co_await repository->synchronise();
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
