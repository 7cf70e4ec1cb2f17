/*
 * Builds and runs the page that registers a student or edits one, as a thin view over the
 * StudentForm `m_form`. The constructor assembles a header, a scroll area holding a photo square,
 * four form sections placed in a grid, and a submit button. Every input and drop-down writes its
 * edits into `m_form`, and `_showForm`/`_showChoices` copy the form's state back into only the
 * widgets that differ. `_submit` runs the form's check and either marks errors and focuses the
 * first invalid widget, or hands the built Student to the bloc; `_onState` then shows loading,
 * success (closing with the saved record) or the error. The photo, calendar and
 * lists-administration flows are coroutines that hold `this` in a QPointer, because the page can
 * be destroyed while they wait.
 */
#include "features/add_student/presentation/pages/add_student_page.h"

#include "core/bloc/overloaded.h"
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
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/formatters/fraction_amount_input_formatter.h"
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
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// Two inputs side by side in one row.
QHBoxLayout* pair(QWidget* start, QWidget* end)
{
    // Both halves get stretch 1, so they share the row's width equally. AlignTop keeps each input
    // at the top when its neighbour is taller.
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(start, 1, Qt::AlignTop);
    row->addWidget(end, 1, Qt::AlignTop);
    return row;
}

// Shows or hides `widget` with a fade of 300 ms.
void fade(QWidget* widget, bool shown)
{
    // Returns early only when the widget already has the requested visibility and no fade is
    // running. A call made during a fade still proceeds, so reversing midway animates on from the
    // current opacity; for example, re-showing at 0.4 goes from 0.4 to 1.0.
    if (widget->isVisibleTo(widget->parentWidget()) == shown && !widget->property("fading").toBool())
        return;
    // The effect is reused across calls, which is what lets the start value pick up where the last
    // animation stopped.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    // The animation is parented to the widget, so it goes with it; DeleteWhenStopped frees it once
    // it finishes.
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(300);
    animation->setStartValue(effect->opacity());
    animation->setEndValue(shown ? 1.0 : 0.0);
    widget->setProperty("fading", true);
    // Showing happens before the animation and hiding only after it, so both the fade-in and the
    // fade-out are visible.
    if (shown)
        widget->show();
    // Using the widget as the connection context means the slot never runs after the widget is
    // destroyed.
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget, shown, effect] {
        widget->setProperty("fading", false);
        if (!shown)
            widget->hide();
        else
            effect->setEnabled(false); // drawn directly once fully shown
    });
    // The effect is re-enabled on each call, because a completed fade-in switched it off.
    effect->setEnabled(true);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Prefers the Navigator that directly holds the page and otherwise falls back to the router's one;
// the result can still be null, which the caller checks.
Navigator* navigatorOf(QWidget* page)
{
    if (auto* navigator = qobject_cast<Navigator*>(page->parentWidget()))
        return navigator;
    return AppRouter::navigatorKey();
}

} // namespace

