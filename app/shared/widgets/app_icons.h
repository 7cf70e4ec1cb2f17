#pragma once

#include <QColor>
#include <QIcon>

class QPainter;

// The application's outlined icons, drawn as vectors so they stay sharp at
// any size and take any colour. Shapes are drawn in physical directions:
// `Back` points right, as a back arrow does in a right-to-left window.
//
//   button->setIcon(AppIcons::icon(AppIcon::Search, AppColors::textMuted));
enum class AppIcon {
    Home,
    People,
    CreditCard,
    BarChart,
    Settings,
    Search,
    CheckCircle,
    ErrorCircle,
    InfoCircle,
    Warning,
    Close,
    Back,
    Add,
    Refresh,
    Logout,
    Person,
    Visibility,
    VisibilityOff,
    Edit,
    Delete,
    Print,
    Share,
    Phone,
    Filter,
    Calendar,
    School, // a graduation cap
    Document, // a page with a folded corner (PDF statement)
    Chat,     // a speech bubble (WhatsApp message)
    Mail,         // an envelope
    Lock,         // a closed padlock (a fixed list)
    ChevronLeft,  // a row's trailing chevron in a right-to-left list
    ExpandMore,   // a chevron pointing down (a collapsed card)
    ExpandLess,   // a chevron pointing up (an expanded card)
    Bus,
    Institution,  // a building with columns
    Classroom,    // a board on an easel
    NumberedList,
    Hospital,     // a building with a cross
    Receipt,      // a paper slip with a torn (zigzag) bottom and text lines
    Wallet,       // a folded wallet with its clasp
};

namespace AppIcons {

// An icon of `kind` in `color`, at every size and device pixel ratio.
QIcon icon(AppIcon kind, const QColor& color);

// Draws `kind` into `rect` with `color` (for controls that paint).
void paint(QPainter& painter, const QRectF& rect, AppIcon kind, const QColor& color);

// `icon` recoloured to `color` (any single-colour icon, e.g. from an SVG).
QPixmap tinted(const QIcon& icon, const QColor& color, const QSize& size, qreal devicePixelRatio);

} // namespace AppIcons
