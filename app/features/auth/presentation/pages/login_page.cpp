/*
 * Builds the sign-in screen as a two-page stack (a brand-coloured session-check screen and a
 * scrollable form) and keeps it in step with AuthBloc. The constructor builds both pages, then
 * draws the current state once. Later state changes go through _onStateChanged, which navigates to
 * the home route on success, shows a notification on error and redraws. _submit validates both
 * fields and sends LoginRequested with the typed values, and resizes recompute the header paddings
 * from the window width.
 */
#include "features/auth/presentation/pages/login_page.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/routes/app_router.h"
#include "core/utils/responsive.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/circular_image.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/band_shape.h"
#include "shared/widgets/circular_progress_indicator.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kLogoPath = QStringLiteral(":/assets/images/Picsart_26-04-29_15-29-39-550.png");

// Makes the widget paint its whole background in the colour, through the palette's Window role,
// instead of showing its parent through it.
void fillWith(QWidget* widget, const QColor& color)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

// A centred, word-wrapped label in white; alpha (0 to 255) sets its opacity, e.g. 200 for the
// dimmer hint under the welcome line.
QLabel* whiteText(const QString& text, int pixelSize, QFont::Weight weight, int alpha, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(pixelSize, weight));
    label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: transparent;").arg(alpha));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// The brand-coloured band at the top of the form with rounded lower corners.
class HeaderBand : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The band's path comes from bandShape over the whole widget rect with 28 passed for the
        // rounding; child labels laid out on top are drawn after it.
        painter.fillPath(bandShape(rect(), 28), AppColors::primary);
    }
};

} // namespace

LoginPage::LoginPage(std::shared_ptr<AuthBloc> bloc, QWidget* parent) : QWidget(parent), m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("LoginPage"));
    m_stack = new QStackedWidget(this);
    m_sessionCheck = _buildSessionCheck();
    m_form = _buildForm();
    // The session-check page is added first, so it is the stack's current page until _render picks
    // one.
    m_stack->addWidget(m_sessionCheck);
    m_stack->addWidget(m_form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    // Only changes of the application-wide state trigger navigation or a
    // notification; the state found on arrival is just drawn.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &LoginPage::_onStateChanged);
    // The header margins depend on the window width, so they are set once here, before any resize
    // event arrives.
    _applyWindowClass();
    _render();
}

bool LoginPage::isShowingSessionCheck() const { return m_stack->currentWidget() == m_sessionCheck; }

QWidget* LoginPage::_buildSessionCheck()
{
    auto* screen = new QWidget(this);
    fillWith(screen, AppColors::primary);
    auto* logo = new QLabel(screen);
    // The logo is scaled to fit a 160 by 160 box keeping its aspect ratio, so a non-square image
    // is not distorted.
    logo->setPixmap(QPixmap(kLogoPath).scaled(160, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(screen);
    layout->addStretch();
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addWidget(new CircularProgressIndicator(Qt::white, 36, screen), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(whiteText(QStringLiteral("جاري التحقق من الجلسة..."), 15, QFont::Normal, 255, screen));
    layout->addStretch();
    return screen;
}

QWidget* LoginPage::_buildForm()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    fillWith(content, AppColors::surface);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);

    column->addWidget(_buildHeader(content));
    column->addSpacing(36);
    // Centred, as wide as the window allows up to 500.
    auto* centre = new QHBoxLayout;
    centre->addStretch(1);
    // Stretch factors 1:100:1 give nearly all spare width to the fields; once they reach their 500
    // maximum, the side stretches take the rest and keep them centred.
    centre->addWidget(_buildFields(content), 100);
    centre->addStretch(1);
    column->addLayout(centre);
    // Pushes the footer to the bottom when the window is taller than the content.
    column->addStretch(1);
    column->addSpacing(24);
    column->addWidget(_buildFooter(content));

    // Tab order is set here because _buildFields has just created both fields and the button;
    // before that these members are still null.
    setTabOrder(m_username->lineEdit(), m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_submit);
    return scroll;
}

QWidget* LoginPage::_buildFields(QWidget* parent)
{
    auto* form = new QWidget(parent);
    form->setMaximumWidth(500);
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(24, 0, 24, 0);
    formLayout->setSpacing(0);

    // Each validator returns an error text for an empty field and nullopt otherwise; nothing is
    // trimmed, so a name of only spaces passes.
    m_username = new CustomTextField(QStringLiteral("اسم المستخدم"), QStringLiteral("أدخل اسم المستخدم"), false,
                                     [](const QString& text) -> std::optional<QString> {
                                         if (text.isEmpty())
                                             return QStringLiteral("يرجى إدخال اسم المستخدم");
                                         return std::nullopt;
                                     });
    // Enter in the name field moves focus to the password instead of submitting.
    m_username->setOnSubmitted([this](const QString&) { m_password->lineEdit()->setFocus(); });

    // The eye action is created before the password field so it can be passed to it as the field's
    // trailing action.
    m_eye = new QAction(this);
    m_eye->setToolTip(QStringLiteral("إظهار كلمة المرور"));
    connect(m_eye, &QAction::triggered, this, &LoginPage::_togglePasswordVisible);
    m_password = new CustomTextField(QStringLiteral("كلمة المرور"), QStringLiteral("••••••••"), true,
                                     [](const QString& text) -> std::optional<QString> {
                                         if (text.isEmpty())
                                             return QStringLiteral("يرجى إدخال كلمة المرور");
                                         return std::nullopt;
                                     },
                                     m_eye, [this](const QString&) { _submit(); });
    // The icon starts as "visibility off", matching m_passwordVisible being false and the field
    // being created obscured.
    m_eye->setIcon(AppIcons::icon(AppIcon::VisibilityOff, AppColors::textMuted));

    m_submit = new CustomButton(QStringLiteral("تسجيل الدخول"), [this] { _submit(); });

    formLayout->addWidget(m_username);
    formLayout->addSpacing(18);
    formLayout->addWidget(m_password);
    formLayout->addSpacing(28);
    formLayout->addWidget(m_submit);
    form->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return form;
}

QWidget* LoginPage::_buildFooter(QWidget* parent)
{
    auto* footer = new QLabel(QStringLiteral("v2.0 — دمشق، سوريا"), parent);
    footer->setFont(AppTheme::font(12));
    footer->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textMuted.name()));
    footer->setAlignment(Qt::AlignCenter);
    return footer;
}