// `m_form` reads the lists through a lambda, which yields empty SystemLists when there is no
// repository. Capturing `m_lists` here relies on it being declared before `m_form`. The fresh
// brace-less UUID is the registration id, made once per opened form.
AddStudentPage::AddStudentPage(std::shared_ptr<SystemListsRepository> lists, std::optional<Student> studentToEdit,
                               QWidget* parent)
    : QWidget(parent),
      m_lists(std::move(lists)),
      m_form([lists = m_lists] { return lists ? lists->lists() : SystemLists{}; }, std::move(studentToEdit),
             QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_bloc(AddStudentBloc::create(sl<StudentsRepository>()))
{
    // The selector names this widget's objectName, so the background stays on the page and not its
    // children. WA_StyledBackground is what makes a plain QWidget paint a style-sheet background.
    setObjectName(isEdit() ? QStringLiteral("editStudentPage") : QStringLiteral("addStudentPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#%1 { background: %2; }").arg(objectName(), AppColors::background.name()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());

    // Because the content is resizable and horizontal scrolling is off, the content's width
    // follows the viewport and only vertical scrolling remains.
    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addStudentScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // These two are transparent so that the page's own background shows through the scroll area.
    scroll->setStyleSheet(QStringLiteral("QScrollArea#addStudentScroll, QWidget#addStudentContent"
                                         " { background: transparent; }"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("addStudentContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setSpacing(20);

    m_photo = new PhotoSquare(m_content);
    connect(m_photo, &PhotoSquare::clicked, this, &AddStudentPage::_showPhotoSheet);
    // A dropped file skips the source sheet and goes straight to the reduction in `_useImage`.
    connect(m_photo, &PhotoSquare::imageDropped, this, [this](const QString& path) { _useImage(path); });
    column->addWidget(m_photo, 0, Qt::AlignHCenter);

    // The grid stays empty here; `_applyWindowClass` places the sections according to the window
    // width.
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(20);
    m_grid->setVerticalSpacing(20);
    // The building order matters. It fills `m_fields`, `m_dropdowns` and `m_phoneFilters`, which
    // the rest of the constructor iterates. The list order also fixes the grid positions
    // (personal, contact, academic, financial).
    m_sections = {_buildPersonalSection(), _buildContactSection(), _buildAcademicSection(),
                  _buildFinancialSection()};
    column->addLayout(m_grid);

    const QString submitText = isEdit() ? QStringLiteral("🔄 تحديث البيانات") : QStringLiteral("💾 حفظ بيانات الطالب");
    m_submit = new CustomButton(submitText, [this] { _submit(); }, false, m_content);
    // Only edit mode recolours the button, using the secondary colour and a 10% lighter hover.
    if (isEdit()) {
        m_submit->setStyleSheet(QStringLiteral("QPushButton#customButton { background: %1; }"
                                               "QPushButton#customButton:hover { background: %2; }")
                                    .arg(AppColors::secondary.name(), AppColors::secondary.lighter(110).name()));
    }
    column->addWidget(m_submit);
    column->addStretch(1);
    scroll->setWidget(m_content);
    layout->addWidget(scroll, 1);

    // Opening: the form's texts and choices (the edited student's, as stored).
    _showForm();
    // This runs after `_showForm`, so the inputs already hold the edited student's texts.
    const std::optional<Student>& edited = m_form.edited();
    // A photo path in the record is taken only when it is one of this
    // program's own photos: it is uploaded with the next save.
    if (edited && edited->localImagePath && PhotoFiles::isOwnPhoto(*edited->localImagePath)) {
        m_form.setImageFile(*edited->localImagePath);
        m_photo->setPhoto(*edited->localImagePath);
    }
    // At opening the fees box is hidden without a fade. Later changes go through `fade` in
    // `_onTransportChanged`.
    if (m_form.transportType() != QStringLiteral("bus"))
        m_transportFeesBox->hide();
    // From now on a paste that is no phone number says why under its field
    // (a stored number shown at opening is judged on submitting, if changed).
    for (auto it = m_phoneFilters.cbegin(); it != m_phoneFilters.cend(); ++it) {
        const Field which = it.key();
        it.value()->setOnRefused([this, which](const QString& message) { field(which)->setErrorText(message); });
    }

    // `_applyWindowClass` performs the first grid layout. It runs even though `m_sideBySide` may
    // already equal the width class, because the grid's count is still 0.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &AddStudentPage::_onState);
    _buildKeys();
    _applyWindowClass();
}

AddStudentPage::~AddStudentPage()
{
    // The bloc is closed with the page, so it emits nothing to a page that is going away.
    m_bloc->close();
}

const AddStudentState& AddStudentPage::blocState() const { return m_bloc->state(); }

QWidget* AddStudentPage::_buildHeader()
{
    // Back goes through `_close`, the same path as Escape, so unsaved input is dropped.
    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));
    // When no page is registered under the route, `m_settings` stays null and AppHeader receives a
    // null button.
    if (AppRouter::hasRoute(listsAdministrationRoute)) {
        m_settings = new AppHeaderButton(AppIcon::Settings, [this] { _openListsAdministration(); });
        m_settings->setToolTip(QStringLiteral("إدارة القوائم"));
    }
    const QString title = isEdit() ? QStringLiteral("تعديل بيانات الطالب") : QStringLiteral("تسجيل طالب جديد");
    m_header = new AppHeader(title, back, m_settings);
    return m_header;
}

// Each input is registered under its Field, which `_showForm`, `_submit` and `field()` look up.
// Every keystroke is copied into the form straight away, with no checking.
CustomTextField* AddStudentPage::_input(Field which, const QString& label, const QString& hint)
{
    // The rules are the form's: they run when the clerk submits.
    auto* input = new CustomTextField(label, hint);
    m_fields.insert(which, input);
    connect(input->lineEdit(), &QLineEdit::textChanged, this,
            [this, which](const QString& text) { m_form.setText(which, text); });
    return input;
}

FormDropdown* AddStudentPage::_dropdownMap(List list, const QString& label)
{
    auto* dropdown = new FormDropdown(label);
    m_dropdowns.insert(list, dropdown);
    // After a pick, every drop-down is refreshed, not just this one. Another list's choices or
    // selection may depend on the new pick.
    connect(dropdown, &FormDropdown::picked, this, [this, list](const QString& key) {
        m_form.pick(list, key);
        _showChoices();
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
    // Typed ("2015/03/07", read on submitting) or picked in the calendar:
    // its icon, F4 or Alt+Down, or a click or Enter while the field is
    // empty (a click on a date places the cursor in it).
    birth->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    birth->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The limit of 10 characters fits YYYY/MM/DD. The validator accepts ASCII digits, Arabic-Indic
    // and extended Arabic-Indic digits, slashes and hyphens, so a partial entry is never blocked.
    birth->lineEdit()->setMaxLength(10);
    birth->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}/-]{0,10}")), birth->lineEdit()));
    auto* calendar = new QAction(AppIcons::icon(AppIcon::Calendar, AppColors::primary), QStringLiteral("التقويم"),
                                 birth->lineEdit());
    birth->lineEdit()->addAction(calendar, QLineEdit::TrailingPosition);
    connect(calendar, &QAction::triggered, this, [this] { _selectDate(); });
    // Mouse and key events on the line edit reach `eventFilter` below, which handles the calendar
    // gestures.
    birth->lineEdit()->installEventFilter(this);
    // Enter on an empty field opens the calendar. On a typed date it only moves the focus on, and
    // the date is read at submit.
    birth->setOnSubmitted([this](const QString& typed) {
        if (typed.trimmed().isEmpty())
            _selectDate();
        else
            focusNextChild();
    });
    body->addLayout(pair(birth, _dropdownMap(List::Sector, QStringLiteral("القطاع/الحي *"))));
    body->addWidget(_dropdownMap(List::Health, QStringLiteral("الوضع الصحي *")));

    m_genderTiles = new ChoiceTiles(QStringLiteral("الجنس *"),
                                    {{QStringLiteral("male"), QStringLiteral("ذكر")},
                                     {QStringLiteral("female"), QStringLiteral("أنثى")}},
                                    m_form.gender());
    // The tiles start from the form's gender, and each change is written back to the form.
    connect(m_genderTiles, &ChoiceTiles::selectedChanged, this,
            [this](const QString& value) { m_form.setGender(value); });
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
    // The filters are installed once all three inputs exist and are found through `field()`. Their
    // refusal messages are hooked up in the constructor.
    for (Field which : {Field::Phone1, Field::MotherPhone, Field::FatherPhone})
        m_phoneFilters.insert(which, PhoneInputFilter::install(field(which)->lineEdit()));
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
                                  m_form.transportType());
    // Transport changes have side effects on the fees box and its text, so they go through their
    // own handler.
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
    // Both amount inputs get the same formatter; the fees input is also kept as
    // `m_transportFeesBox` for showing and hiding.
    FractionAmountInputFormatter::install(base->lineEdit());
    body->addWidget(base);
    CustomTextField* fees = _input(Field::TransportFees, QStringLiteral("رسوم النقل *"), QStringLiteral("20,000"));
    FractionAmountInputFormatter::install(fees->lineEdit());
    m_transportFeesBox = fees;
    body->addWidget(fees);
    body->addWidget(_dropdownMap(List::Installments, QStringLiteral("عدد الأقساط *")));
    // The reason box starts hidden, matching `m_discountReasonShown` being false.
    CustomTextField* discount = _input(Field::Discount, QStringLiteral("الحسم (%)"), QStringLiteral("٠"));
    discount->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    discount->lineEdit()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    discount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Enter in the last field submits; with the reason shown, it goes there.
    discount->setOnSubmitted([this](const QString&) {
        if (m_form.hasDiscount())
            field(Field::DiscountReason)->setFocus(Qt::TabFocusReason);
        else
            _submit();
    });
    body->addWidget(discount);
    CustomTextField* reason = _input(Field::DiscountReason, QStringLiteral("سبب الحسم *"), QStringLiteral("خصم أخوة..."));
    reason->setOnSubmitted([this](const QString&) { _submit(); });
    reason->hide(); // shown once a discount above 0 is typed
    m_discountReasonBox = reason;
    // This connection is made after the one in `_input`. Qt calls slots in connection order, so
    // `m_form.setText` has stored the new discount before `_onDiscountChanged` asks
    // `hasDiscount()`.
    connect(discount->lineEdit(), &QLineEdit::textChanged, this, &AddStudentPage::_onDiscountChanged);
    body->addWidget(reason);
    body->addStretch(1);
    return section;
}

void AddStudentPage::_buildKeys()
{
    auto* save = new QShortcut(QKeySequence::Save, this);
    // WidgetWithChildrenShortcut limits both keys to times when the focus is inside this page.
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
    // A click releasing on the empty birth-date field opens the calendar and swallows the event.
    // On a filled field the click goes through and places the cursor.
    if (watched == field(Field::BirthDate)->lineEdit() && event->type() == QEvent::MouseButtonRelease
        && field(Field::BirthDate)->text().trimmed().isEmpty()) {
        _selectDate();
        return true;
    }
    if (watched == field(Field::BirthDate)->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 or Alt+Down opens the calendar whatever the field holds, and the key is consumed.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
            _selectDate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AddStudentPage::_loadDynamicData()
{
    // The form decides which current choices survive the reload; the drop-downs are then redrawn
    // from it.
    m_form.reloadLists();
    _showChoices();
}

void AddStudentPage::_showForm()
{
    // Only texts that differ are written, so inputs that already match are left untouched.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (it.value()->text() != m_form.text(it.key()))
            it.value()->setText(m_form.text(it.key()));
    }
    _showChoices();
}

void AddStudentPage::_showChoices()
{
    for (auto it = m_dropdowns.cbegin(); it != m_dropdowns.cend(); ++it) {
        const QList<FormChoice> items = m_form.choices(it.key());
        const std::optional<QString> chosen = m_form.selected(it.key());
        FormDropdown* dropdown = it.value();
        // A drop-down is rebuilt only when its items or its displayed key differ from the form's.
        if (dropdown->items() != items || dropdown->displayedKey() != chosen)
            dropdown->setItems(items, chosen, FormDropdown::Unmatched::NoChoice);
    }
}

void AddStudentPage::_onDiscountChanged()
{
    const bool shown = m_form.hasDiscount();
    // The visibility is touched only when the discount crosses between none and some, not on every
    // keystroke.
    if (shown == m_discountReasonShown)
        return;
    m_discountReasonShown = shown;
    m_discountReasonBox->setVisible(shown);
}

void AddStudentPage::_onTransportChanged(const QString& type)
{
    // `_showForm` pushes the emptied fees text into its input before the box fades.
    m_form.setTransportType(type); // walking empties the fees
    _showForm();
    fade(m_transportFeesBox, type == QStringLiteral("bus"));
}

void AddStudentPage::_showPhotoSheet()
{
    auto* sheet = new OptionsSheet(QStringLiteral("صورة الطالب"), this);
    sheet->setObjectName(QStringLiteral("photoSourceSheet"));
    // Without a camera, the camera entry stays in the sheet but is disabled with a second line of
    // text. This keeps the gallery at index 1.
    const bool camera = PlatformServices::instance().hasCamera();
    QPushButton* cameraEntry =
        sheet->addEntry(AppIcon::Add, AppColors::primary,
                        camera ? QStringLiteral("الكاميرا") : QStringLiteral("الكاميرا\nلم يتم العثور على كاميرا"));
    cameraEntry->setEnabled(camera);
    sheet->addEntry(AppIcon::Document, AppColors::secondary, QStringLiteral("معرض الصور"));
    // The index maps to the entries: 0 is the camera and anything else is the gallery.
    connect(sheet, &OptionsSheet::chosen, this, [this](int index) { _pickImage(index == 0); });
}

QCoro::Task<> AddStudentPage::_pickImage(bool camera)
{
    // The dialogs can outlive the page, so after each wait the code checks `self` before touching
    // members. A cancelled pick gives no path and ends quietly.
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

void AddStudentPage::showStoredPhoto(const QImage& image)
{
    // A stored image is shown only while no local file has been chosen. A server image that
    // arrives late cannot replace a photo just picked.
    if (m_form.imageFile().isEmpty() && !image.isNull())
        m_photo->setStoredPhoto(image);
}

// The path is taken by value because the coroutine runs past the caller's string.
QCoro::Task<> AddStudentPage::_useImage(QString path)
{
    QPointer<AddStudentPage> self(this);
    // Reduction runs on a worker; an empty result means the image could not be read or saved.
    const QString reduced = co_await PhotoFiles::reduceOnWorker(path);
    if (!self)
        co_return;
    if (reduced.isEmpty()) {
        qCWarning(lcUi).noquote() << "⚠️ [Form] the chosen photo could not be read or saved";
        showAppNotification(this, QStringLiteral("تعذر قراءة الصورة المختارة"), AppNotificationType::error);
        co_return;
    }
    m_form.setImageFile(reduced);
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
    // The calendar opens on the date typed so far, else on today.
    auto* dialog = new BirthDateDialog(StudentForm::readBirthDate(field(Field::BirthDate)->text()), this);
    // The dialog is window-modal, so the rest of the page is blocked while it is open.
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<BirthDateDialog> guard(dialog);
    const int result = co_await awaitDialog(dialog);
    // Either the page or the dialog may have been destroyed during the wait.
    if (!self || !guard)
        co_return;
    guard->deleteLater();
    // Only an accepted dialog writes the date, formatted by the form; a cancel leaves the typed
    // text as it was.
    if (result == QDialog::Accepted)
        field(Field::BirthDate)->setText(StudentForm::birthDateText(guard->selectedDate()));
}

QCoro::Task<> AddStudentPage::_openListsAdministration()
{
    QPointer<AddStudentPage> self(this);
    Navigator* navigator = navigatorOf(this);
    QWidget* page = AppRouter::createPage(listsAdministrationRoute);
    // When there is no navigator or no page, the created page is deleted here, since nothing else
    // would own it. Deleting a null page does nothing.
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
    // Ignored while a save is in flight or the page is closing, so a double Ctrl+S sends a single
    // request.
    if (std::holds_alternative<AddStudentLoading>(m_bloc->state()) || m_closing)
        return;
    const StudentForm::Check check = m_form.check();
    // A form-wide notice stops the submit before the per-field errors are refreshed.
    if (check.notice) {
        showAppNotification(this, *check.notice, AppNotificationType::error);
        return;
    }
    // Every input shows its error or none; the first one in error, in
    // reading order, gets the focus.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setErrorText(check.fieldErrors.value(it.key()));
    for (auto it = m_dropdowns.cbegin(); it != m_dropdowns.cend(); ++it)
        it.value()->setErrorText(check.listErrors.value(it.key()));
    if (check.firstInvalid) {
        // `firstInvalid` holds either a Field or a List, and the visitor maps each kind to its
        // widget.
        const auto widgetOf = Overloaded{[this](Field which) -> QWidget* { return field(which); },
                                         [this](List which) -> QWidget* { return dropdown(which); }};
        QWidget* invalid = std::visit(widgetOf, *check.firstInvalid);
        invalid->setFocus(Qt::OtherFocusReason);
        // Submitted from further down (Ctrl+S, Enter in the last field): the
        // field and its message are brought into view.
        m_scroll->ensureWidgetVisible(invalid, 0, 48);
        return;
    }
    // Edit mode goes with the Student, so the bloc can choose between updating and adding.
    m_bloc->add(SubmitStudentForm{m_form.build(), isEdit()});
}

void AddStudentPage::_onState()
{
    const AddStudentState& state = m_bloc->state();
    // The button shows loading exactly while the state is AddStudentLoading.
    m_submit->setLoading(std::holds_alternative<AddStudentLoading>(state));
    if (const auto* success = std::get_if<AddStudentSuccess>(&state)) {
        showAppNotification(this, isEdit() ? QStringLiteral("تم تحديث البيانات!") : QStringLiteral("تم حفظ الطالب بنجاح!"),
                            AppNotificationType::success);
        // The page that opened the form gets the saved record.
        _close(QVariant::fromValue(success->saved));
    } else if (const auto* error = std::get_if<AddStudentError>(&state)) {
        // On an error the form stays open with its input. A new submit reuses the same
        // registration id.
        showAppNotification(this, error->message, AppNotificationType::error);
    }
}

void AddStudentPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is re-evaluated on every resize, but `_applyWindowClass` rebuilds the grid only
    // when the width class changes.
    _applyWindowClass();
}

void AddStudentPage::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const bool desktop = Responsive::isDesktop(width);
    // The settings button is hidden on desktop widths and shown otherwise.
    if (m_settings)
        m_settings->setVisible(!desktop);
    // The photo is 100 pixels on mobile widths and 120 on wider ones.
    m_photo->setSide(Responsive::isMobile(width) ? 100 : 120);
    const int padding = Responsive::horizontalPadding(width);
    m_content->layout()->setContentsMargins(padding, 20, padding, 28);

    // The grid is skipped when the mode is unchanged and every section is already placed. The
    // first call always proceeds because the grid count starts at 0.
    if (desktop == m_sideBySide && m_grid->count() == m_sections.size())
        return;
    m_sideBySide = desktop;
    for (FormSection* section : std::as_const(m_sections))
        m_grid->removeWidget(section);
    // On desktop, i/2 and i%2 pair the sections: personal and contact in row 0, academic and
    // financial in row 1. Otherwise each section gets its own row in column 0.
    for (int i = 0; i < m_sections.size(); ++i) {
        if (desktop)
            m_grid->addWidget(m_sections.at(i), i / 2, i % 2);
        else
            m_grid->addWidget(m_sections.at(i), i, 0);
    }
    m_grid->setColumnStretch(0, 1);
    // In the single-column layout the second column gets no stretch, so column 0 takes the full
    // width.
    m_grid->setColumnStretch(1, desktop ? 1 : 0);
}

void AddStudentPage::_close(const QVariant& result)
{
    // `m_closing` makes closing happen once and also blocks `_submit`. Without a Navigator parent,
    // the page closes itself.
    if (m_closing)
        return;
    m_closing = true;
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this, result);
    else
        close();
}
