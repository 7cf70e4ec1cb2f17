/*
 * Builds the settings screen as a fixed header, a scrolling column of tile sections, and a fixed
 * footer, and drives the late-payer conditions through a SettingsBloc. The constructor builds the
 * widgets, records each tile in m_rows through _tile, wires the tile clicks by Row, connects the
 * bloc's state changes to _onStateChanged and asks for the conditions. Each dialog is held in a
 * QPointer and deletes itself on close, so a second click while it is open does nothing and the
 * pointer clears once it is gone. Sign-out is a coroutine that checks, after its await, that the
 * page still exists. _applyWindowClass reruns on every resize to fit the header and margins to the
 * window width.
 */
#include "features/settings/presentation/pages/settings_page.h"

#include "core/config/app_config.h"
#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/platform/platform_services.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/responsive.h"
#include "core/utils/session_status.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/settings/domain/entities/late_payers_settings.h"
#include "features/settings/domain/repositories/settings_repository.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/about_dialog.h"
#include "features/settings/presentation/widgets/late_settings_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/settings_tile.h"
#include "shared/formatters/phone_links.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/circular_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

const QString kEmblemPath = QStringLiteral(":/assets/images/Picsart_26-04-29_15-29-39-550.png");
const QColor kOrange{0xEF, 0x6C, 0x00};
const QColor kWhatsAppGreen{0x25, 0xA2, 0x4A};

} // namespace

// The days and amount start at the LatePayersSettings defaults and are replaced only when the bloc
// reports them loaded or a save succeeds.
SettingsPage::SettingsPage(std::function<void()> signedOut, SessionStatus* status, QWidget* parent)
    : QWidget(parent),
      m_bloc(SettingsBloc::create(sl<SettingsRepository>())),
      m_auth(sl<AuthRepository>()),
      m_signedOut(std::move(signedOut)),
      m_lateDays(LatePayersSettings::defaultDays),
      m_lateAmount(LatePayersSettings::defaultAmount)
{
    setObjectName(QStringLiteral("settingsPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#settingsPage { background: %1; }").arg(AppColors::background.name()));

    // The header and footer sit outside the scroll area, so only the middle part scrolls; the
    // scroll area takes all spare height through its stretch of 1.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#settingsScroll, QWidget#settingsContent { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(0, 0, 0, 0);
    // The column is capped at 720 pixels wide, so on wide windows the sections do not stretch
    // across the whole page.
    auto* column = new QWidget(content);
    column->setMaximumWidth(720);
    m_body = new QVBoxLayout(column);
    m_body->setSpacing(22);
    centred->addWidget(column);

    // Without a session status there is no user card, and m_userName stays null.
    if (status)
        m_body->addWidget(_buildUserCard(status));
    QWidget* financial = _section(QStringLiteral("الإعدادات المالية"),
                                  {_tile(Row::LateConditions, AppIcon::Warning, QStringLiteral("شروط المتأخرين بالدفع"),
                                         kOrange, AppColors::textPrimary)});
    m_body->addWidget(financial);
    // The school's settings are an administrator's: a clerk is not offered
    // them (the server refuses a clerk's change anyway).
    if (status) {
        // Visibility follows mayAdminister() on every status change; the section is the connection
        // context, so the connection ends with it, and offer() runs once at once for the current
        // status.
        const auto offer = [financial, status] { financial->setVisible(status->mayAdminister()); };
        connect(status, &SessionStatus::changed, financial, offer);
        offer();
    }
    m_body->addWidget(_section(QStringLiteral("الدعم الفني والمساعدة"),
                               {_tile(Row::WhatsApp, AppIcon::Chat, QStringLiteral("تواصل عبر واتساب"), kWhatsAppGreen,
                                      AppColors::textPrimary),
                                _tile(Row::Email, AppIcon::Mail, QStringLiteral("مراسلة الدعم عبر البريد"),
                                      AppColors::primary, AppColors::textPrimary)}));
    m_body->addWidget(_section(QStringLiteral("النظام"),
                               {_tile(Row::About, AppIcon::InfoCircle, QStringLiteral("عن التطبيق"),
                                      AppColors::primary, AppColors::textPrimary),
                                _tile(Row::Logout, AppIcon::Logout, QStringLiteral("تسجيل الخروج"), AppColors::error,
                                      AppColors::error)}));
    m_body->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    layout->addWidget(_buildFooter());

    // These connections rely on _tile having filled m_rows above; row() returns null for a Row
    // whose tile was never built.
    connect(row(Row::LateConditions), &QAbstractButton::clicked, this, &SettingsPage::_showLateSettingsDialog);
    connect(row(Row::WhatsApp), &QAbstractButton::clicked, this,
            [this] { _launchUrl(whatsAppLink(AppConfig::current().supportWhatsApp)); });
    connect(row(Row::Email), &QAbstractButton::clicked, this,
            [this] { _launchUrl(mailLink(AppConfig::current().supportEmail)); });
    connect(row(Row::About), &QAbstractButton::clicked, this, &SettingsPage::_showAbout);
    connect(row(Row::Logout), &QAbstractButton::clicked, this, &SettingsPage::_showLogout);

    // Connected before the first fetch, so the answer to FetchLatePayersSettings reaches
    // _onStateChanged.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &SettingsPage::_onStateChanged);
    m_bloc->add(FetchLatePayersSettings{});
    _applyWindowClass();
}

