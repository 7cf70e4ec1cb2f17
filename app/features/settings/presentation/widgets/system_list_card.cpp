/*
 * Builds a collapsible card: a header button toggles a body that holds a separator line, an
 * empty-state label, a list of entry names and, on editable cards, an add button. setEntries
 * copies the entries into m_entries and into a QStandardItemModel, which the list view draws
 * through SystemListEntryDelegate. On editable cards, a swipe (SwipeToDelete), the Delete key
 * (caught by the card's event filter) and a context menu each emit deleteRequested(row). The
 * caller then answers with removeRow or keepRow, and both end the swipe. _updateHeights keeps the
 * view's fixed height and the empty label in step with the row count after each change.
 */
#include "features/settings/presentation/widgets/system_list_card.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/swipe_to_delete.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// Paints one entry: its name on white, moved towards the end side while it
// is swiped, over a red strip with a bin and "حذف" at the start side.
class SystemListEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Records which row is swiped and by how much. The delegate does not repaint itself, so the
    // caller must update the viewport afterwards, as the swipeChanged handler does.
    void setSwipe(int row, qreal offset)
    {
        m_row = row;
        m_offset = offset;
    }

    // Every row is rowHeight (48) high, which matches the view's uniform item sizes and the
    // arithmetic in _updateHeights.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), SystemListCard::rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect full = option.rect;
        const bool rtl = option.direction == Qt::RightToLeft;
        // Only the row recorded by setSwipe uses the offset; every other row is drawn at rest.
        const qreal offset = index.row() == m_row ? m_offset : 0;
        // The red strip is painted only while the row is pushed away, so it shows in the gap the
        // white row leaves as it moves.
        if (offset > 0) {
            painter->fillRect(full, AppColors::error);
            const int iconSide = 20;
            const int pad = 18;
            // The bin sits 18 px in from the start side. For a right-to-left row 400 px wide
            // starting at x 0, right() is 399, so the icon spans x 361 to 381.
            const QRect icon(rtl ? full.right() - pad - iconSide : full.left() + pad,
                             full.center().y() - iconSide / 2, iconSide, iconSide);
            AppIcons::paint(*painter, icon, AppIcon::Delete, Qt::white);
            painter->setPen(Qt::white);
            painter->setFont(AppTheme::font(14, QFont::Bold));
            // The 60 px label box lies 8 px past the icon towards the end side. With the icon at x
            // 361 in the right-to-left case, the box spans x 293 to 353 and is right-aligned so
            // the text hugs the icon.
            const QRect label(rtl ? icon.left() - 8 - 60 : icon.right() + 8, full.top(), 60, full.height());
            painter->drawText(label, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                              QStringLiteral("حذف"));
        }
        // The row itself, moved towards the end side (left in a
        // right-to-left list).
        QRectF row = full;
        // A positive offset moves the row right in a left-to-right list and left in a
        // right-to-left one, which uncovers the strip at the start side.
        row.translate(rtl ? -offset : offset, 0);
        painter->fillRect(row, Qt::white);
        // The focus tint is skipped while the row is moving, so the sliding row stays plain white.
        if (option.state & QStyle::State_HasFocus && offset == 0)
            painter->fillRect(row, AppColors::background);
        painter->setPen(QPen(AppColors::background, 1));
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        // The text keeps 20 px of padding on each side, and the name is elided to the width left
        // over.
        const QRectF text = row.adjusted(20, 0, -20, 0);
        painter->setPen(AppColors::textPrimary);
        painter->setFont(AppTheme::font(15));
        const QString name = QFontMetrics(painter->font())
                                 .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                             int(text.width()));
        // AlignAbsolute keeps Left and Right literal, so the side already chosen from rtl is not
        // mirrored a second time.
        painter->drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, name);
        painter->restore();
    }

private:
    int m_row = -1;
    qreal m_offset = 0;
};

