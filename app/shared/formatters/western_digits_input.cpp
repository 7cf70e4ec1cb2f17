#include "shared/formatters/western_digits_input.h"

#include "shared/formatters/number_formats.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

QPointer<WesternDigitsInput> g_installed;

bool isEditableLineEdit(QObject* watched)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    return edit && !edit->isReadOnly() && edit->echoMode() == QLineEdit::Normal;
}

} // namespace

void WesternDigitsInput::installApplicationWide()
{
    if (g_installed || !QCoreApplication::instance())
        return;
    g_installed = new WesternDigitsInput(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_installed);
}

bool WesternDigitsInput::hasEasternDigits(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0660 && u <= 0x0669) || (u >= 0x06F0 && u <= 0x06F9))
            return true;
    }
    return false;
}

bool WesternDigitsInput::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!hasEasternDigits(key->text()) || !isEditableLineEdit(watched))
            return false;
        const QString text = NumberFormats::westernDigits(key->text());
        const int code = text.size() == 1 ? Qt::Key_0 + (text.at(0).unicode() - u'0') : key->key();
        QKeyEvent western(key->type(), code, key->modifiers(), text, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &western);
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!hasEasternDigits(input->commitString()) || !isEditableLineEdit(watched))
            return false;
        QInputMethodEvent western(input->preeditString(), input->attributes());
        western.setCommitString(NumberFormats::westernDigits(input->commitString()), input->replacementStart(),
                                input->replacementLength());
        QCoreApplication::sendEvent(watched, &western);
        return true;
    }
    return false;
}