SettingsPage::~SettingsPage()
{
    // The page owns the bloc's lifetime, so it is closed here rather than left running after the
    // screen goes.
    m_bloc->close();
}

QUrl SettingsPage::whatsAppLink(const QString& number)
{
    // A number with no dialable characters gives an empty URL, which _launchUrl turns into the
    // "cannot open link" notification.
    if (PhoneLinks::dialable(number).isEmpty())
        return {};
    return PhoneLinks::whatsAppChatUrl(number);
}

QUrl SettingsPage::mailLink(const QString& address)
{
    // Surrounding spaces are dropped; a blank address gives an empty URL, which _launchUrl rejects
    // with the same error notification.
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(trimmed);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("طلب دعم فني"));
    url.setQuery(query);
    return url;
}

// isHidden() reflects only the emblem's own hide, so this answers correctly before the page itself
// is shown; it is false before the header exists.
bool SettingsPage::showsEmblem() const { return m_emblem && !m_emblem->isHidden(); }

QWidget* SettingsPage::_buildHeader()
{
    // The back button and Escape both go through _close().
    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));

    m_emblem = new QWidget;
    m_emblem->setObjectName(QStringLiteral("settingsEmblem"));
    auto* emblem = new QVBoxLayout(m_emblem);
    emblem->setContentsMargins(0, 4, 0, 4);
    emblem->setSpacing(8);
    // 96 is only the starting diameter; _applyWindowClass sets 80 or 96 by width.
    auto* image = new CircularImage(kEmblemPath, 96, Qt::white, m_emblem);
    image->setObjectName(QStringLiteral("settingsEmblemImage"));
    auto* school = new QLabel(QStringLiteral("إدارة المدرسة"), m_emblem);
    school->setFont(AppTheme::font(17, QFont::Bold));
    school->setAlignment(Qt::AlignCenter);
    school->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    emblem->addWidget(image, 0, Qt::AlignHCenter);
    emblem->addWidget(school);

    m_header = new AppHeader(QStringLiteral("الإعدادات"), back, nullptr, {m_emblem});
    return m_header;
}

QWidget* SettingsPage::_buildFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("settingsFooter"));
    auto* layout = new QVBoxLayout(footer);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(2);
    auto* powered = new QLabel(QStringLiteral("Powered by"), footer);
    powered->setFont(AppTheme::font(11));
    powered->setAlignment(Qt::AlignCenter);
    powered->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted.name()));
    auto* maker = new QLabel(QStringLiteral("Tavrel_Lab"), footer);
    maker->setObjectName(QStringLiteral("makerName"));
    QFont heavy = AppTheme::font(16, QFont::Black);
    heavy.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    maker->setFont(heavy);
    maker->setAlignment(Qt::AlignCenter);
    QColor brand = AppColors::primary;
    // The 70% alpha only reaches the style sheet because the colour is written with HexArgb; the
    // default name() would drop the alpha.
    brand.setAlphaF(0.7f);
    maker->setStyleSheet(QStringLiteral("color: %1;").arg(brand.name(QColor::HexArgb)));
    layout->addWidget(powered);
    layout->addWidget(maker);
    return footer;
}

