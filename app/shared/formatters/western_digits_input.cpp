/*
 * Turns Eastern Arabic digits into Western ones before a line edit receives them, through one
 * application-wide event filter. For an editable, non-password QLineEdit, eventFilter() either
 * pastes a converted copy itself or sends a rewritten copy of the event to the same field and
 * swallows the original. Key and input events without Eastern digits pass through, while the
 * default context menu of such a field is always rebuilt so its Paste entry converts too. The
 * filter lives as a child of the application.
 */
#include "shared/formatters/western_digits_input.h"

#include "shared/formatters/number_formats.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

namespace {

// Guards installApplicationWide() against a second install; QPointer clears it if the application
// deletes the filter.
QPointer<WesternDigitsInput> g_installed;

bool isEditableLineEdit(QObject* watched)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Read-only fields take no input, and password fields (any echo mode but Normal) are left as
    // typed.
    return edit && !edit->isReadOnly() && edit->echoMode() == QLineEdit::Normal;
}

// Pastes the clipboard's text (or, for a middle click, the selection's)
// into `edit` with its Eastern digits made Western. False (nothing done)
// when the text has none: the field's own paste then runs unchanged.
bool pasteWestern(QLineEdit* edit, QClipboard::Mode mode = QClipboard::Clipboard)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // A missing clipboard counts as empty text, so the field's own paste runs.
    const QString text = clipboard ? clipboard->text(mode) : QString();
    if (!WesternDigitsInput::hasEasternDigits(text))
        return false;
    // insert() replaces the selection and runs the field's validator, as the field's own paste
    // does.
    edit->insert(NumberFormats::westernDigits(text));
    return true;
}

// The field's standard context menu, its Paste entry going through
// pasteWestern() (as QLineEdit's own context menu event shows it).
void showContextMenu(QLineEdit* edit, const QPoint& globalPos)
{
    QMenu* menu = edit->createStandardContextMenu();
    if (!menu)
        return;
    // The entry's text is QLineEdit's own (translated) caption, then a tab
    // and the shortcut.
    const QString pasteCaption = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        // section() drops the tab and shortcut, e.g. "&Paste\tCtrl+V" gives "&Paste".
        if (action->text().section(u'\t', 0, 0) != pasteCaption)
            continue;
        // Removes the action's existing connections to the field so only the converting paste
        // runs.
        QObject::disconnect(action, &QAction::triggered, edit, nullptr);
        QObject::connect(action, &QAction::triggered, edit, [edit] {
            if (!pasteWestern(edit))
                edit->paste();
        });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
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
    // A paste key with Eastern digits on the clipboard is handled here and swallowed; otherwise
    // false lets the field paste as usual.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)
        && isEditableLineEdit(watched))
        return pasteWestern(static_cast<QLineEdit*>(watched));
    if (event->type() == QEvent::ContextMenu && isEditableLineEdit(watched)) {
        auto* edit = static_cast<QLineEdit*>(watched);
        // A field with a custom or no context menu keeps its own handling.
        if (edit->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        showContextMenu(edit, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // A middle click pastes the X11 selection (where the platform has one),
    // as QLineEdit's own release handler would, deselecting first.
    if (event->type() == QEvent::MouseButtonRelease && isEditableLineEdit(watched)
        && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && QGuiApplication::clipboard()
        && QGuiApplication::clipboard()->supportsSelection()
        && hasEasternDigits(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
        auto* edit = static_cast<QLineEdit*>(watched);
        edit->deselect();
        return pasteWestern(edit, QClipboard::Selection);
    }
    // Dropped text goes on to the field as a copy with Western digits.
    if (event->type() == QEvent::Drop && isEditableLineEdit(watched)) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!data || !data->hasText() || !hasEasternDigits(data->text()))
            return false;
        QMimeData western;
        western.setText(NumberFormats::westernDigits(data->text()));
        QDropEvent rewritten(drop->position(), drop->possibleActions(), &western, drop->buttons(), drop->modifiers());
        rewritten.setDropAction(drop->dropAction());
        // sendEvent passes through this filter again, but the converted text has no Eastern
        // digits, so it reaches the field.
        QCoreApplication::sendEvent(watched, &rewritten);
        // The original drop reports the field's answer back to the drag source.
        drop->setDropAction(rewritten.dropAction());
        drop->setAccepted(rewritten.isAccepted());
        return true;
    }
    // Presses and releases alike are resent in converted form; the paste keys were handled above.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!hasEasternDigits(key->text()) || !isEditableLineEdit(watched))
            return false;
        const QString text = NumberFormats::westernDigits(key->text());
        // A single converted digit gets its matching key code, e.g. text "3" gives Qt::Key_0 + 3,
        // which is Qt::Key_3; longer text keeps the original key.
        const int code = text.size() == 1 ? Qt::Key_0 + (text.at(0).unicode() - u'0') : key->key();
        QKeyEvent western(key->type(), code, key->modifiers(), text, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &western);
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!hasEasternDigits(input->commitString()) || !isEditableLineEdit(watched))
            return false;
        // The preedit and its attributes are kept; only the committed text, with its replacement
        // range, is converted.
        QInputMethodEvent western(input->preeditString(), input->attributes());
        western.setCommitString(NumberFormats::westernDigits(input->commitString()), input->replacementStart(),
                                input->replacementLength());
        QCoreApplication::sendEvent(watched, &western);
        return true;
    }
    return false;
}
