/*
 * Builds the search box and turns typing into debounced calls. textEdited restarts a single-shot
 * timer, and only the timer's timeout calls onChanged with the current text. An event filter on
 * the line edit handles the keyboard: it hands Ctrl+E to the window's shortcuts and turns Down and
 * Enter into resultsWanted, with Enter first flushing a change that is still waiting. setText
 * stops the timer, and since setting text programmatically does not emit textEdited, restored text
 * is never reported.
 */
#include "shared/widgets/app_search_bar.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/hint_style.h"
#include "shared/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

AppSearchBar::AppSearchBar(OnChanged onChanged, const QString& hintText, std::chrono::milliseconds debounce,
                           QWidget* parent)
    : QFrame(parent), m_onChanged(std::move(onChanged)), m_debounce(debounce)
{
    setObjectName(QStringLiteral("appSearchBar"));
    // Lets a style sheet paint this QFrame's background, matched by the object name.
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcons::icon(AppIcon::Search, AppColors::textMuted).pixmap(QSize(20, 20), devicePixelRatioF()));
    icon->setFixedSize(20, 20);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("appSearchInput"));
    m_edit->setPlaceholderText(hintText);
    m_edit->setClearButtonEnabled(true);
    m_edit->setFont(AppTheme::font(14));
    HintStyle::apply(m_edit);
    // Focus given to the bar goes on to the line edit, which is what the Tab order and the Find
    // shortcut need.
    setFocusProxy(m_edit);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 8, 4);
    layout->setSpacing(8);
    layout->addWidget(icon);
    layout->addWidget(m_edit, 1);

    m_timer.setSingleShot(true);
    m_timer.setInterval(m_debounce);
    connect(&m_timer, &QTimer::timeout, this, &AppSearchBar::_onPauseEnded);
    // textEdited: only the user's typing (and the clear button) counts.
    connect(m_edit, &QLineEdit::textEdited, this, &AppSearchBar::_onTextEdited);

    // A QShortcut's default context is its window, so Ctrl+F reaches the bar from anywhere in that
    // window while the bar is visible.
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &AppSearchBar::focusSearch);
    m_edit->installEventFilter(this);
}

bool AppSearchBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The line edit would take Ctrl+E (move to the end) for itself; the
        // screen's export shortcut wins.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_E && key->modifiers() == Qt::ControlModifier) {
            // Ignoring the override while consuming the event keeps the line edit from claiming
            // Ctrl+E, so the key is left to the window's shortcut.
            event->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held with any modifier other than the keypad flag passes through untouched, so
        // Shift+Enter and Ctrl+Down stay with the line edit, while keypad Enter still counts.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Down) {
            Q_EMIT resultsWanted();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // If the onChanged call deletes the bar, the guard turns null and stops the emit on a
            // destroyed object.
            const QPointer<AppSearchBar> self(this);
            // Only a change that is still waiting is flushed; Enter with nothing pending just
            // emits.
            if (m_timer.isActive()) {
                m_timer.stop();
                _onPauseEnded();
            }
            if (self)
                Q_EMIT resultsWanted();
            return true;
        }
    }
    return false;
}

QString AppSearchBar::text() const
{
    return m_edit->text();
}

void AppSearchBar::setText(const QString& text)
{
    m_timer.stop();
    m_edit->setText(text);
}

QString AppSearchBar::hintText() const
{
    return m_edit->placeholderText();
}

void AppSearchBar::focusSearch()
{
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void AppSearchBar::_onTextEdited()
{
    // Starting a running timer restarts it, so each keystroke pushes the call to 400 ms (the
    // default) after the last keystroke.
    m_timer.start();
}

void AppSearchBar::_onPauseEnded()
{
    if (m_onChanged)
        m_onChanged(m_edit->text());
}
