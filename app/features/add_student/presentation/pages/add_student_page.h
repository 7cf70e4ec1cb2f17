#pragma once

#include "features/add_student/presentation/bloc/add_student_state.h"
#include "features/add_student/presentation/model/student_form.h"
#include "features/students/domain/entities/student.h"
#include "features/system_lists/domain/entities/system_lists.h"
#include "shared/widgets/form_dropdown.h"

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QMap>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class AddStudentBloc;
class AppHeader;
class AppHeaderButton;
class ChoiceTiles;
class CustomButton;
class CustomTextField;
class FormSection;
class PhoneInputFilter;
class PhotoSquare;
class QGridLayout;
class SystemListsRepository;

// The form that registers a new student, or with `studentToEdit` edits an
// existing one: personal, contact, academic and financial data and an
// optional photo. The form itself (texts, choices and their cascade, the
// rules, the Student to save) is a StudentForm; this page shows it, forwards
// the clerk's edits to it, shows its errors when the clerk submits, hands
// the Student it builds to its own AddStudentBloc and closes itself once the
// server accepted the student. Photos, the calendar and the lists
// administration are opened from here.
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

    using Field = StudentForm::Field;
    using List = StudentForm::List;

    // `lists`: the school's system lists the drop-downs offer.
    explicit AddStudentPage(std::shared_ptr<SystemListsRepository> lists,
                            std::optional<Student> studentToEdit = std::nullopt, QWidget* parent = nullptr);
    ~AddStudentPage() override;

    bool isEdit() const { return m_form.isEdit(); }
    const StudentForm& form() const { return m_form; }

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
    bool hasDiscount() const { return m_form.hasDiscount(); }
    const AddStudentState& blocState() const;
    QString imageFile() const { return m_form.imageFile(); }
    // The edited student's photo as the server keeps it, shown while no
    // other photo was chosen; it is not sent again (the server keeps it).
    void showStoredPhoto(const QImage& image);
    // What the selections hold: the chosen entry's id as text (nothing:
    // nothing selected).
    std::optional<QString> selected(List list) const { return m_form.selected(list); }

    // Asks for a photo from the gallery (file dialog) or the camera, and
    // uses the one chosen.
    QCoro::Task<> _pickImage(bool camera);
    // Reduces the image at `path` and makes it the student's photo.
    QCoro::Task<> _useImage(QString path);
    // The date picker; a picked date goes into the birth date.
    QCoro::Task<> _selectDate();
    // Re-reads the system lists; choices their lists still have stay.
    void _loadDynamicData();
    // The submit button: the form's check, its errors shown, then the bloc.
    void _submit();
    // The student the form describes.
    Student _buildStudent() const { return m_form.build(); }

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
    // Shows the form's texts and choices (what differs from what is shown).
    void _showForm();
    void _showChoices();
    void _onDiscountChanged();
    void _onTransportChanged(const QString& type);
    void _showPhotoSheet();
    QCoro::Task<> _openListsAdministration();
    void _onState();
    void _applyWindowClass();
    // Leaves the page; `result` goes to whoever awaits it (the saved student).
    void _close(const QVariant& result = {});

    std::shared_ptr<SystemListsRepository> m_lists;
    StudentForm m_form;
    QScrollArea* m_scroll = nullptr;
    std::shared_ptr<AddStudentBloc> m_bloc;

    QMap<Field, CustomTextField*> m_fields;
    QMap<Field, PhoneInputFilter*> m_phoneFilters;
    QMap<List, FormDropdown*> m_dropdowns;
    bool m_discountReasonShown = false;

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
