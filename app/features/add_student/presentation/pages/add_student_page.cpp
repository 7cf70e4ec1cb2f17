#include "features/add_student/presentation/pages/add_student_page.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/platform/dialog_wait.h"
#include "core/platform/photo_files.h"
#include "core/platform/platform_services.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "features/add_student/presentation/bloc/add_student_bloc.h"
#include "features/add_student/presentation/widgets/birth_date_dialog.h"
#include "features/add_student/presentation/widgets/choice_tiles.h"
#include "shared/widgets/form_dropdown.h"
#include "features/add_student/presentation/widgets/form_section.h"
#include "features/add_student/presentation/widgets/phone_input_filter.h"
#include "features/add_student/presentation/widgets/photo_square.h"
#include "features/students/domain/repositories/students_repository.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/options_sheet.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString requiredMessage = QStringLiteral("مطلوب");

// The default rule of a text input: a label with "*" requires some text.
CustomTextField::Validator requiredIf(const QString& label)
{
    if (!label.contains(QLatin1Char('*')))
        return {};
    return [](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return requiredMessage;
        return std::nullopt;
    };
}

// An amount or percentage typed into the form: "," removed, read as a
// real number; 0 when empty or unreadable.
double parseNumber(const QString& text)
{
    QString cleaned = NumberFormats::westernDigits(text);
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// A stored amount as the form shows it: its whole part grouped ("2,500").
QString typedAmount(const std::optional<double>& value)
{
    if (!value || !std::isfinite(*value))
        return {};
    return NumberFormats::typedAmount(qint64(std::trunc(*value)));
}

// The trimmed text, or nothing when it is empty.
std::optional<QString> optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A selected key as a whole-number id, or nothing.
std::optional<qint64> integerId(const std::optional<QString>& key)
{
    if (!key)
        return std::nullopt;
    bool ok = false;
    const qint64 value = key->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool containsKey(const QList<FormChoice>& items, const std::optional<QString>& key)
{
    if (!key)
        return false;
    for (const FormChoice& item : items)
        if (item.key == *key)
            return true;
    return false;
}

std::optional<QString> firstKey(const QList<FormChoice>& items)
{
    if (items.isEmpty())
        return std::nullopt;
    return items.constFirst().key;
}

std::optional<QString> keyOf(const std::optional<qint64>& id)
{
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

// A typed list as drop-down choices, the id written as the key.
template <typename Item>
QList<FormChoice> choicesOf(const QList<Item>& items)
{
    QList<FormChoice> choices;
    for (const Item& item : items) {
        if constexpr (std::is_same_v<Item, StatusItem>)
            choices.append({item.code, item.name});
        else
            choices.append({QString::number(item.id), item.name});
    }
    return choices;
}

// Two inputs side by side in one row.
QHBoxLayout* pair(QWidget* start, QWidget* end)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(start, 1, Qt::AlignTop);
    row->addWidget(end, 1, Qt::AlignTop);
    return row;
}

// Shows or hides `widget` with a fade of 300 ms.
void fade(QWidget* widget, bool shown)
{
    if (widget->isVisibleTo(widget->parentWidget()) == shown && !widget->property("fading").toBool())
        return;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(300);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(shown ? 1.0 : 0.0);
    widget->setProperty("fading", true);
    if (shown)
        widget->show();
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, shown, effect] {
        widget->setProperty("fading", false);
        if (!shown)
            widget->hide();
        else
            effect->setEnabled(false); // drawn directly once fully shown
    });
    effect->setEnabled(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

Navigator* navigatorOf(QWidget* page)
{
    if (auto* navigator = qobject_cast<Navigator*>(page->parentWidget()))
        return navigator;
    return AppRouter::navigatorKey();
}

} // namespace

AddStudentPage::AddStudentPage(std::shared_ptr<SystemListsRepository> lists, std::optional<Student> studentToEdit,
                               QWidget* parent)
    : QWidget(parent),
      m_lists(std::move(lists)),
      m_studentToEdit(std::move(studentToEdit)),
      m_newId(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_bloc(AddStudentBloc::create(sl<StudentsRepository>()))
{
    setObjectName(isEdit() ? QStringLiteral("editStudentPage") : QStringLiteral("addStudentPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), AppColors::background.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addStudentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea#addStudentScroll, QWidget#addStudentContent"
                                         " { background: transparent; }"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("addStudentContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(20);

    m_photo = new PhotoSquare(m_content);
    connect(m_photo, &PhotoSquare::clicked, this, &AddStudentPage::_showPhotoSheet);
    connect(m_photo, &PhotoSquare::imageDropped, this, [this](const QString& path) { _useImage(path); });
    column->addWidget(m_photo, 0, Qt::AlignHCenter);

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(20);
    m_sections = {_buildPersonalSection(), _buildContactSection(), _buildAcademicSection(),
                  _buildFinancialSection()};
    column->addLayout(m_grid);

    const QString submitText = isEdit() ? QStringLiteral("🔄 تحديث البيانات") : QStringLiteral("💾 حفظ بيانات الطالب");
    m_submit = new CustomButton(submitText, [this] { _submit(); }, false, m_content);
    if (isEdit()) {
        m_submit->setStyleSheet(QStringLiteral("QPushButton#customButton { background: %1; }"
                                               "QPushButton#customButton:hover { background: %2; }")
                                    .arg(AppColors::secondary.name(), AppColors::secondary.lighter(110).name()));
    }
    column->addWidget(m_submit);
    column->addStretch(1);
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);

    // Opening: the texts of the edited student, the lists, its choices.
    if (const std::optional<Student>& s = m_studentToEdit) {
        field(Field::FirstName)->setText(s->firstName);
        field(Field::FatherName)->setText(s->fatherName);
        field(Field::GrandName)->setText(s->grandfatherName);
        field(Field::LastName)->setText(s->lastName);
        field(Field::MotherName)->setText(s->motherName.value_or(QString()));
        field(Field::BirthDate)->setText(s->birthDate.value_or(QString()));
        field(Field::Teacher)->setText(s->teacher.value_or(QString()));
        field(Field::DiscountReason)->setText(s->discountReason.value_or(QString()));
        field(Field::Phone1)->setText(s->landlinePhone.value_or(QString()));
        field(Field::MotherPhone)->setText(s->motherPhone.value_or(QString()));
        field(Field::FatherPhone)->setText(s->fatherPhone.value_or(QString()));
        field(Field::BaseAmount)->setText(typedAmount(s->baseFee));
        field(Field::TransportFees)->setText(typedAmount(s->transportFee));
        if (s->discount && std::isfinite(*s->discount))
            field(Field::Discount)->setText(QString::number(qint64(std::trunc(*s->discount))));
    }
    _loadDynamicData();
    if (const std::optional<Student>& s = m_studentToEdit) {
        m_gender = s->gender.value_or(QStringLiteral("male"));
        m_transportType = s->transportationType.value_or(QStringLiteral("bus"));
        m_selected[List::Sector] = keyOf(s->transportSectorId);
        m_selected[List::Health] = s->healthStatus;
        m_selected[List::Installments] = keyOf(s->installmentsCount);
        for (List list : {List::Sector, List::Health, List::Installments})
            _refreshDropdown(list);
        if (s->localImagePath && QFileInfo(*s->localImagePath).isFile()) {
            m_imageFile = *s->localImagePath;
            m_photo->setPhoto(m_imageFile);
        }
        m_genderTiles->setSelected(m_gender == QStringLiteral("female") || m_gender == QStringLiteral("أنثى")
                                       ? QStringLiteral("female")
                                       : QStringLiteral("male"));
        const bool walk = m_transportType == QStringLiteral("walk") || m_transportType == QStringLiteral("مشي");
        m_transport->setSelected(walk ? QStringLiteral("walk") : QStringLiteral("bus"));
        m_transportFeesBox->setVisible(!walk);
    }
    // Listens from now on: the initial text does not count as a change, so
    // the reason shows once the discount is changed to a value above 0.
    connect(field(Field::Discount)->lineEdit(), &QLineEdit::textChanged, this, &AddStudentPage::_onDiscountChanged);

    connect(m_bloc.get(), &BlocBase::stateChanged, this, &AddStudentPage::_onState);
    _buildKeys();
    _applyWindowClass();
}

AddStudentPage::~AddStudentPage()
{
    m_bloc->close();
}

const AddStudentState& AddStudentPage::blocState() const { return m_bloc->state(); }

std::optional<QString> AddStudentPage::selected(List list) const { return m_selected.value(list); }

std::optional<QString> AddStudentPage::phoneVal(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.size() != 10)
        return QStringLiteral("يجب أن يكون 10 أرقام");
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(trimmed).hasMatch())
        return QStringLiteral("أرقام فقط");
    return std::nullopt;
}

QWidget* AddStudentPage::_buildHeader()
{
    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));
    if (AppRouter::hasRoute(listsAdministrationRoute)) {
        m_settings = new AppHeaderButton(AppIcon::Settings, [this] { _openListsAdministration(); });
        m_settings->setToolTip(QStringLiteral("إدارة القوائم"));
    }
    const QString title = isEdit() ? QStringLiteral("تعديل بيانات الطالب") : QStringLiteral("تسجيل طالب جديد");
    m_header = new AppHeader(title, back, m_settings);
    return m_header;
}

