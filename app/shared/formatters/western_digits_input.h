#pragma once

#include <QObject>

// Arabic-Indic (٠–٩) and Persian (۰–۹) digits typed into any line edit
// or pasted into any line edit arrive as Western digits: the key press,
// input-method commit or pasted text is rewritten before the field and its
// validator see it, so the digit-only filters of receipt numbers, amounts,
// phones, discount, days and the search fields keep the digit instead of
// dropping it. Paste covers the paste keys (Ctrl+V, Shift+Insert), the
// field's own context menu, a middle click (the selection) and dropped text. Password fields are left as typed. Installed
// once on the application.
//
//   WesternDigitsInput::installApplicationWide();
class WesternDigitsInput : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the application (once; later calls do nothing).
    static void installApplicationWide();

    // True when `text` holds an Arabic-Indic or Persian digit.
    static bool hasEasternDigits(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
