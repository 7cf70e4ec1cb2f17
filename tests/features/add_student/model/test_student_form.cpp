/*
 * Tests StudentForm through its model calls only. A form is built from a ListsSource callable, an
 * optional Student to edit, and the id for a new registration. setText, pick and the set* calls
 * change it, and check reports the form-wide notice, the per-input errors and the first invalid
 * input. build produces the Student that would be saved. AwkwardStudents supplies the edge-case
 * students, and fullLists the lists most tests use.
 */
#include "features/add_student/presentation/model/student_form.h"
#include "support/awkward_students.h"

#include <QTest>

// The student form without widgets: the texts and choices it opens with,
// the cascade of the lists, the rules of a submission and the Student it
// builds; above all, an edit sends back exactly what the clerk did not
// change.

using F = StudentForm::Field;
using L = StudentForm::List;

namespace {

// The lists a synchronised office has: two stages with their grades, the
// sections of grade 4, two sectors, two health statuses, two installment
// options.
SystemLists fullLists()
{
    // Grades carry their stage id as a third value and sections their grade id: stage 2 has grades
    // 4 and 5, and grade 4 has sections 11 and 12, grade 5 has section 21. No section belongs to
    // grades 1 or 2.
    SystemLists lists;
    lists.stages = {{1, "روضة"}, {2, "ابتدائي"}};
    lists.grades = {{1, "فئة أولى", 1}, {2, "فئة ثانية", 1}, {4, "أول", 2}, {5, "ثاني", 2}};
    lists.sections = {{11, "أ", 4}, {12, "ب", 4}, {21, "أ", 5}};
    lists.sectors = {{3, "المزة"}, {4, "كفرسوسة"}};
    lists.healthStatuses = {{"healthy", "سليم"}, {"asthma", "ربو"}};
    lists.installmentOptions = {{1, "دفعة واحدة"}, {4, "4 أقساط"}};
    return lists;
}

// Captures the lists by value, so later changes to the caller's copy never reach the form. The
// cascade and reload tests capture by reference instead, to see the lists read again.
StudentForm::ListsSource source(const SystemLists& lists)
{
    return [lists] { return lists; };
}

} // namespace

// Registering these types lets them be used as QTest columns and fetched with QFETCH.
Q_DECLARE_METATYPE(SystemLists)
Q_DECLARE_METATYPE(StudentForm::Field)
Q_DECLARE_METATYPE(StudentForm::List)

class TestStudentForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opened and saved without a change, every student goes back exactly as
    // it came, and nothing in it stops the save; with the full lists and
    // before the first synchronisation (every id then unknown but the
    // fixed stages and grades).
    void unchangedEditSavesTheStudentAsItIs_data()
    {
        // Each awkward student gets two rows. One uses the full lists; the other uses empty lists,
        // where only the fixed stages and grades are known.
        QTest::addColumn<Student>("student");
        QTest::addColumn<SystemLists>("lists");
        for (const auto& [name, student] : AwkwardStudents::all()) {
            QTest::addRow("%s, full lists", name) << student << fullLists();
            QTest::addRow("%s, no lists kept", name) << student << SystemLists{};
        }
    }
    void unchangedEditSavesTheStudentAsItIs()
    {
        QFETCH(Student, student);
        QFETCH(SystemLists, lists);
        // An edit keeps the student's own id, which the comparison of build with student bears
        // out, so the id passed here is never used.
        const StudentForm form(source(lists), student, "unused");
        const StudentForm::Check check = form.check();
        QVERIFY2(check.passed(), qPrintable(check.notice.value_or("an input in error")));
        QCOMPARE(form.build(), student);
        // Opening an edit must not count any list's starting choice as a change, including
        // fallbacks taken when the lists lack an id.
        for (L list : {L::Sector, L::Health, L::Stage, L::Grade, L::Section, L::Installments})
            QVERIFY(!form.changed(list));
    }

    // What the inputs show for a student.
    void editShowsWhatTheStudentHas_data()
    {
        QTest::addColumn<Student>("student");
        QTest::addColumn<F>("field");
        QTest::addColumn<QString>("shown");
        // The same s is reused for several rows; each row keeps a copy of s as it was when the row
        // was added.
        Student s = AwkwardStudents::complete();
        s.discount = 12.5;
        s.baseFee = 2500.75;
        s.transportFee = 0;
        s.motherPhone = QStringLiteral("٠٩٣٣١١١٢٢٢");
        s.fatherPhone = "+963 944 555 666";
        s.landlinePhone = "+1 555 0100";
        QTest::newRow("discount with its fraction") << s << F::Discount << "12.5";
        // Amounts show with comma grouping and keep their fraction, so 2500.75 becomes "2,500.75"
        // and 1500000 becomes "1,500,000".
        QTest::newRow("amount with its fraction") << s << F::BaseAmount << "2,500.75";
        QTest::newRow("zero fees") << s << F::TransportFees << "0";
        QTest::newRow("Arabic-Indic phone") << s << F::MotherPhone << "0933111222";
        QTest::newRow("international phone") << s << F::FatherPhone << "0944555666";
        QTest::newRow("unreadable phone as stored") << s << F::Phone1 << "+1 555 0100";
        QTest::newRow("birth date as stored") << s << F::BirthDate << "2014-05-09";
        s.baseFee = 1500000;
        s.discount = 0.1;
        QTest::newRow("whole amount") << s << F::BaseAmount << "1,500,000";
        QTest::newRow("small discount") << s << F::Discount << "0.1";
        s.discount.reset();
        s.baseFee.reset();
        QTest::newRow("no discount") << s << F::Discount << "";
        QTest::newRow("no amount") << s << F::BaseAmount << "";
    }
    void editShowsWhatTheStudentHas()
    {
        QFETCH(Student, student);
        QFETCH(F, field);
        QFETCH(QString, shown);
        const StudentForm form(source(fullLists()), student, "unused");
        QCOMPARE(form.text(field), shown);
        QVERIFY(!form.hasDiscount()); // the discount shown is no change
    }

    // Choices the student lacks show as none; ids the lists do not know are
    // offered under the record's names.
    void editShowsItsChoices_data()
    {
        // lastChoice is "key:name" of the last offered choice. An id the lists do not know is
        // appended at the end, so the last choice shows how it is offered.
        QTest::addColumn<Student>("student");
        QTest::addColumn<L>("list");
        QTest::addColumn<QString>("selected"); // "none"
        QTest::addColumn<QString>("lastChoice");
        Student s = AwkwardStudents::complete();
        s.transportSectorId.reset();
        s.healthStatus.reset();
        s.installmentsCount.reset();
        s.sectionId.reset();
        s.sectionName.reset();
        QTest::newRow("no sector") << s << L::Sector << "none" << "4:كفرسوسة";
        QTest::newRow("no health status") << s << L::Health << "none" << "asthma:ربو";
        QTest::newRow("no installment count") << s << L::Installments << "none" << "4:4 أقساط";
        // With no section, selected is empty, but the student's grade still offers its sections,
        // the last being 12.
        QTest::newRow("no section") << s << L::Section << "none" << "12:ب";
        s = AwkwardStudents::complete();
        s.stageId = 9;
        s.gradeId = 77;
        s.sectionId = 99;
        s.sectionName = "ج";
        s.transportSectorId = 42;
        s.transportSectorName = "الميدان";
        s.healthStatus = "diabetes";
        s.installmentsCount = 7;
        // Unknown ids are named from what the record has. A stage or installment count shows its
        // number, a health status shows its key, and a grade shows a label with its number. A
        // section or sector shows its stored name, or the id when the name is missing.
        QTest::newRow("unknown stage") << s << L::Stage << "9" << "9:9";
        QTest::newRow("unknown grade") << s << L::Grade << "77" << "77:الصف 77";
        QTest::newRow("unknown section") << s << L::Section << "99" << "99:ج";
        QTest::newRow("unknown sector") << s << L::Sector << "42" << "42:الميدان";
        QTest::newRow("unknown health status") << s << L::Health << "diabetes" << "diabetes:diabetes";
        QTest::newRow("unknown installment count") << s << L::Installments << "7" << "7:7";
        s.sectionName.reset();
        QTest::newRow("unknown section without a name") << s << L::Section << "99" << "99:99";
    }
    void editShowsItsChoices()
    {
        QFETCH(Student, student);
        QFETCH(L, list);
        QFETCH(QString, selected);
        QFETCH(QString, lastChoice);
        const StudentForm form(source(fullLists()), student, "unused");
        // value_or("none") turns "no selection" into the none marker used by the rows.
        QCOMPARE(form.selected(list).value_or("none"), selected);
        const FormChoice last = form.choices(list).constLast();
        QCOMPARE(last.key + ":" + last.name, lastChoice);
    }

    // One change in an edit: the student is the edited one with that value
    // replaced, nothing else.
    void editChangesOnlyWhatTheClerkChanged_data()
    {
        // Each row names one change made by the test slot, and the student expected is complete()
        // with only the fields that change touches replaced.
        QTest::addColumn<QString>("change");
        QTest::addColumn<Student>("expected");
        Student s = AwkwardStudents::complete();
        s.firstName = "ليلى المعدلة";
        QTest::newRow("first name") << "first name" << s;
        s = AwkwardStudents::complete();
        s.discount = 15;
        QTest::newRow("discount") << "discount" << s;
        s = AwkwardStudents::complete();
        s.baseFee = 2600.5;
        QTest::newRow("amount with a fraction") << "amount" << s;
        s = AwkwardStudents::complete();
        s.motherPhone = "0944123456";
        QTest::newRow("pasted phone") << "phone" << s;
        s = AwkwardStudents::complete();
        s.transportSectorId = 4;
        s.transportSectorName = "كفرسوسة";
        QTest::newRow("sector") << "sector" << s;
        s = AwkwardStudents::complete();
        // Picking grade 5 also moves the section to 21, the only section of grade 5, together with
        // its name.
        s.gradeId = 5;
        s.sectionId = 21;
        s.sectionName = "أ";
        QTest::newRow("grade: its first section") << "grade" << s;
        s = AwkwardStudents::complete();
        // Choosing walk sets the transport fee to 0 rather than keeping the bus fee.
        s.transportationType = "walk";
        s.transportFee = 0;
        QTest::newRow("walking empties the fees") << "walk" << s;
        s = AwkwardStudents::complete();
        s.gender = "male";
        QTest::newRow("gender") << "gender" << s;
        s = AwkwardStudents::complete();
        s.localImagePath = "/photos/new.jpg";
        QTest::newRow("photo") << "photo" << s;
    }
    void editChangesOnlyWhatTheClerkChanged()
    {
        QFETCH(QString, change);
        QFETCH(Student, expected);
        StudentForm form(source(fullLists()), AwkwardStudents::complete(), "unused");
        if (change == "first name")
            form.setText(F::FirstName, " ليلى المعدلة ");
        else if (change == "discount")
            form.setText(F::Discount, "15");
        else if (change == "amount")
            form.setText(F::BaseAmount, "2,600.5");
        else if (change == "phone")
            form.setText(F::MotherPhone, "0944123456");
        else if (change == "sector")
            form.pick(L::Sector, "4");
        else if (change == "grade")
            form.pick(L::Grade, "5");
        else if (change == "walk")
            form.setTransportType("walk");
        else if (change == "gender")
            form.setGender("male");
        else if (change == "photo")
            form.setImageFile("/photos/new.jpg");
        // check must pass first, so build is compared only for a submission the form would accept.
        QVERIFY(form.check().passed());
        QCOMPARE(form.build(), expected);
    }

    // The rules of a submission and the input that gets the focus.
    void check_data()
    {
        // Each step is "Field=text" for setText, "pick:List=key" for pick, or "transport=type" for
        // setTransportType. Steps apply in order, so a later step overrides an earlier one.
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("edits"); // "field=text", "pick:list=key", "transport=walk"
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("errors"); // "input:message", reading order
        // A complete new registration that passes. The with helper appends overrides, so each row
        // changes only what its name says.
        const QStringList valid = {"FirstName=سامر", "FatherName=علي", "LastName=الحسن", "MotherName=هدى",
                                   "BirthDate=2015/03/07", "BaseAmount=1,500,000", "TransportFees=200,000",
                                   "FatherPhone=0944555666"};
        const auto with = [&valid](QStringList more) { return valid + more; };
        QTest::newRow("new, valid") << false << valid << "" << QStringList{};
        QTest::newRow("new, no phone: the notice alone")
            << false << with({"FatherPhone=", "FirstName="}) << "الرجاء إدخال رقم هاتف واحد على الأقل" << QStringList{};
        QTest::newRow("new, required texts")
            << false << with({"FirstName= ", "MotherName=", "BaseAmount="}) << ""
            << QStringList{"FirstName:مطلوب", "MotherName:مطلوب", "BaseAmount:مطلوب"};
        // Errors are listed in reading order: Phone1 comes before MotherPhone, and the focus check
        // relies on this order.
        QTest::newRow("new, phones") << false << with({"MotherPhone=093312345", "Phone1=09331234ab"}) << ""
                                     << QStringList{"Phone1:أرقام فقط", "MotherPhone:يجب أن يكون 10 أرقام"};
        QTest::newRow("new, fees not due when walking")
            << false << with({"TransportFees=", "transport=walk"}) << "" << QStringList{};
        QTest::newRow("new, fees due by bus") << false << with({"TransportFees="}) << ""
                                              << QStringList{"TransportFees:مطلوب"};
        QTest::newRow("new, a discount needs its reason") << false << with({"Discount=12.5"}) << ""
                                                          << QStringList{"DiscountReason:مطلوب"};
        QTest::newRow("new, a discount with its reason")
            << false << with({"Discount=12.5", "DiscountReason=خصم أخوة"}) << "" << QStringList{};
        // A discount of 0 counts as none, so no reason is required.
        QTest::newRow("new, discount 0 needs no reason") << false << with({"Discount=0"}) << "" << QStringList{};
        QTest::newRow("edit, unchanged") << true << QStringList{} << "" << QStringList{};
        QTest::newRow("edit, a name emptied") << true << QStringList{"FatherName= "} << ""
                                              << QStringList{"FatherName:مطلوب"};
        QTest::newRow("edit, every phone emptied")
            << true << QStringList{"Phone1=", "MotherPhone=", "FatherPhone="}
            << "الرجاء إدخال رقم هاتف واحد على الأقل" << QStringList{};
        QTest::newRow("edit, a short phone") << true << QStringList{"MotherPhone=0933"} << ""
                                             << QStringList{"MotherPhone:يجب أن يكون 10 أرقام"};
        QTest::newRow("edit, a discount given without a reason")
            << true << QStringList{"DiscountReason=", "Discount=20"} << "" << QStringList{"DiscountReason:مطلوب"};
        // Walking empties the fees, and returning to the bus does not restore them, so the fees
        // become required again.
        QTest::newRow("edit, to the bus without fees")
            << true << QStringList{"transport=walk", "transport=bus"} << "" << QStringList{"TransportFees:مطلوب"};
        // Day-first dates are accepted alongside year-first ones.
        QTest::newRow("new, a birth date typed the other way round")
            << false << with({"BirthDate=7/3/2015"}) << "" << QStringList{};
        QTest::newRow("new, a birth date that is no day")
            << false << with({"BirthDate=2015/02/30"}) << "" << QStringList{"BirthDate:اكتب التاريخ هكذا: 2015/03/07"};
        QTest::newRow("new, a birth date cut short")
            << false << with({"BirthDate=2015"}) << "" << QStringList{"BirthDate:اكتب التاريخ هكذا: 2015/03/07"};
        QTest::newRow("new, a birth date before 1990")
            << false << with({"BirthDate=1989/12/31"}) << ""
            << QStringList{"BirthDate:تاريخ الميلاد يجب أن يكون بين 1990/01/01 واليوم"};
        QTest::newRow("new, a birth date in the future")
            << false << with({"BirthDate=2999/01/01"}) << ""
            << QStringList{"BirthDate:تاريخ الميلاد يجب أن يكون بين 1990/01/01 واليوم"};
        QTest::newRow("edit, a birth date typed badly") << true << QStringList{"BirthDate=2015/3"} << ""
                                                         << QStringList{"BirthDate:اكتب التاريخ هكذا: 2015/03/07"};
        // No grade in these lists belongs to stage 7, so picking it leaves grade and section
        // without a choice, and both are required.
        QTest::newRow("edit, a stage without grades empties grade and section")
            << true << QStringList{"pick:Stage=7"} << "" << QStringList{"Grade:مطلوب", "Section:مطلوب"};
    }
    void check()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, edits);
        QFETCH(QString, notice);
        QFETCH(QStringList, errors);
        SystemLists lists = fullLists();
        // Adds a stage that no grade points to, for the last row.
        lists.stages.append({7, "مرحلة بلا صفوف"});
        std::optional<Student> edited;
        if (edit)
            edited = AwkwardStudents::complete();
        // A new registration passes nullopt, and then "new-id" becomes the Student's id.
        StudentForm form(source(lists), edited, "new-id");
        // Maps each name used in the steps to an Input, which holds either a Field or a List.
        const QMap<QString, StudentForm::Input> inputs = {
            {"FirstName", F::FirstName},   {"FatherName", F::FatherName},   {"LastName", F::LastName},
            {"MotherName", F::MotherName}, {"BirthDate", F::BirthDate},     {"Phone1", F::Phone1},
            {"MotherPhone", F::MotherPhone}, {"FatherPhone", F::FatherPhone}, {"BaseAmount", F::BaseAmount},
            {"TransportFees", F::TransportFees}, {"Discount", F::Discount}, {"DiscountReason", F::DiscountReason},
            {"Stage", L::Stage}, {"Grade", L::Grade}, {"Section", L::Section}, {"Sector", L::Sector},
            {"Health", L::Health}, {"Installments", L::Installments},
        };
        for (const QString& step : edits) {
            // The name is the text before the first '='. The value is everything after it, so
            // "FatherPhone=" yields an empty value that empties the input.
            const QString name = step.section('=', 0, 0);
            const QString value = step.section('=', 1);
            if (name == "transport")
                form.setTransportType(value);
            else if (name.startsWith("pick:"))
                form.pick(std::get<L>(inputs.value(name.mid(5))), value);
            else
                form.setText(std::get<F>(inputs.value(name)), value);
        }
        const StudentForm::Check result = form.check();
        QCOMPARE(result.notice.value_or(QString()), notice);
        QStringList found;
        // Collects every non-empty message from fieldErrors or listErrors, as "name:message", in
        // the map's key order.
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) {
            const F* field = std::get_if<F>(&it.value());
            const QString message = field ? result.fieldErrors.value(*field)
                                          : result.listErrors.value(std::get<L>(it.value()));
            if (!message.isEmpty())
                found.append(it.key() + ":" + message);
        }
        QStringList expected = errors;
        // Sorting the expected errors matches the map's key order, while the rows themselves stay
        // in reading order for the focus check.
        expected.sort();
        QCOMPARE(found, expected); // the map walks the names in order
        // passed holds exactly when there is no notice and no input error.
        QCOMPARE(result.passed(), notice.isEmpty() && errors.isEmpty());
        // The focus goes to the first in reading order.
        if (errors.isEmpty())
            QVERIFY(!result.firstInvalid);
        else
            QVERIFY(result.firstInvalid == inputs.value(errors.first().section(':', 0, 0)));
    }

    // A new registration starts from the first choices; empty lists leave
    // sector, health and installments without a choice, which a submission
    // refuses, while stages, grades and sections have fixed fallbacks.
    void newRegistrationStartsFromTheFirstChoices()
    {
        // With empty lists, stage, grade and section fall back to "1", and the fixed sections
        // offer two choices.
        const StudentForm empty(source(SystemLists{}), std::nullopt, "new-id");
        QCOMPARE(empty.selected(L::Stage), std::optional<QString>("1"));
        QCOMPARE(empty.selected(L::Grade), std::optional<QString>("1"));
        QCOMPARE(empty.selected(L::Section), std::optional<QString>("1"));
        QCOMPARE(empty.choices(L::Section).size(), qsizetype(2));
        for (L list : {L::Sector, L::Health, L::Installments}) {
            QVERIFY(!empty.selected(list));
            QVERIFY(empty.choices(list).isEmpty());
        }

        // With the full lists, each list starts on its first entry: sector 3, healthy, one
        // installment.
        StudentForm full(source(fullLists()), std::nullopt, "new-id");
        QCOMPARE(full.selected(L::Sector), std::optional<QString>("3"));
        QCOMPARE(full.selected(L::Health), std::optional<QString>("healthy"));
        QCOMPARE(full.selected(L::Installments), std::optional<QString>("1"));
        const QList<std::pair<F, QString>> typed = {
            {F::FirstName, "سامر"},          {F::FatherName, "علي"},          {F::LastName, "الحسن"},
            {F::MotherName, "هدى"},          {F::BirthDate, "2015/03/07"},   {F::BaseAmount, "1,500,000.5"},
            {F::TransportFees, "200,000"}, {F::FatherPhone, "0944555666"},
        };
        for (const auto& [field, text] : typed)
            full.setText(field, text);
        // Grade 1 has no sections in fullLists, so the fixed section 1 and its generated name are
        // used. A discount left untouched is built as 0, not as no value. Gender, transport,
        // payment and academic status take the defaults checked below.
        const Student s = full.build();
        QCOMPARE(s.id, QString("new-id"));
        QCOMPARE(s.baseFee, std::optional<double>(1500000.5));
        QCOMPARE(s.discount, std::optional<double>(0));
        QCOMPARE(s.sectionId, std::optional<qint64>(1));
        QCOMPARE(s.sectionName, std::optional<QString>("شعبة 1"));
        QCOMPARE(s.gender, std::optional<QString>("male"));
        QCOMPARE(s.transportationType, std::optional<QString>("bus"));
        QCOMPARE(s.paymentStatus, AccountPaymentStatus(PaymentStatus::Unpaid));
        QCOMPARE(s.academicStatus, QString("regular"));
    }

    // Stage → grades → sections: a grade or section stays when the new list
    // has it, otherwise the first one is chosen; the lists are read again at
    // each choice.
    void cascade()
    {
        SystemLists lists = fullLists();
        lists.stages.append({3, "إعدادي"});
        // Captures lists by reference, so the section appended later reaches the form at its next
        // pick.
        StudentForm form([&lists] { return lists; }, std::nullopt, "new-id");
        // Stage 2 offers grades 4 and 5, so grade 4 is chosen. Grade 4 offers sections 11 and 12,
        // so 11 is chosen.
        form.pick(L::Stage, "2");
        QCOMPARE(form.selected(L::Grade), std::optional<QString>("4"));
        QCOMPARE(form.selected(L::Section), std::optional<QString>("11"));
        form.pick(L::Section, "12");
        // Stage 3 has no grades in the lists, so the fixed three are offered, starting at 10.
        // Section 12 is not among the fixed sections, so section 1 replaces it.
        form.pick(L::Stage, "3"); // no kept grades: the fixed ones
        QCOMPARE(form.choices(L::Grade).size(), qsizetype(3));
        QCOMPARE(form.selected(L::Grade), std::optional<QString>("10"));
        QCOMPARE(form.selected(L::Section), std::optional<QString>("1")); // the fixed sections
        form.pick(L::Section, "2");
        form.pick(L::Grade, "11");
        QCOMPARE(form.selected(L::Section), std::optional<QString>("2")); // kept: grade 11 has it too
        lists.sections.append({31, "ج", 12});
        // Grade 12 now has section 31 in the lists, and that list replaces the fixed sections
        // entirely.
        form.pick(L::Grade, "12");
        QCOMPARE(form.choices(L::Section), (QList<FormChoice>{{"31", "ج"}}));
        QCOMPARE(form.selected(L::Section), std::optional<QString>("31"));
    }

    // An edit's own unknown section is offered only with its own grade.
    void ownChoicesStayWithTheirGrade()
    {
        // Section 99 is unknown to the lists and belongs with the student's own grade 4.
        Student s = AwkwardStudents::complete();
        s.sectionId = 99;
        s.sectionName = "ج";
        StudentForm form(source(fullLists()), s, "unused");
        QCOMPARE(form.choices(L::Section).constLast(), (FormChoice{"99", "ج"}));
        // Grade 5 drops the unknown section 99, since it stays tied to its own grade.
        form.pick(L::Grade, "5");
        QCOMPARE(form.choices(L::Section), (QList<FormChoice>{{"21", "أ"}}));
        QCOMPARE(form.selected(L::Section), std::optional<QString>("21"));
        // Returning to grade 4 selects its first section, 11, not 99. 99 is offered again, though,
        // so it can be picked back.
        form.pick(L::Grade, "4");
        QCOMPARE(form.selected(L::Section), std::optional<QString>("11"));
        form.pick(L::Section, "99");
        // The picked-back section keeps its stored name, so the built student equals s.
        QCOMPARE(form.build(), s); // back to what it was: nothing changed
    }

    // Lists read again (after the lists administration): choices their
    // lists still have stay, the rest take the first choice.
    void reloadKeepsWhatTheListsStillHave()
    {
        // With empty lists there are no sectors. Stage 3 can be picked because the fixed stages
        // include it.
        SystemLists lists;
        StudentForm form([&lists] { return lists; }, std::nullopt, "new-id");
        form.pick(L::Stage, "3");
        QVERIFY(!form.selected(L::Sector));
        lists.sectors = {{8, "الميدان"}};
        // After rereading the lists, the empty sector takes the first new sector, 8, and stage 3
        // stays because it is still offered.
        form.reloadLists();
        QCOMPARE(form.selected(L::Sector), std::optional<QString>("8"));
        QCOMPARE(form.selected(L::Stage), std::optional<QString>("3"));
    }

    // A birth date as clerks write it, and how it is saved.
    void readBirthDate_data()
    {
        QTest::addColumn<QString>("typed");
        // Saved dates have the form year/month/day with two-digit month and day, as in the first
        // row.
        QTest::addColumn<QString>("saved"); // "" when it names no day
        QTest::newRow("as shown") << "2015/03/07" << "2015/03/07";
        QTest::newRow("one-digit month and day") << "2015/3/7" << "2015/03/07";
        QTest::newRow("dashes") << "2015-03-07" << "2015/03/07";
        QTest::newRow("day first") << "07/03/2015" << "2015/03/07";
        QTest::newRow("day first, short") << "7-3-2015" << "2015/03/07";
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٢٠١٥/٠٣/٠٧") << "2015/03/07";
        QTest::newRow("blanks around") << "  2015/03/07 " << "2015/03/07";
        QTest::newRow("leap day") << "2016/02/29" << "2016/02/29";
        QTest::newRow("no leap day") << "2015/02/29" << "";
        QTest::newRow("month 13") << "2015/13/01" << "";
        // Two-digit years are refused instead of guessing the century.
        QTest::newRow("two-digit year") << "7/3/15" << "";
        QTest::newRow("year only") << "2015" << "";
        QTest::newRow("letters") << "امس" << "";
        QTest::newRow("empty") << "" << "";
    }
    void readBirthDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        const std::optional<QDate> date = StudentForm::readBirthDate(typed);
        QCOMPARE(date ? StudentForm::birthDateText(*date) : QString(), saved);
        if (saved.isEmpty())
            return;
        // What is saved is the date in its one written form.
        StudentForm form([] { return SystemLists{}; }, std::nullopt, "new-id");
        form.setText(F::BirthDate, typed);
        QCOMPARE(form.build().birthDate, std::optional<QString>(saved));
    }

    void parseNumber_data()
    {
        // Commas are read as grouping and Arabic-Indic digits as digits. Empty, non-numeric and
        // infinite texts give 0.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << "1,500,000" << 1500000.0;
        QTest::newRow("fraction") << "2,500.75" << 2500.75;
        // The Arabic decimal separator is replaced by '.' before parsing, so this row tests the
        // digits, not that separator.
        QTest::newRow("Arabic-Indic") << QStringLiteral("١٢٫٥").replace(QChar(0x066B), '.') << 12.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("infinite") << "inf" << 0.0;
    }
    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(StudentForm::parseNumber(text), value);
    }
};

// Builds a main with a QCoreApplication and no widgets. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestStudentForm)
#include "test_student_form.moc"