CustomTextField* AddStudentPage::_input(Field which, const QString& label, const QString& hint)
{
    auto* input = new CustomTextField(label, hint, false, requiredIf(label));
    m_fields.insert(which, input);
    return input;
}

FormDropdown* AddStudentPage::_dropdownMap(List list, const QString& label)
{
    auto* dropdown = new FormDropdown(label);
    m_dropdowns.insert(list, dropdown);
    connect(dropdown, &FormDropdown::picked, this, [this, list](const QString& key) {
        m_selected[list] = key;
        if (list == List::Stage)
            _updateGradesList();
        else if (list == List::Grade)
            _updateSectionsList();
    });
    return dropdown;
}

FormSection* AddStudentPage::_buildPersonalSection()
{
    auto* section = new FormSection(QStringLiteral("👤"), QStringLiteral("البيانات الشخصية"), m_content);
    QVBoxLayout* body = section->body();
    body->addLayout(pair(_input(Field::FirstName, QStringLiteral("اسم الطالب *"), QStringLiteral("الاسم الأول")),
                         _input(Field::FatherName, QStringLiteral("اسم الأب *"), QStringLiteral("اسم الأب"))));
    body->addLayout(pair(_input(Field::GrandName, QStringLiteral("اسم الجد"), QStringLiteral("اسم الجد (اختياري)")),
                         _input(Field::LastName, QStringLiteral("الكنية *"), QStringLiteral("الكنية"))));
    body->addWidget(_input(Field::MotherName, QStringLiteral("اسم الأم ونسبتها *"), QStringLiteral("اسم الأم الكامل")));

    CustomTextField* birth = _input(Field::BirthDate, QStringLiteral("تاريخ الميلاد *"), QStringLiteral("YYYY/MM/DD"));
    birth->lineEdit()->setReadOnly(true);
    birth->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    birth->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    birth->lineEdit()->setCursor(Qt::PointingHandCursor);
    auto* calendar = new QAction(AppIcons::icon(AppIcon::Calendar, AppColors::primary), QStringLiteral("التقويم"),
                                 birth->lineEdit());
    birth->lineEdit()->addAction(calendar, QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { _selectDate(); });
    // A click or Enter/Space on the read-only field opens the calendar.
    birth->lineEdit()->installEventFilter(this);
    birth->setOnSubmitted([this](const QString&) { _selectDate(); });
    body->addLayout(pair(birth, _dropdownMap(List::Sector, QStringLiteral("القطاع/الحي *"))));
    body->addWidget(_dropdownMap(List::Health, QStringLiteral("الوضع الصحي *")));

    m_genderTiles = new ChoiceTiles(QStringLiteral("الجنس *"),
                                    {{QStringLiteral("male"), QStringLiteral("ذكر")},
                                     {QStringLiteral("female"), QStringLiteral("أنثى")}},
                                    m_gender);
    connect(m_genderTiles, &ChoiceTiles::selectedChanged, this, [this](const QString& value) { m_gender = value; });
    body->addWidget(m_genderTiles);
    return section;
}

