#pragma once

#include "features/students/domain/entities/student.h"
#include "features/system_lists/domain/entities/system_lists.h"
#include "shared/widgets/form_choice.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// The student form without its widgets: the texts and choices as the clerk
// sees them, the choice lists and their cascade (stage → grades → sections),
// the rules a submission is checked against, and the Student it hands over.
// `AddStudentPage` shows it and forwards the clerk's edits to it.
//
// A new registration starts from the first choice of every list and is
// checked field by field. An edit starts from the student as it is: every
// text shows the stored value (fractions kept: "12.5", "2,500.75"), a
// choice the student does not have shows as no choice, and an id the lists
// do not know is offered as one more choice named after what the record
// carries. The Student built for an edit is the edited record with only the
// values the clerk changed replaced; the rules judge what the clerk changed
// (a text, a choice emptied by a cascade), not what the office already
// holds, so an untouched student is saved back exactly as it was.
class StudentForm {
public:
    enum class Field {
        FirstName, FatherName, GrandName, LastName, MotherName, BirthDate, Phone1, MotherPhone, FatherPhone,
        Teacher, BaseAmount, TransportFees, Discount, DiscountReason,
    };
    enum class List { Sector, Health, Stage, Grade, Section, Installments };

    // One place the clerk fills in: a text input or a list.
    using Input = std::variant<Field, List>;

    // What a submission found, in the form's reading order.
    struct Check {
        // Set: the submission is refused as a whole with this notice and no
        // input was checked ("الرجاء إدخال رقم هاتف واحد على الأقل").
        std::optional<QString> notice;
        // The inputs in error and their messages; any other input is valid.
        QMap<Field, QString> fieldErrors;
        QMap<List, QString> listErrors;
        // The first input in error, which gets the focus.
        std::optional<Input> firstInvalid;

        bool passed() const { return !notice && !firstInvalid; }
    };

    // The school's lists as kept now; read again at each choice of a stage
    // or grade and on reloadLists().
    using ListsSource = std::function<SystemLists()>;

    // `edited`: the student to edit, nothing for a new registration, which
    // gets `newId` (fixed for this opening, so that sending again repeats
    // the same registration).
    StudentForm(ListsSource lists, std::optional<Student> edited, QString newId);

    bool isEdit() const { return m_edited.has_value(); }
    // The student being edited, as it was opened.
    const std::optional<Student>& edited() const { return m_edited; }

    QString text(Field field) const { return m_texts.value(field); }
    // The clerk's edit of a text (the same text again changes nothing).
    void setText(Field field, const QString& text);

    QList<FormChoice> choices(List list) const { return m_items.value(list); }
    // The key chosen in a list; nothing when no choice is made.
    std::optional<QString> selected(List list) const { return m_selected.value(list); }
    // The clerk chose `key`: a stage offers its grades, a grade its sections;
    // a grade or section stays chosen when the new list has it, otherwise the
    // first one is chosen.
    void pick(List list, const QString& key);
    // Reads the lists again (after the lists administration): every choice
    // stays when its list still has it, otherwise the first one is chosen.
    void reloadLists();

    // "male" / "female".
    QString gender() const { return m_gender; }
    void setGender(const QString& gender) { m_gender = gender; }
    // "bus" / "walk"; walking empties the transport fees.
    QString transportType() const { return m_transportType; }
    void setTransportType(const QString& type);

    // A discount above 0 was typed: its reason is shown and required. The
    // discount shown at opening does not count, only a change of it.
    bool hasDiscount() const { return m_hasDiscount; }

    // The photo file chosen (or the edited student's local one); "" none.
    QString imageFile() const { return m_imageFile; }
    void setImageFile(const QString& path) { m_imageFile = path; }

    // The clerk changed this text or choice from what the form opened with.
    bool changed(Field field) const { return text(field) != m_initialTexts.value(field); }
    bool changed(List list) const { return selected(list) != m_initialSelected.value(list); }

    // Checks the form as a submission does.
    Check check() const;
    // The student to save.
    Student build() const;

    // The text an amount is shown with: grouped, its fraction kept
    // ("2,500.75"); "" without one.
    static QString amountText(const std::optional<double>& amount);
    // The text a discount percentage is shown with ("12.5"); "" without one.
    static QString percentText(const std::optional<double>& percent);
    // An amount or percentage as typed: "," removed, Arabic-Indic digits
    // read, a real number; 0 when empty or unreadable.
    static double parseNumber(const QString& text);

    // The earliest birth date the form takes (the latest is today).
    static inline const QDate firstBirthDate{1990, 1, 1};
    // A birth date as a clerk writes it: year first ("2015/3/7",
    // "2015-03-07") or last ("7/3/2015"), Arabic-Indic digits read, blanks
    // around ignored; nothing when it names no real day.
    static std::optional<QDate> readBirthDate(const QString& text);
    // "2015/03/07": the form a birth date is shown and saved in.
    static QString birthDateText(const QDate& date);

private:
    void _loadLists(bool opening);
    void _updateGrades();
    void _updateSections();
    // Keeps the choice of `list` when `items` has it (or it is the edited
    // student's own, still in its context), otherwise the first of `items`.
    void _settle(List list);
    // The edited student's value of `list` may still be chosen: its stage
    // (for the grade) and grade (for the section) are the student's.
    bool _inOwnContext(List list) const;
    // `base` plus the edited student's own value of `list` when `base` does
    // not have it and it is still in its context.
    QList<FormChoice> _withOwn(List list, QList<FormChoice> base) const;
    std::optional<QString> _choiceName(List list, const std::optional<QString>& key) const;
    bool _judged(Field field) const;
    static std::optional<QString> _birthDateError(const QString& text);
    bool _judged(List list) const;

    ListsSource m_lists;
    std::optional<Student> m_edited;
    QString m_newId;

    QMap<Field, QString> m_texts;
    QMap<Field, QString> m_initialTexts;
    QMap<List, QList<FormChoice>> m_items;
    QMap<List, std::optional<QString>> m_selected;
    QMap<List, std::optional<QString>> m_initialSelected;
    QString m_gender = QStringLiteral("male");
    QString m_initialGender = m_gender;
    QString m_transportType = QStringLiteral("bus");
    QString m_initialTransportType = m_transportType;
    bool m_hasDiscount = false;
    QString m_imageFile;
};
