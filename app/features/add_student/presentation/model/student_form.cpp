/*
 * Holds the student form's state as plain values and turns it into a Student. The constructor
 * fills the texts and choices from the edited record, snapshots them into the m_initial* maps,
 * then loads the lists. pick() runs the cascade: a stage refreshes its grades and a grade its
 * sections, each list settled by _settle. check() and build() both compare the current values with
 * those snapshots, so for an edit only what the clerk changed is judged and written back. The
 * snapshot has to be taken before the lists load, or a cascaded choice would look unchanged.
 */
#include "features/add_student/presentation/model/student_form.h"

#include "core/utils/clock.h"

#include "features/add_student/presentation/model/phone_numbers.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <type_traits>

using Field = StudentForm::Field;
using List = StudentForm::List;

namespace {

const QString requiredMessage = QStringLiteral("مطلوب");
const QString noPhoneMessage = QStringLiteral("الرجاء إدخال رقم هاتف واحد على الأقل");
const QString unreadableDateMessage = QStringLiteral("اكتب التاريخ هكذا: 2015/03/07");
const QString dateOutOfRangeMessage = QStringLiteral("تاريخ الميلاد يجب أن يكون بين 1990/01/01 واليوم");

// Western digits whatever the system locale is.
QLocale numberLocale()
{
    // A fixed English/US locale writes Western digits, "," grouping and a "." decimal point, which
    // parseNumber reads back.
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// The texts with a "*" in their label: some text is required.
bool isRequired(Field field)
{
    // TransportFees and DiscountReason are listed here, but check() only applies them while the
    // transport is "bus" or a discount was typed.
    switch (field) {
    case Field::FirstName: case Field::FatherName: case Field::LastName: case Field::MotherName:
    case Field::BirthDate: case Field::BaseAmount: case Field::TransportFees: case Field::DiscountReason:
        return true;
    default:
        return false;
    }
}

bool isPhone(Field field)
{
    return field == Field::Phone1 || field == Field::MotherPhone || field == Field::FatherPhone;
}

// The inputs in the order the clerk reads them (and the focus goes to the
// first one in error).
const QList<StudentForm::Input>& readingOrder()
{
    // Mixes Field and List inputs; check() walks this order, so firstInvalid is the earliest entry
    // here that has an error.
    static const QList<StudentForm::Input> order = {
        Field::FirstName, Field::FatherName, Field::GrandName, Field::LastName, Field::MotherName,
        Field::BirthDate, List::Sector,      List::Health,     Field::Phone1,   Field::MotherPhone,
        Field::FatherPhone, List::Stage,     List::Grade,      List::Section,   Field::Teacher,
        Field::BaseAmount, Field::TransportFees, List::Installments, Field::Discount, Field::DiscountReason,
    };
    return order;
}

// The trimmed text, or nothing when it is empty.
std::optional<QString> optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// A key as a whole-number id, or nothing.
std::optional<qint64> integerId(const std::optional<QString>& key)
{
    // A key that is not a whole number, such as a health status code, gives nothing: "12" → 12,
    // "abc" → nothing.
    if (!key)
        return std::nullopt;
    bool ok = false;
    const qint64 value = key->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> keyOf(const std::optional<qint64>& id)
{
    return id ? std::optional<QString>(QString::number(*id)) : std::nullopt;
}

bool containsKey(const QList<FormChoice>& items, const std::optional<QString>& key)
{
    // No key is never contained, so _settle replaces an empty choice with the first item.
    if (!key)
        return false;
    for (const FormChoice& item : items)
        if (item.key == *key)
            return true;
    return false;
}

std::optional<QString> firstKey(const QList<FormChoice>& items)
{
    // An empty list gives no key, so _settle leaves that list without a choice.
    if (items.isEmpty())
        return std::nullopt;
    return items.constFirst().key;
}

// A typed list as choices, the id written as the key.
template <typename Item>
QList<FormChoice> choicesOf(const QList<Item>& items)
{
    QList<FormChoice> choices;
    for (const Item& item : items) {
        // Status items are keyed by their code, every other item by its numeric id; only the
        // id-keyed lists go through integerId.
        if constexpr (std::is_same_v<Item, StatusItem>)
            choices.append({item.code, item.name});
        else
            choices.append({QString::number(item.id), item.name});
    }
    return choices;
}

// The tile a stored gender or transport type shows (the server and older
// records also write them in Arabic).
QString genderKey(const std::optional<QString>& gender)
{
    // Any other value, including none, shows as "male".
    return gender == QStringLiteral("female") || gender == QStringLiteral("أنثى") ? QStringLiteral("female")
                                                                                    : QStringLiteral("male");
}

QString transportKey(const std::optional<QString>& type)
{
    // Any other value, including none, shows as "bus".
    return type == QStringLiteral("walk") || type == QStringLiteral("مشي") ? QStringLiteral("walk")
                                                                           : QStringLiteral("bus");
}

} // namespace

StudentForm::StudentForm(ListsSource lists, std::optional<Student> edited, QString newId)
    : m_lists(std::move(lists)), m_edited(std::move(edited)), m_newId(std::move(newId))
{
    // Texts are written straight into m_texts, not through setText, so a stored discount never
    // sets m_hasDiscount.
    if (const std::optional<Student>& s = m_edited) {
        m_texts[Field::FirstName] = s->firstName;
        m_texts[Field::FatherName] = s->fatherName;
        m_texts[Field::GrandName] = s->grandfatherName;
        m_texts[Field::LastName] = s->lastName;
        m_texts[Field::MotherName] = s->motherName.value_or(QString());
        m_texts[Field::BirthDate] = s->birthDate.value_or(QString());
        m_texts[Field::Teacher] = s->teacher.value_or(QString());
        m_texts[Field::DiscountReason] = s->discountReason.value_or(QString());
        // Stored phones go through PhoneNumbers::shown, so a stored "+963 944 123 456" opens as
        // "0944123456".
        m_texts[Field::Phone1] = PhoneNumbers::shown(s->landlinePhone.value_or(QString()));
        m_texts[Field::MotherPhone] = PhoneNumbers::shown(s->motherPhone.value_or(QString()));
        m_texts[Field::FatherPhone] = PhoneNumbers::shown(s->fatherPhone.value_or(QString()));
        m_texts[Field::BaseAmount] = amountText(s->baseFee);
        m_texts[Field::TransportFees] = amountText(s->transportFee);
        m_texts[Field::Discount] = percentText(s->discount);
        m_gender = genderKey(s->gender);
        m_transportType = transportKey(s->transportationType);
        m_selected[List::Stage] = QString::number(s->stageId);
        m_selected[List::Grade] = QString::number(s->gradeId);
        m_selected[List::Section] = keyOf(s->sectionId);
        m_selected[List::Sector] = keyOf(s->transportSectorId);
        m_selected[List::Health] = s->healthStatus;
        m_selected[List::Installments] = keyOf(s->installmentsCount);
    }
    // Taken before _loadLists, so for an edit changed() compares against the stored values rather
    // than those the lists settle on.
    m_initialTexts = m_texts;
    m_initialSelected = m_selected;
    m_initialGender = m_gender;
    m_initialTransportType = m_transportType;
    // With opening true and an edit, stage, sector, health and installments keep their stored
    // values even when the lists lack them.
    _loadLists(true);
    // A new registration had no choices before _loadLists; retaking the snapshot makes the first
    // choices count as unchanged.
    if (!isEdit())
        m_initialSelected = m_selected; // a new registration opens with the first choices
}

void StudentForm::setText(Field field, const QString& text)
{
    // An identical text returns early, leaving m_hasDiscount as it was.
    if (m_texts.value(field) == text)
        return;
    m_texts[field] = text;
    // Example: "5" or "٥" gives true; "0", "" or "abc" parse to 0 and give false.
    if (field == Field::Discount)
        m_hasDiscount = parseNumber(text) > 0;
}

void StudentForm::setTransportType(const QString& type)
{
    m_transportType = type;
    // Going through setText clears the fees the same way a clerk would, so changed(TransportFees)
    // can become true.
    if (type != QStringLiteral("bus"))
        setText(Field::TransportFees, QString());
}

void StudentForm::pick(List list, const QString& key)
{
    // The key is stored without checking that the list offers it; only Stage and Grade have
    // dependants to refresh.
    m_selected[list] = key;
    if (list == List::Stage)
        _updateGrades();
    else if (list == List::Grade)
        _updateSections();
}

void StudentForm::reloadLists()
{
    _loadLists(false);
}

void StudentForm::_loadLists(bool opening)
{
    // Without a source, every list starts from an empty SystemLists.
    const SystemLists kept = m_lists ? m_lists() : SystemLists{};
    const bool keepAsStored = opening && isEdit();
    m_items[List::Stage] = _withOwn(List::Stage, choicesOf(SystemListFallbacks::stagesOf(kept)));
    if (!keepAsStored)
        _settle(List::Stage);
    // Runs even when keeping stored values: grade and section are always settled, and _settle
    // keeps the student's own ones in context.
    _updateGrades();

    m_items[List::Sector] = _withOwn(List::Sector, choicesOf(kept.sectors));
    m_items[List::Health] = _withOwn(List::Health, choicesOf(kept.healthStatuses));
    m_items[List::Installments] = _withOwn(List::Installments, choicesOf(kept.installmentOptions));
    if (!keepAsStored) {
        for (List list : {List::Sector, List::Health, List::Installments})
            _settle(list);
    }
}

void StudentForm::_updateGrades()
{
    // With no numeric stage the grade list is left as it was, but sections are still refreshed.
    if (const std::optional<qint64> stage = integerId(selected(List::Stage))) {
        QList<GradeItem> gradesOfStage = (m_lists ? m_lists() : SystemLists{}).gradesOfStage(*stage);
        // The lists have no grades for this stage, so the fallback grades of that stage are used.
        if (gradesOfStage.isEmpty())
            gradesOfStage = SystemListFallbacks::gradesOfStage(*stage);
        m_items[List::Grade] = _withOwn(List::Grade, choicesOf(gradesOfStage));
        // A stage without any grade leaves no grade chosen: the grade list
        // is empty and reports "مطلوب" until another stage is chosen.
        _settle(List::Grade);
    }
    _updateSections();
}

void StudentForm::_updateSections()
{
    const std::optional<qint64> grade = integerId(selected(List::Grade));
    // Example: a stage with no grades leaves no grade, so the sections are emptied too.
    if (!grade) {
        // No grade, no sections: nothing of another grade stays selectable.
        m_items[List::Section] = {};
        m_selected[List::Section] = std::nullopt;
        return;
    }
    QList<SectionItem> sectionsOfGrade = (m_lists ? m_lists() : SystemLists{}).sectionsOfGrade(*grade);
    // The fallback is the general sections list, not one per grade.
    if (sectionsOfGrade.isEmpty())
        sectionsOfGrade = SystemListFallbacks::sections();
    m_items[List::Section] = _withOwn(List::Section, choicesOf(sectionsOfGrade));
    _settle(List::Section);
}

void StudentForm::_settle(List list)
{
    // Keeps a listed choice; keeps an edit's stored choice, even nothing, while its stage and
    // grade are the stored ones; otherwise takes the first item or nothing.
    const std::optional<QString> current = selected(list);
    if (containsKey(m_items.value(list), current))
        return;
    // Example: an edit with no stored section opens with none; after the clerk picks another grade
    // this fails and the first section is chosen.
    if (isEdit() && current == m_initialSelected.value(list) && _inOwnContext(list))
        return; // the student's own (possibly empty) choice, as stored
    m_selected[list] = firstKey(m_items.value(list));
}

bool StudentForm::_inOwnContext(List list) const
{
    if (!isEdit())
        return false;
    // Stage, Sector, Health and Installments have no parent list, so they are always in context.
    switch (list) {
    case List::Grade:
        return selected(List::Stage) == m_initialSelected.value(List::Stage);
    case List::Section:
        return selected(List::Grade) == m_initialSelected.value(List::Grade)
               && selected(List::Stage) == m_initialSelected.value(List::Stage);
    default:
        return true;
    }
}

QList<FormChoice> StudentForm::_withOwn(List list, QList<FormChoice> base) const
{
    const std::optional<QString> own = m_initialSelected.value(list);
    // The list stays as it is for new registrations, no stored value, a value already listed, or a
    // parent the clerk changed.
    if (!isEdit() || !own || containsKey(base, own) || !_inOwnContext(list))
        return base;
    // An id the lists do not know (not synchronised yet, or gone): offered
    // under the name the record carries, so it is shown and kept as it is.
    const Student& s = *m_edited;
    QString name = *own;
    // Stage, health and installments have no stored name, so the key itself is shown.
    if (list == List::Grade)
        name = s.gradeName();
    else if (list == List::Section)
        name = s.sectionName.value_or(*own);
    else if (list == List::Sector)
        name = s.transportSectorName.value_or(*own);
    base.append({*own, name});
    return base;
}

std::optional<QString> StudentForm::_choiceName(List list, const std::optional<QString>& key) const
{
    if (!key)
        return std::nullopt;
    // Looks only in the current items, so a key missing from them gives no name.
    for (const FormChoice& item : m_items.value(list))
        if (item.key == *key)
            return item.name;
    return std::nullopt;
}

bool StudentForm::_judged(Field field) const
{
    // A new registration judges every field; an edit judges only changed ones, apart from the two
    // cases below.
    if (!isEdit() || changed(field))
        return true;
    // Fees become due when the clerk changes the student to the bus; a
    // reason when the clerk gives a discount.
    if (field == Field::TransportFees)
        return m_transportType != m_initialTransportType;
    if (field == Field::DiscountReason)
        return m_hasDiscount;
    return false;
}

bool StudentForm::_judged(List list) const
{
    // A choice emptied by a cascade counts as changed, since nothing differs from the stored key.
    return !isEdit() || changed(list);
}

StudentForm::Check StudentForm::check() const
{
    Check result;
    const Field phones[] = {Field::Phone1, Field::MotherPhone, Field::FatherPhone};
    bool noPhone = true;
    bool phoneJudged = false;
    for (Field phone : phones) {
        noPhone = noPhone && text(phone).trimmed().isEmpty();
        phoneJudged = phoneJudged || _judged(phone);
    }
    // Only when all three are empty and at least one counts for judging; then nothing else is
    // checked. An edit whose student has no phones and where none was touched passes this.
    if (noPhone && phoneJudged) {
        result.notice = noPhoneMessage;
        return result;
    }

    for (const Input& input : readingOrder()) {
        std::optional<QString> error;
        if (const Field* field = std::get_if<Field>(&input)) {
            // Fees apply only for the bus and the reason only after a typed discount; an input
            // that does not apply is skipped.
            const bool applies = (*field != Field::TransportFees || m_transportType == QStringLiteral("bus"))
                                 && (*field != Field::DiscountReason || m_hasDiscount);
            if (!applies || !_judged(*field))
                continue;
            // An empty required text takes precedence; an empty optional phone passes, since
            // PhoneNumbers::error accepts empty.
            if (isRequired(*field) && text(*field).trimmed().isEmpty())
                error = requiredMessage;
            else if (isPhone(*field))
                error = PhoneNumbers::error(text(*field));
            else if (*field == Field::BirthDate)
                error = _birthDateError(text(*field));
            if (error)
                result.fieldErrors.insert(*field, *error);
        } else {
            const List list = std::get<List>(input);
            // A list is in error only when it is judged and has no choice.
            if (_judged(list) && !selected(list)) {
                error = requiredMessage;
                result.listErrors.insert(list, *error);
            }
        }
        if (error && !result.firstInvalid)
            result.firstInvalid = input;
    }
    return result;
}

Student StudentForm::build() const
{
    // Starting from the edited record keeps every value the form does not touch.
    Student s = m_edited.value_or(Student{});
    if (!isEdit())
        s.id = m_newId;
    const auto changedText = [this](Field field) { return !isEdit() || changed(field); };
    const auto changedList = [this](List list) { return !isEdit() || changed(list); };

    if (changedText(Field::FirstName))
        s.firstName = text(Field::FirstName).trimmed();
    if (changedText(Field::FatherName))
        s.fatherName = text(Field::FatherName).trimmed();
    if (changedText(Field::GrandName))
        s.grandfatherName = text(Field::GrandName).trimmed();
    if (changedText(Field::LastName))
        s.lastName = text(Field::LastName).trimmed();
    if (changedText(Field::MotherName))
        s.motherName = optionalText(text(Field::MotherName));
    if (changedText(Field::BirthDate)) {
        const std::optional<QDate> date = readBirthDate(text(Field::BirthDate));
        // A readable date is normalised ("7/3/2015" → "2015/03/07"); an unreadable one is saved as
        // typed.
        s.birthDate = date ? birthDateText(*date) : text(Field::BirthDate);
    }
    if (changedText(Field::Teacher))
        s.teacher = optionalText(text(Field::Teacher));
    if (changedText(Field::DiscountReason))
        s.discountReason = optionalText(text(Field::DiscountReason));
    // Empty phones become nothing; otherwise the input's text is saved, which phone edits keep in
    // local form.
    if (changedText(Field::Phone1))
        s.landlinePhone = optionalText(text(Field::Phone1));
    if (changedText(Field::MotherPhone))
        s.motherPhone = optionalText(text(Field::MotherPhone));
    if (changedText(Field::FatherPhone))
        s.fatherPhone = optionalText(text(Field::FatherPhone));
    // An empty fee becomes 0, not nothing; "2,500.75" gives 2500.75.
    if (changedText(Field::BaseAmount))
        s.baseFee = parseNumber(text(Field::BaseAmount));
    if (changedText(Field::TransportFees))
        s.transportFee = parseNumber(text(Field::TransportFees));
    if (changedText(Field::Discount))
        s.discount = parseNumber(text(Field::Discount));

    // Stage, grade and installments fall back to 1 when no numeric choice exists; section and
    // sector stay nothing.
    if (changedList(List::Stage))
        s.stageId = integerId(selected(List::Stage)).value_or(1);
    if (changedList(List::Grade))
        s.gradeId = integerId(selected(List::Grade)).value_or(1);
    if (changedList(List::Section)) {
        s.sectionId = integerId(selected(List::Section));
        // The name comes from the current items, so an id offered by _withOwn keeps the record's
        // name.
        s.sectionName = _choiceName(List::Section, selected(List::Section));
    }
    if (changedList(List::Sector)) {
        s.transportSectorId = integerId(selected(List::Sector));
        s.transportSectorName = _choiceName(List::Sector, selected(List::Sector));
    }
    if (changedList(List::Health))
        s.healthStatus = selected(List::Health);
    if (changedList(List::Installments))
        s.installmentsCount = integerId(selected(List::Installments)).value_or(1);

    // A new registration always writes gender and transport; an edit writes them only when they
    // changed.
    if (!isEdit() || m_gender != m_initialGender)
        s.gender = m_gender;
    if (!isEdit() || m_transportType != m_initialTransportType)
        s.transportationType = m_transportType;
    // The photo to send: the file the form shows, if any.
    s.localImagePath = m_imageFile.isEmpty() ? std::nullopt : std::optional<QString>(m_imageFile);
    return s;
}

QString StudentForm::amountText(const std::optional<double>& amount)
{
    if (!amount || !std::isfinite(*amount))
        return {};
    // Shortest form with grouping: 2500.75 → "2,500.75", 12.0 → "12".
    return numberLocale().toString(*amount, 'f', QLocale::FloatingPointShortest);
}

QString StudentForm::percentText(const std::optional<double>& percent)
{
    if (!percent || !std::isfinite(*percent))
        return {};
    QLocale locale = numberLocale();
    // Without grouping a percentage of 1000 reads "1000".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(*percent, 'f', QLocale::FloatingPointShortest);
}

double StudentForm::parseNumber(const QString& text)
{
    QString cleaned;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Arabic-Indic and Persian digits become Western and every "," is dropped; any other
        // character is kept, so "12a" fails to parse.
        if (u >= 0x0660 && u <= 0x0669)
            cleaned.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            cleaned.append(QChar(u'0' + (u - 0x06F0)));
        else if (c != u',')
            cleaned.append(c);
    }
    bool ok = false;
    const double value = cleaned.trimmed().toDouble(&ok);
    // Unreadable or infinite input gives 0.
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<QDate> StudentForm::readBirthDate(const QString& text)
{
    QString western;
    for (const QChar c : text.trimmed()) {
        // digitValue maps any Unicode decimal digit, not only Arabic-Indic.
        const int digit = c.digitValue(); // Arabic-Indic digits too
        western += digit >= 0 ? QChar(u'0' + digit) : c;
    }
    // Separators may be "/" or "-" and may be mixed ("2015/03-07" matches); month and day take one
    // or two digits.
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})$"));
    static const QRegularExpression yearLast(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4})$"));
    QDate date;
    // Year-first is tried first; year-last is read as day/month/year, so "7/3/2015" → 7 March
    // 2015.
    if (const auto match = yearFirst.match(western); match.hasMatch())
        date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    else if (const auto late = yearLast.match(western); late.hasMatch())
        date = QDate(late.captured(3).toInt(), late.captured(2).toInt(), late.captured(1).toInt());
    // QDate rejects days that do not exist: "2015/2/30" gives nothing.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString StudentForm::birthDateText(const QDate& date)
{
    // Month and day are zero-padded to two digits: 2015-3-7 → "2015/03/07".
    return QStringLiteral("%1/%2/%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> StudentForm::_birthDateError(const QString& text)
{
    const std::optional<QDate> date = readBirthDate(text);
    if (!date)
        return unreadableDateMessage;
    // Both ends are inclusive: 1990/01/01 and today's date from Clock::today() are accepted.
    if (*date < firstBirthDate || *date > Clock::today())
        return dateOutOfRangeMessage;
    return std::nullopt;
}