FormSection* AddStudentPage::_buildContactSection()
{
    auto* section =
        new FormSection(QStringLiteral("📞"), QStringLiteral("بيانات التواصل (رقم واحد على الأقل *)"), m_content);
    QVBoxLayout* body = section->body();
    CustomTextField* home = _input(Field::Phone1, QStringLiteral("هاتف المنزل"), QStringLiteral("011..."));
    CustomTextField* mother = _input(Field::MotherPhone, QStringLiteral("جوال الأم"), QStringLiteral("09..."));
    CustomTextField* father = _input(Field::FatherPhone, QStringLiteral("جوال الأب"), QStringLiteral("09..."));
    for (CustomTextField* phone : {home, mother, father}) {
        PhoneInputFilter::install(phone->lineEdit());
        phone->setValidator(&AddStudentPage::phoneVal);
    }
    body->addWidget(home);
    body->addLayout(pair(mother, father));
    body->addStretch(1);
    return section;
}

FormSection* AddStudentPage::_buildAcademicSection()
{
    auto* section = new FormSection(QStringLiteral("📚"), QStringLiteral("البيانات الأكاديمية"), m_content);
    QVBoxLayout* body = section->body();
    body->addLayout(pair(_dropdownMap(List::Stage, QStringLiteral("المرحلة *")),
                         _dropdownMap(List::Grade, QStringLiteral("الصف *"))));
    body->addLayout(pair(_dropdownMap(List::Section, QStringLiteral("الشعبة *")),
                         _input(Field::Teacher, QStringLiteral("المعلم / ة"), QStringLiteral("اسم المعلم (اختياري)"))));
    m_transport = new ChoiceTiles(QStringLiteral("المواصلات *"),
                                  {{QStringLiteral("bus"), QStringLiteral("🚌 باص")},
                                   {QStringLiteral("walk"), QStringLiteral("🚶 مشي")}},
                                  m_transportType);
    connect(m_transport, &ChoiceTiles::selectedChanged, this, &AddStudentPage::_onTransportChanged);
    body->addWidget(m_transport);
    body->addStretch(1);
    return section;
}