QWidget* LoginPage::_buildHeader(QWidget* parent)
{
    // Circular emblem, welcome and hint on the brand band; its paddings
    // follow the window class (_applyWindowClass).
    m_header = new HeaderBand(parent);
    m_header->setObjectName(QStringLiteral("loginHeader"));
    auto* layout = new QVBoxLayout(m_header);
    layout->setSpacing(8);
    layout->addWidget(new CircularImage(kLogoPath, 96, Qt::white, m_header), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(whiteText(QStringLiteral("مرحباً بعودتك"), 24, QFont::Bold, 255, m_header));
    layout->addWidget(whiteText(QStringLiteral("سجّل دخولك للمتابعة"), 15, QFont::Normal, 200, m_header));
    return m_header;
}

void LoginPage::_applyWindowClass()
{
    // The window width decides the horizontal padding and the header's top padding; 12 more is
    // added at the top and a fixed 36 at the bottom.
    const int width = Responsive::windowWidth(this);
    const int padding = Responsive::horizontalPadding(width);
    m_header->layout()->setContentsMargins(padding, Responsive::headerTopPadding(width) + 12, padding, 36);
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    // The base handler keeps its behaviour; the paddings are then recomputed for the new width.
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void LoginPage::_render()
{
    const AuthState& state = m_bloc->state();
    const bool loading = std::holds_alternative<AuthLoading>(state);
    // A loading state with nothing typed is the start-up session check.
    m_stack->setCurrentWidget(loading && m_username->text().isEmpty() ? m_sessionCheck : m_form);
    // The button shows its busy look in any loading state, including the session check while the
    // form is hidden.
    m_submit->setLoading(loading);
    // Focus goes to the name field only when the form is shown, neither field has focus and
    // nothing is typed. A redraw after a failed attempt, with a name typed, therefore leaves the
    // cursor alone.
    if (m_stack->currentWidget() == m_form && !m_username->lineEdit()->hasFocus()
        && !m_password->lineEdit()->hasFocus() && m_username->text().isEmpty())
        m_username->lineEdit()->setFocus();
}

void LoginPage::_onStateChanged()
{
    const AuthState& state = m_bloc->state();
    // On success the page navigates away and returns at once, so the notification, the redraw and
    // the focus change below do not run.
    if (std::holds_alternative<AuthSuccess>(state)) {
        AppRouter::go(QStringLiteral("/home"));
        return;
    }
    if (const auto* error = std::get_if<AuthError>(&state))
        showAppNotification(this, error->message, AppNotificationType::error);
    _render();
    // Submitting took the focus away: give it back where the user most
    // likely retypes, so typing goes somewhere again.
    if (std::holds_alternative<AuthError>(state))
        m_password->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void LoginPage::_submit()
{
    // A press while the bloc is in a loading state is ignored.
    if (std::holds_alternative<AuthLoading>(m_bloc->state()))
        return;
    // Nothing is sent unless validateAll accepts both fields.
    if (!CustomTextField::validateAll({m_username, m_password}))
        return;
    // Focus is cleared before sending; _onStateChanged puts it back into the password field if the
    // sign-in fails.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // The texts are sent exactly as typed, without trimming.
    m_bloc->add(LoginRequested{m_username->text(), m_password->text()});
}

void LoginPage::_togglePasswordVisible()
{
    // The flag, the field's obscuring, the icon and the tooltip change together: from hidden, one
    // click shows the password with the "visibility" icon and the hide tooltip.
    m_passwordVisible = !m_passwordVisible;
    m_password->setObscureText(!m_passwordVisible);
    m_eye->setIcon(AppIcons::icon(m_passwordVisible ? AppIcon::Visibility : AppIcon::VisibilityOff,
                                  AppColors::textMuted));
    m_eye->setToolTip(m_passwordVisible ? QStringLiteral("إخفاء كلمة المرور") : QStringLiteral("إظهار كلمة المرور"));
}