QWidget* SettingsPage::_buildUserCard(SessionStatus* status)
{
    auto* card = new QWidget;
    card->setObjectName(QStringLiteral("settingsUser"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QWidget#settingsUser { background: white; border: 1px solid %1;"
                                       " border-radius: 16px; }")
                            .arg(AppColors::border.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(AppIcons::tinted(AppIcons::icon(AppIcon::Person, AppColors::primary), AppColors::primary,
                                     QSize(28, 28), devicePixelRatioF()));
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("المستخدم الحالي"), card);
    caption->setFont(AppTheme::font(12));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted.name()));
    m_userName = new QLabel(card);
    m_userName->setObjectName(QStringLiteral("settingsUserName"));
    m_userName->setFont(AppTheme::font(15, QFont::Bold));
    m_userName->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    // Plain text keeps a user name from being read as rich-text markup.
    m_userName->setTextFormat(Qt::PlainText);
    texts->addWidget(caption);
    texts->addWidget(m_userName);
    row->addWidget(icon);
    row->addLayout(texts, 1);
    // The status is held as a QPointer so the lambda reads an empty name, hiding the card, if the
    // status object is gone; the card is the connection context, so it stops when the card is
    // destroyed.
    auto show = [this, card, status = QPointer<SessionStatus>(status)] {
        const QString name = status ? status->userName() : QString();
        m_userName->setText(name);
        card->setVisible(!name.isEmpty());
    };
    connect(status, &SessionStatus::changed, card, show);
    show();
    return card;
}

QWidget* SettingsPage::_section(const QString& title, const QList<SettingsTile*>& rows)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new QLabel(title, section);
    label->setFont(AppTheme::font(13, QFont::Bold));
    label->setStyleSheet(QStringLiteral("color: %1; padding: 0 6px;").arg(AppColors::textMuted.name()));
    layout->addWidget(label);

    auto* box = new QWidget(section);
    box->setObjectName(QStringLiteral("settingsBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("QWidget#settingsBox { background: white; border: 1px solid %1;"
                                      " border-radius: 16px; }")
                           .arg(AppColors::border.name()));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(4, 6, 4, 6);
    boxLayout->setSpacing(0);
    // A one-pixel rule goes between consecutive tiles only, none before the first; e.g. two tiles
    // give tile, rule, tile.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto* rule = new QFrame(box);
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::background.name()));
            boxLayout->addWidget(rule);
        }
        // Tiles are built without a parent in _tile and become children of the box here.
        rows[i]->setParent(box);
        boxLayout->addWidget(rows[i]);
    }
    layout->addWidget(box);
    return section;
}

SettingsTile* SettingsPage::_tile(Row which, AppIcon icon, const QString& text, const QColor& iconColor,
                                  const QColor& textColor)
{
    auto* tile = new SettingsTile(icon, text, iconColor, textColor);
    // Later lookups through row() depend on this store; building the same Row twice would leave
    // only the last tile reachable.
    m_rows[std::size_t(which)] = tile;
    return tile;
}