FormSection* AddStudentPage::_buildFinancialSection()
{
    auto* section = new FormSection(QStringLiteral("💰"), QStringLiteral("البيانات المالية"), m_content);
    QVBoxLayout* body = section->body();
    CustomTextField* base = _input(Field::BaseAmount, QStringLiteral("المبلغ الأساسي *"), QStringLiteral("100,000"));
    ThousandsSeparatorInputFormatter::install(base->lineEdit());
    body->addWidget(base);
    CustomTextField* fees = _input(Field::TransportFees, QStringLiteral("رسوم النقل *"), QStringLiteral("20,000"));
    ThousandsSeparatorInputFormatter::install(fees->lineEdit());
    m_transportFeesBox = fees;
    body->addWidget(fees);
    body->addWidget(_dropdownMap(List::Installments, QStringLiteral("عدد الأقساط *")));
    CustomTextField* discount = _input(Field::Discount, QStringLiteral("الحسم (%)"), QStringLiteral("٠"));
    discount->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    discount->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    discount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter in the last field submits; with the reason shown, it goes there.
    discount->setOnSubmitted([this](const QString&) {
        if (m_hasDiscount)
            field(Field::DiscountReason)->setFocus(Qt::TabFocusReason);
        else
            _submit();
    });
    body->addWidget(discount);
    CustomTextField* reason = _input(Field::DiscountReason, QStringLiteral("سبب الحسم *"), QStringLiteral("خصم أخوة..."));
    reason->setOnSubmitted([this](const QString&) { _submit(); });
    reason->hide();
    m_discountReasonBox = reason;
    body->addWidget(reason);
    body->addStretch(1);
    return section;
}

void AddStudentPage::_buildKeys()
{
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, &AddStudentPage::_submit);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // The photo sheet closes first, then the form.
        if (auto* sheet = findChild<OptionsSheet*>(); sheet && sheet->isVisible())
            sheet->dismiss();
        else
            _close();
    });
}

