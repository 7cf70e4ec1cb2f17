#pragma once

#include <QObject>

class QLineEdit;

// Draws a line edit's hint (placeholder) in the muted colour at 13 px, while
// typed text keeps the field's own size and colour.
//
// The application style sheet colours every widget's text, and a style sheet
// colour also sets the hint to that colour at half opacity whenever the
// field is polished again (for instance when it shows an error). So the
// muted colour is put back after every palette change, and the smaller size
// comes from the style sheet rule `QLineEdit[hintShown="true"]`, switched
// when the field becomes empty or filled.
class HintStyle : public QObject {
    Q_OBJECT
public:
    static constexpr int hintPixelSize = 13;

    // Styles `edit`'s hint for as long as the field lives.
    static void apply(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HintStyle(QLineEdit* edit);
    void _applyColour();
    void _onTextChanged();

    QLineEdit* m_edit;
};
