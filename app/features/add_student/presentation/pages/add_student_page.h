#pragma once

#include "features/add_student/presentation/bloc/add_student_state.h"
#include "features/students/domain/entities/student.h"
#include "features/system_lists/domain/entities/system_lists.h"
#include "shared/widgets/form_dropdown.h"

#include <QCoroTask>
#include <QMap>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class AddStudentBloc;
class AppHeader;
class AppHeaderButton;
class ChoiceTiles;
class CustomButton;
class CustomTextField;
class FormSection;
class PhotoSquare;
class QGridLayout;
class SystemListsRepository;

// The form that registers a new student, or with `studentToEdit` edits an
// existing one: personal, contact, academic and financial data and an
// optional photo. It reads the selectable lists from the system lists (with
// fixed fallbacks for stages, grades and sections), checks the input only
// when the user submits, builds a Student and hands it to its own
// AddStudentBloc; it closes itself once the server accepted the student.
//
// A new registration gets its id once, when the form opens: submitting
// again after a time-out or a lost answer repeats the same registration,
// which the server answers with the student it already made.
//
// Keyboard: Tab follows the reading order, Enter in the last field submits,
// Ctrl+S submits, Escape closes (unsaved input is discarded).
class AddStudentPage : public QWidget {
    Q_OBJECT
public:
    // The route of the lists administration page; the settings button shows
    // only when a page is registered under it (and not on desktop widths).
    static inline const QString listsAdministrationRoute = QStringLiteral("/settings/constants");

    enum class Field {
        FirstName, FatherName, GrandName, LastName, MotherName, BirthDate, Phone1, MotherPhone, FatherPhone,
        Teacher, BaseAmount, TransportFees, Discount, DiscountReason,
    };
    enum class List { Sector, Health, Stage, Grade, Section, Installments };

    // `lists`: the school's system lists the drop-downs offer.
    explicit AddStudentPage(std::shared_ptr<SystemListsRepository> lists,
                            std::optional<Student> studentToEdit = std::nullopt, QWidget* parent = nullptr);
    ~AddStudentPage() override;

    bool isEdit() const { return m_studentToEdit.has_value(); }

    // The rule of the three phone inputs: empty is accepted; otherwise
    // exactly ten characters ("يجب أن يكون 10 أرقام"), digits only
    // ("أرقام فقط").
    static std::optional<QString> phoneVal(const QString& text);

    // Parts the tests drive and read.
    AppHeader* header() const { return m_header; }
    AppHeaderButton* settingsButton() const { return m_settings; }
    CustomTextField* field(Field field) const { return m_fields.value(field); }
    FormDropdown* dropdown(List list) const { return m_dropdowns.value(list); }
    ChoiceTiles* genderTiles() const { return m_genderTiles; }
    ChoiceTiles* transportTiles() const { return m_transport; }
    PhotoSquare* photoSquare() const { return m_photo; }
    CustomButton* submitButton() const { return m_submit; }
    const QList<FormSection*>& sections() const { return m_sections; }
    bool sectionsSideBySide() const { return m_sideBySide; }
    bool hasDiscount() const { return m_hasDiscount; }
    const AddStudentState& blocState() const;
    QString imageFile() const { return m_imageFile; }
    // What the selections hold: the chosen entry's id as text (nothing:
    // nothing selected).
    std::optional<QString> selected(List list) const;

    // Asks for a photo from the gallery (file dialog) or the camera, and
    // uses the one chosen.
    QCoro::Task<> _pickImage(bool camera);
    // Reduces the image at `path` and makes it the student's photo.
    QCoro::Task<> _useImage(QString path);
    // The date picker; a picked date goes into the birth date.
    QCoro::Task<> _selectDate();
    // Re-reads the system lists and re-applies the initial selections.
    void _loadDynamicData();
    // The submit button: phones, validation, then the bloc.
    void _submit();
    // The student the form describes (step 4 of a submission).
    Student _buildStudent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildHeader();
    FormSection* _buildPersonalSection();
    FormSection* _buildContactSection();
    FormSection* _buildAcademicSection();
    FormSection* _buildFinancialSection();
    void _buildKeys();

    CustomTextField* _input(Field field, const QString& label, const QString& hint);
    FormDropdown* _dropdownMap(List list, const QString& label);
    void _refreshDropdown(List list);

    // The lists as kept now: each choice of a stage or grade reads them again.
    SystemLists _keptLists() const;
    void _updateGradesList();
    void _updateSectionsList();
    void _onDiscountChanged();
    void _onTransportChanged(const QString& type);
    void _showPhotoSheet();
    QCoro::Task<> _openListsAdministration();
    void _onState();
    void _applyWindowClass();
    void _close();

    std::shared_ptr<SystemListsRepository> m_lists;
    std::optional<Student> m_studentToEdit;
    QString m_newId; // the id of a new registration, fixed for this opening
    std::shared_ptr<AddStudentBloc> m_bloc;

    QMap<Field, CustomTextField*> m_fields;
    QMap<List, FormDropdown*> m_dropdowns;
    QMap<List, QList<FormChoice>> m_items;
    QMap<List, std::optional<QString>> m_selected;
    QString m_gender = QStringLiteral("male");
    QString m_transportType = QStringLiteral("bus");
    bool m_hasDiscount = false;
    QString m_imageFile;

    AppHeader* m_header = nullptr;
    AppHeaderButton* m_settings = nullptr;
    PhotoSquare* m_photo = nullptr;
    ChoiceTiles* m_genderTiles = nullptr;
    ChoiceTiles* m_transport = nullptr;
    QWidget* m_transportFeesBox = nullptr;
    QWidget* m_discountReasonBox = nullptr;
    CustomButton* m_submit = nullptr;
    QList<FormSection*> m_sections;
    QGridLayout* m_grid = nullptr;
    QWidget* m_content = nullptr;
    bool m_sideBySide = false;
    bool m_closing = false;
};