bool AddStudentPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field(Field::BirthDate)->lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        _selectDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AddStudentPage::_loadDynamicData()
{
    const SystemLists kept = _keptLists();
    const QList<FormChoice> stages = choicesOf(SystemListFallbacks::stagesOf(kept));
    m_items[List::Stage] = stages;
    if (const std::optional<Student>& s = m_studentToEdit) {
        m_selected[List::Stage] = QString::number(s->stageId);
        m_selected[List::Grade] = QString::number(s->gradeId);
        m_selected[List::Section] = keyOf(s->sectionId);
    } else {
        m_selected[List::Stage] = firstKey(stages);
    }
    _refreshDropdown(List::Stage);
    _updateGradesList();

    m_items[List::Sector] = choicesOf(kept.sectors);
    m_items[List::Health] = choicesOf(kept.healthStatuses);
    m_items[List::Installments] = choicesOf(kept.installmentOptions);
    for (List list : {List::Sector, List::Health, List::Installments}) {
        if (!isEdit())
            m_selected[list] = firstKey(m_items[list]);
        _refreshDropdown(list);
    }
}

SystemLists AddStudentPage::_keptLists() const
{
    return m_lists ? m_lists->lists() : SystemLists{};
}

void AddStudentPage::_updateGradesList()
{
    if (const std::optional<qint64> stage = integerId(selected(List::Stage))) {
        QList<GradeItem> gradesOfStage = _keptLists().gradesOfStage(*stage);
        if (gradesOfStage.isEmpty())
            gradesOfStage = SystemListFallbacks::gradesOfStage(*stage);
        const QList<FormChoice> grades = choicesOf(gradesOfStage);
        m_items[List::Grade] = grades;
        // A stage without any grade leaves no grade selected: the grade
        // drop-down is empty and reports "مطلوب" until another stage is
        // chosen.
        if (!containsKey(grades, selected(List::Grade)))
            m_selected[List::Grade] = firstKey(grades);
        _refreshDropdown(List::Grade);
    }
    _updateSectionsList();
}

void AddStudentPage::_updateSectionsList()
{
    const std::optional<qint64> grade = integerId(selected(List::Grade));
    if (!grade) {
        // No grade, no sections: nothing of another grade stays selectable.
        m_items[List::Section] = {};
        m_selected[List::Section] = std::nullopt;
        _refreshDropdown(List::Section);
        return;
    }
    QList<SectionItem> sectionsOfGrade = _keptLists().sectionsOfGrade(*grade);
    if (sectionsOfGrade.isEmpty())
        sectionsOfGrade = SystemListFallbacks::sections();
    const QList<FormChoice> sections = choicesOf(sectionsOfGrade);
    m_items[List::Section] = sections;
    if (!containsKey(sections, selected(List::Section)))
        m_selected[List::Section] = firstKey(sections);
    _refreshDropdown(List::Section);
}

void AddStudentPage::_refreshDropdown(List list)
{
    if (FormDropdown* dropdown = m_dropdowns.value(list))
        dropdown->setItems(m_items.value(list), selected(list));
}

void AddStudentPage::_onDiscountChanged()
{
    const bool hasDiscount = parseNumber(field(Field::Discount)->text()) > 0;
    if (hasDiscount == m_hasDiscount)
        return;
    m_hasDiscount = hasDiscount;
    m_discountReasonBox->setVisible(hasDiscount);
}

void AddStudentPage::_onTransportChanged(const QString& type)
{
    m_transportType = type;
    const bool bus = type == QStringLiteral("bus");
    if (!bus)
        field(Field::TransportFees)->setText(QString());
    fade(m_transportFeesBox, bus);
}

void AddStudentPage::_showPhotoSheet()
{
    auto* sheet = new OptionsSheet(QStringLiteral("صورة الطالب"), this);
    sheet->setObjectName(QStringLiteral("photoSourceSheet"));
    const bool camera = PlatformServices::instance().hasCamera();
    QPushButton* cameraEntry =
        sheet->addEntry(AppIcon::Add, AppColors::primary,
                        camera ? QStringLiteral("الكاميرا") : QStringLiteral("الكاميرا\nلم يتم العثور على كاميرا"));
    cameraEntry->setEnabled(camera);
    sheet->addEntry(AppIcon::Document, AppColors::secondary, QStringLiteral("معرض الصور"));
    connect(sheet, &OptionsSheet::chosen, this, [this](int index) { _pickImage(index == 0); });
}