void SettingsPage::_applyWindowClass()
{
    // On desktop widths the emblem is hidden; on phone widths its image shrinks to 80, otherwise
    // 96; horizontal padding comes from the width, with a fixed 24 above and below.
    const int width = Responsive::windowWidth(this);
    const bool desktop = Responsive::isDesktop(width);
    m_emblem->setVisible(!desktop);
    if (auto* image = m_emblem->findChild<CircularImage*>())
        image->setDiameter(Responsive::isMobile(width) ? 80 : 96);
    const int padding = Responsive::horizontalPadding(width);
    m_body->setContentsMargins(padding, 24, padding, 24);
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first, then the layout is refitted to the new width.
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void SettingsPage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        _close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsPage::_close()
{
    // Only a Navigator parent can remove the page; under any other parent, closing does nothing.
    auto* navigator = qobject_cast<Navigator*>(parentWidget());
    if (navigator)
        navigator->remove(this);
}

void SettingsPage::_onStateChanged()
{
    const SettingsState& state = m_bloc->state();
    if (const auto* loaded = std::get_if<LatePayersSettingsLoaded>(&state)) {
        m_lateDays = loaded->days;
        m_lateAmount = loaded->amount;
        m_conditionsKnown = true;
    } else if (const auto* saved = std::get_if<SettingsActionSuccess>(&state)) {
        // Opened again, the dialog shows what was just saved.
        if (m_lateDialog) {
            // The success state carries only a message, so the saved values are read back from the
            // still-open dialog's fields and become the page's copy for the next prefill.
            const auto [days, amount] =
                LateSettingsDialog::readFields(m_lateDialog->daysField()->text(), m_lateDialog->amountField()->text());
            m_lateDays = days;
            m_lateAmount = amount;
            m_conditionsKnown = true;
        }
        showAppNotification(this, saved->message, AppNotificationType::success);
    } else if (const auto* error = std::get_if<SettingsError>(&state)) {
        showAppNotification(this, error->message, AppNotificationType::error);
    }
}

void SettingsPage::_launchUrl(const QUrl& url)
{
    // An invalid or empty URL, or a refused open, all end in the same error notification.
    if (url.isValid() && !url.isEmpty() && PlatformServices::instance().openExternalLink(url))
        return;
    showAppNotification(this, QStringLiteral("لا يمكن فتح الرابط"), AppNotificationType::error);
}

void SettingsPage::_showLateSettingsDialog()
{
    // Only one conditions dialog at a time; the QPointer becomes null once the dialog deletes
    // itself on close.
    if (m_lateDialog)
        return;
    // Conditions never read here (the first read failed): read them again
    // first, so that "حفظ" does not put the defaults over the school's own
    // conditions unnoticed. The dialog waits, disabled, for the answer.
    if (!m_conditionsKnown && !std::holds_alternative<SettingsLoading>(m_bloc->state()))
        m_bloc->add(FetchLatePayersSettings{});
    // The dialog shares the page's bloc and is prefilled with the page's current copy of the
    // conditions.
    auto* dialog = new LateSettingsDialog(m_bloc, m_lateDays, m_lateAmount, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    m_lateDialog = dialog;
    dialog->open();
}

void SettingsPage::_showAbout()
{
    if (m_aboutDialog)
        return;
    // The about dialog is told whether the window is phone-sized.
    auto* dialog = new AboutDialog(Responsive::isMobile(this), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_aboutDialog = dialog;
    dialog->open();
}

void SettingsPage::_showLogout()
{
    if (m_logoutDialog)
        return;
    auto* dialog = new ConfirmDialog(QStringLiteral("تأكيد تسجيل الخروج"),
                                     QStringLiteral("هل أنت متأكد من رغبتك في تسجيل الخروج من النظام؟"),
                                     QStringLiteral("خروج الآن"), AppColors::error, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // The returned task is not kept; _signOut guards itself against the page or dialog going away.
    connect(dialog, &ConfirmDialog::confirmed, this, [this] { _signOut(); });
    m_logoutDialog = dialog;
    dialog->open();
}

QCoro::Task<> SettingsPage::_signOut()
{
    // The dialog is marked busy before the await, so a second confirmation during sign-out returns
    // at once.
    if (!m_logoutDialog || m_logoutDialog->isBusy())
        co_return;
    m_logoutDialog->setBusy(true);
    // The page may be destroyed while the logout is awaited, so self is checked afterwards; the
    // repository is copied into a local pointer so it stays alive across the suspension.
    QPointer<SettingsPage> self(this);
    const std::shared_ptr<AuthRepository> auth = m_auth;
    co_await auth->logout();
    if (!self)
        co_return;
    if (m_signedOut)
        m_signedOut();
    // The dialog may already have been closed while the logout was awaited, so it is checked again
    // before use.
    if (m_logoutDialog) {
        m_logoutDialog->setBusy(false);
        m_logoutDialog->accept();
    }
    // No way back into the signed-out program.
    AppRouter::go(QStringLiteral("/login"));
}
