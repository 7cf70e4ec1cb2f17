#include "shared/widgets/app_search_bar.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/hint_style.h"
#include "shared/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>

AppSearchBar::AppSearchBar(OnChanged onChanged, const QString& hintText, std::chrono::milliseconds debounce,
                           QWidget* parent)
    : QFrame(parent), m_onChanged(std::move(onChanged)), m_debounce(debounce)
{
    setObjectName(QStringLiteral("appSearchBar"));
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

    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, &AppSearchBar::focusSearch);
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
    m_timer.start();
}

void AppSearchBar::_onPauseEnded()
{
    // The callback may rebuild the screen and delete this bar.
    const QString text = m_edit->text();
    const QPointer<AppSearchBar> self(this);
    Q_EMIT searchChanged(text);
    if (self && m_onChanged)
        m_onChanged(text);
}