QCoro::Task<> AddStudentPage::_pickImage(bool camera)
{
    QPointer<AddStudentPage> self(this);
    PlatformServices& platform = PlatformServices::instance();
    std::optional<QString> path;
    if (camera)
        path = co_await platform.takePhoto(this);
    else
        path = co_await platform.pickImage(this, QStringLiteral("اختيار صورة الطالب"));
    if (!self || !path)
        co_return;
    co_await self->_useImage(*path);
}

QCoro::Task<> AddStudentPage::_useImage(QString path)
{
    QPointer<AddStudentPage> self(this);
    const QString reduced = co_await PhotoFiles::reduceOnWorker(path);
    if (!self)
        co_return;
    if (reduced.isEmpty()) {
        qCWarning(lcUi).noquote() << "⚠️ [Form] the chosen photo could not be read or saved";
        showAppNotification(this, QStringLiteral("تعذر قراءة الصورة المختارة"), AppNotificationType::error);
        co_return;
    }
    m_imageFile = reduced;
    m_photo->setPhoto(reduced);
}

QCoro::Task<> AddStudentPage::_selectDate()
{
    // One calendar at a time (a click and Enter could both ask).
    for (const BirthDateDialog* open : findChildren<BirthDateDialog*>()) {
        if (open->isVisible())
            co_return;
    }
    QPointer<AddStudentPage> self(this);
    // Deleted here once answered (not on close: the answer is read after
    // the wait resumes); with the page it goes too.
    auto* dialog = new BirthDateDialog(this);
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<BirthDateDialog> guard(dialog);
    const int result = co_await awaitDialog(dialog);
    if (!self || !guard)
        co_return;
    guard->deleteLater();
    if (result == QDialog::Accepted)
        field(Field::BirthDate)->setText(BirthDateDialog::formatDate(guard->selectedDate()));
}

QCoro::Task<> AddStudentPage::_openListsAdministration()
{
    QPointer<AddStudentPage> self(this);
    Navigator* navigator = navigatorOf(this);
    QWidget* page = AppRouter::createPage(listsAdministrationRoute);
    if (!navigator || !page) {
        delete page;
        co_return;
    }
    co_await navigator->pushForResult(page);
    // Lists added there are selectable at once.
    if (self)
        self->_loadDynamicData();
}