namespace {

// The clickable title row of a card.
class CardHeader : public QAbstractButton {
public:
    // The button is checkable so that toggled can carry the expanded state to the card, and
    // StrongFocus makes it reachable with Tab.
    CardHeader(const QString& title, AppIcon icon, bool editable, QWidget* parent)
        : QAbstractButton(parent), m_icon(icon), m_editable(editable)
    {
        setText(title);
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setCheckable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {300, 68}; }
    QSize minimumSizeHint() const override { return {200, 68}; }

protected:
    // Return and Enter toggle the header the way a click does; all other keys fall through to the
    // base button.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = isRightToLeft();
        const int pad = 16;
        const int box = 40;
        // The 40 px icon box is inset 16 px from the start side and centred vertically, so at a
        // height of 68 its top is at y 14.
        const QRect iconRect(rtl ? width() - pad - box : pad, (height() - box) / 2, box, box);
        QColor tint = AppColors::primary;
        tint.setAlphaF(0.1f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(iconRect, 10, 10);
        AppIcons::paint(painter, QRectF(iconRect).adjusted(9, 9, -9, -9), m_icon, AppColors::primary);

        const int trail = 20;
        const QRect trailRect(rtl ? pad : width() - pad - trail, (height() - trail) / 2, trail, trail);
        // A fixed card always shows the lock; an editable card shows the arrow that matches its
        // checked (expanded) state.
        const AppIcon trailing = !m_editable ? AppIcon::Lock : isChecked() ? AppIcon::ExpandLess : AppIcon::ExpandMore;
        AppIcons::paint(painter, trailRect, trailing, AppColors::textMuted);

        // The text runs between the icon box (16+40+12 = 68 px from the start) and the trailing
        // icon (16+20+10 = 46 px from the end). In right-to-left these margins swap sides; at
        // width 300 the text gets 186 px.
        const int start = pad + box + 12;
        const int end = pad + trail + 10;
        const QRect textRect(rtl ? end : start, 0, width() - start - end, height());
        const auto align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        QFont titleFont = AppTheme::font(15, QFont::Bold);
        painter.setFont(titleFont);
        painter.setPen(AppColors::textPrimary);
        const QString title = QFontMetrics(titleFont).elidedText(text(), Qt::ElideRight, textRect.width());
        if (m_editable) {
            painter.drawText(textRect, align | Qt::AlignVCenter, title);
        } else {
            // At height 68 the upper box starts at y 12 and is 24 high, with its text
            // bottom-aligned. The lower box starts at center().y() 33 + 2 = 35 and is 22 high,
            // with its text top-aligned.
            const QRect upper(textRect.left(), textRect.top() + 12, textRect.width(), textRect.height() / 2 - 10);
            painter.drawText(upper, align | Qt::AlignBottom, title);
            painter.setFont(AppTheme::font(12));
            painter.setPen(AppColors::textMuted);
            const QRect lower(textRect.left(), textRect.center().y() + 2, textRect.width(), textRect.height() / 2 - 12);
            painter.drawText(lower, align | Qt::AlignTop, QStringLiteral("ثابتة في النظام"));
        }
        if (hasFocus()) {
            painter.setPen(QPen(AppColors::focusedBorder, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 14, 14);
        }
    }

private:
    AppIcon m_icon;
    bool m_editable;
};

} // namespace

SystemListCard::SystemListCard(const QString& title, AppIcon icon, bool editable, QWidget* parent)
    : QFrame(parent), m_title(title), m_editable(editable)
{
    setObjectName(QStringLiteral("systemListCard"));
    setAttribute(Qt::WA_StyledBackground);
    // The rules are scoped by object name, so only the card gets the white rounded frame and not
    // child QFrames such as the separator line. The add button's rule is set here even though the
    // button is created later.
    setStyleSheet(QStringLiteral("QFrame#systemListCard { background: white; border: 1px solid %1;"
                                 " border-radius: 16px; }"
                                 "QPushButton#addEntryButton { background: transparent; color: %2;"
                                 " border: 1.5px solid %2; border-radius: 10px; padding: 9px; font-size: 14px;"
                                 " font-weight: 700; }"
                                 "QPushButton#addEntryButton:hover { background: %3; }")
                      .arg(AppColors::border.name(), AppColors::primary.name(), AppColors::background.name()));

    m_headerButton = new CardHeader(title, icon, editable, this);
    // The header's checked state drives expansion. setExpanded calls setChecked only when the
    // states differ, which ends the toggle round trip.
    connect(m_headerButton, &QAbstractButton::toggled, this, [this](bool on) { setExpanded(on); });

    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(12, 0, 12, 12);
    body->setSpacing(8);
    auto* rule = new QFrame(m_body);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(AppColors::border.name()));
    body->addWidget(rule);
    m_empty = new QLabel(emptyText, m_body);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(AppTheme::font(14));
    m_empty->setStyleSheet(QStringLiteral("color: %1; padding: 10px;").arg(AppColors::textMuted.name()));
    body->addWidget(m_empty);

