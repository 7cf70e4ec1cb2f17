#pragma once

#include "shared/widgets/options_sheet.h"

class QPushButton;

// The choices for a parent's number, as an OptionsSheet titled with the
// number: "اتصال هاتفي", "رسالة واتساب" and "نسخ الرقم" (for a desktop
// without a telephone program). Choosing an entry closes the sheet first,
// then reports it; a click on the backdrop or Escape closes it without a
// choice. It deletes itself when closed.
class ContactOptionsSheet : public OptionsSheet {
    Q_OBJECT
public:
    enum class Option { Call, WhatsApp, Copy };

    ContactOptionsSheet(const QString& number, QWidget* host);

    QPushButton* button(Option option) const { return entry(int(option)); }

Q_SIGNALS:
    void chosen(Option option);
};