void AddStudentPage::_submit()
{
    if (std::holds_alternative<AddStudentLoading>(m_bloc->state()) || m_closing)
        return;
    const bool noPhone = field(Field::Phone1)->text().trimmed().isEmpty()
                         && field(Field::MotherPhone)->text().trimmed().isEmpty()
                         && field(Field::FatherPhone)->text().trimmed().isEmpty();
    if (noPhone) {
        showAppNotification(this, QStringLiteral("الرجاء إدخال رقم هاتف واحد على الأقل"), AppNotificationType::error);
        return;
    }

    // Every shown input and drop-down, in reading order; the first one in
    // error gets the focus.
    QWidget* firstInvalid = nullptr;
    const auto check = [&firstInvalid](QWidget* widget, bool valid) {
        if (!valid && !firstInvalid)
            firstInvalid = widget;
    };
    for (Field which : {Field::FirstName, Field::FatherName, Field::GrandName, Field::LastName, Field::MotherName,
                        Field::BirthDate}) {
        check(field(which), field(which)->validate());
    }
    check(dropdown(List::Sector), dropdown(List::Sector)->validate());
    check(dropdown(List::Health), dropdown(List::Health)->validate());
    for (Field which : {Field::Phone1, Field::MotherPhone, Field::FatherPhone})
        check(field(which), field(which)->validate());
    for (List list : {List::Stage, List::Grade, List::Section})
        check(dropdown(list), dropdown(list)->validate());
    check(field(Field::Teacher), field(Field::Teacher)->validate());
    check(field(Field::BaseAmount), field(Field::BaseAmount)->validate());
    if (m_transportType == QStringLiteral("bus"))
        check(field(Field::TransportFees), field(Field::TransportFees)->validate());
    else
        field(Field::TransportFees)->setErrorText(QString());
    check(dropdown(List::Installments), dropdown(List::Installments)->validate());
    check(field(Field::Discount), field(Field::Discount)->validate());
    if (m_hasDiscount)
        check(field(Field::DiscountReason), field(Field::DiscountReason)->validate());
    else
        field(Field::DiscountReason)->setErrorText(QString());
    if (firstInvalid) {
        firstInvalid->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_bloc->add(SubmitStudentForm{_buildStudent(), isEdit()});
}

Student AddStudentPage::_buildStudent() const
{
    const std::optional<Student>& edited = m_studentToEdit;
    Student s;
    s.id = edited ? edited->id : m_newId;
    s.firstName = field(Field::FirstName)->text().trimmed();
    s.fatherName = field(Field::FatherName)->text().trimmed();
    s.grandfatherName = field(Field::GrandName)->text().trimmed();
    s.lastName = field(Field::LastName)->text().trimmed();
    s.stageId = integerId(selected(List::Stage)).value_or(1);
    s.gradeId = integerId(selected(List::Grade)).value_or(1);
    const std::optional<QString> section = selected(List::Section);
    s.sectionId = integerId(section);
    if (section) {
        for (const FormChoice& item : m_items.value(List::Section)) {
            if (item.key == *section) {
                s.sectionName = item.name;
                break;
            }
        }
    }
    s.paymentStatus = edited ? edited->paymentStatus : PaymentStatus::Unpaid;
    s.remainingAmount = edited ? edited->remainingAmount : 0;
    s.netAmount = 0;
    s.paidAmount = 0;
    s.motherName = optionalText(field(Field::MotherName)->text());
    s.teacher = optionalText(field(Field::Teacher)->text());
    s.discountReason = optionalText(field(Field::DiscountReason)->text());
    s.landlinePhone = optionalText(field(Field::Phone1)->text());
    s.motherPhone = optionalText(field(Field::MotherPhone)->text());
    s.fatherPhone = optionalText(field(Field::FatherPhone)->text());
    s.birthDate = field(Field::BirthDate)->text();
    s.gender = m_gender;
    s.transportationType = m_transportType;
    s.transportSectorId = integerId(selected(List::Sector));
    s.healthStatus = selected(List::Health);
    s.installmentsCount = integerId(selected(List::Installments)).value_or(1);
    s.baseFee = parseNumber(field(Field::BaseAmount)->text());
    s.transportFee = parseNumber(field(Field::TransportFees)->text());
    s.discount = parseNumber(field(Field::Discount)->text());
    s.academicStatus = QStringLiteral("regular");
    if (edited)
        s.payments = edited->payments;
    if (!m_imageFile.isEmpty())
        s.localImagePath = m_imageFile;
    return s;
}

void AddStudentPage::_onState()
{
    const AddStudentState& state = m_bloc->state();
    m_submit->setLoading(std::holds_alternative<AddStudentLoading>(state));
    if (std::holds_alternative<AddStudentSuccess>(state)) {
        showAppNotification(this, isEdit() ? QStringLiteral("تم تحديث البيانات!") : QStringLiteral("تم حفظ الطالب بنجاح!"),
                            AppNotificationType::success);
        _close();
    } else if (const auto* error = std::get_if<AddStudentError>(&state)) {
        showAppNotification(this, error->message, AppNotificationType::error);
    }
}

void AddStudentPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void AddStudentPage::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const bool desktop = Responsive::isDesktop(width);
    if (m_settings)
        m_settings->setVisible(!desktop);
    m_photo->setSide(Responsive::isMobile(width) ? 100 : 120);
    const int padding = Responsive::horizontalPadding(width);
    m_content->layout()->setContentsMargins(padding, 20, padding, 28);

    if (desktop == m_sideBySide && m_grid->count() == m_sections.size())
        return;
    m_sideBySide = desktop;
    for (FormSection* section : std::as_const(m_sections))
        m_grid->removeWidget(section);
    for (int i = 0; i < m_sections.size(); ++i) {
        if (desktop)
            m_grid->addWidget(m_sections.at(i), i / 2, i % 2);
        else
            m_grid->addWidget(m_sections.at(i), i, 0);
    }
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, desktop ? 1 : 0);
}

void AddStudentPage::_close()
{
    if (m_closing)
        return;
    m_closing = true;
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
    else
        close();
}