    m_model = new QStandardItemModel(this);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("systemListView"));
    m_view->setModel(m_model);
    m_delegate = new SystemListEntryDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    // There are no scroll bars because the view is sized to hold every row, so the card grows with
    // the list.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection is off, but the current index still moves with the keyboard, and the Delete key
    // acts on that index.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setUniformItemSizes(true);
    m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Lets the card see the view's key presses so it can turn Delete into deleteRequested.
    m_view->installEventFilter(this);
    if (editable) {
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            const QModelIndex index = m_view->indexAt(pos);
            // A right-click below the last row gives an invalid index, so no menu appears.
            if (!index.isValid())
                return;
            // The menu deletes itself once closed, so repeated right-clicks do not pile up menus.
            auto* menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            QAction* remove = menu->addAction(AppIcons::icon(AppIcon::Delete, AppColors::error), QStringLiteral("حذف"));
            // The row is captured when the menu opens, so the emitted index is the row that was
            // under the cursor at that moment.
            const int row = index.row();
            connect(remove, &QAction::triggered, this, [this, row] { Q_EMIT deleteRequested(row); });
            menu->popup(m_view->viewport()->mapToGlobal(pos));
        });
    }
    body->addWidget(m_view);

    // The helper is disabled on fixed cards, so their rows cannot be swiped. Its deleteRequested
    // is forwarded unchanged as the card's own signal.
    m_swipe = new SwipeToDelete(m_view);
    m_swipe->setEnabled(editable);
    // Each swipe step pushes the row and offset into the delegate and repaints the viewport,
    // because the delegate has no link to the helper.
    connect(m_swipe, &SwipeToDelete::swipeChanged, this, [this](int row, qreal offset) {
        m_delegate->setSwipe(row, offset);
        m_view->viewport()->update();
    });
    connect(m_swipe, &SwipeToDelete::deleteRequested, this, &SystemListCard::deleteRequested);

    if (editable) {
        // Only editable cards create the button; on fixed cards m_add stays null, so addButton()
        // returns null.
        m_add = new QPushButton(QStringLiteral("إضافة جديد"), m_body);
        m_add->setObjectName(QStringLiteral("addEntryButton"));
        m_add->setIcon(AppIcons::icon(AppIcon::Add, AppColors::primary));
        m_add->setCursor(Qt::PointingHandCursor);
        connect(m_add, &QPushButton::clicked, this, &SystemListCard::addRequested);
        body->addWidget(m_add);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_headerButton);
    layout->addWidget(m_body);
    m_body->hide();
    _updateHeights();
}

// Ends any swipe first so the delegate's stored row cannot land on a new entry, then rebuilds the
// model. m_entries keeps the full FormChoice values in the same order as the model rows.
void SystemListCard::setEntries(const QList<FormChoice>& entries)
{
    m_entries = entries;
    m_swipe->finish();
    m_model->clear();
    for (const FormChoice& entry : entries) {
        auto* item = new QStandardItem(entry.name);
        // The tooltip carries the full name because the delegate may elide it.
        item->setToolTip(item->text());
        m_model->appendRow(item);
    }
    _updateHeights();
}

// Read from the model, so the result reflects rows already taken out by removeRow.
QStringList SystemListCard::shownNames() const
{
    QStringList names;
    for (int row = 0; row < m_model->rowCount(); ++row)
        names.append(m_model->item(row)->text());
    return names;
}

// Reached either directly or through the header's toggle. Either way, m_expanded, the header's
// checked state and the body's visibility end up agreeing. The repaint flips the header's arrow.
void SystemListCard::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (m_headerButton->isChecked() != expanded)
        m_headerButton->setChecked(expanded);
    m_body->setVisible(expanded);
    m_headerButton->update();
}

void SystemListCard::removeRow(int row)
{
    // Rows out of range are ignored, so a stale index from an earlier request does nothing.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The model and m_entries are trimmed at the same index so they stay aligned. The swipe is
    // then finished so no offset lingers on the row that moves up into the gap.
    m_model->removeRow(row);
    m_entries.removeAt(row);
    m_swipe->finish();
    _updateHeights();
}

void SystemListCard::keepRow()
{
    m_swipe->finish();
}

bool SystemListCard::eventFilter(QObject* watched, QEvent* event)
{
    // Only editable cards act on Delete; every other event goes to the base filter.
    if (watched == m_view && m_editable) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The key is consumed only when there is a current row; otherwise Delete still reaches
            // the view.
            if (key->key() == Qt::Key_Delete && m_view->currentIndex().isValid()) {
                Q_EMIT deleteRequested(m_view->currentIndex().row());
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SystemListCard::_updateHeights()
{
    const int rows = m_model->rowCount();
    m_empty->setVisible(rows == 0);
    m_view->setVisible(rows > 0);
    // Each row takes 48 px, plus 2 px; for example, three rows give 146 px. With no rows, the view
    // is hidden and the empty label is shown instead.
    m_view->setFixedHeight(rows * rowHeight + 2);
}
