/*
 * Builds a right-to-left financial statement for one student and either writes it into PDF bytes
 * or paints it on a printer. The font and logo bytes are read once into a static store on the
 * calling side. Each build gets its own copies in a StatementRequest and runs on a dedicated
 * thread pool. There paintStatement takes a process-wide mutex and registers the fonts for that
 * run. StatementLayout measures the header, footer and a list of body blocks in units of
 * kResolution per inch, and paginate assigns the blocks to pages, so the page count is known
 * before paintPage draws each page.
 */
#include "features/statement/presentation/pdf/pdf_helper.h"

#include "features/statement/presentation/pdf/statement_rows.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "features/students/domain/entities/educational_stage.h"
#include "features/students/domain/entities/student.h"
#include "shared/formatters/number_formats.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QThreadPool>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// Warnings go here when a logo cannot be decoded and when the payments' sum differs from the paid
// figure.
Q_LOGGING_CATEGORY(lcPdf, "vestra.pdf")

namespace {

// ---------------------------------------------------------------- assets

const QString kRegularFontPath = QStringLiteral(":/assets/fonts/Tajawal-Regular.ttf");
const QString kBoldFontPath = QStringLiteral(":/assets/fonts/Tajawal-Bold.ttf");
const QString kLogoPath = QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png");

// The paths default to the bundled resources, and each byte slot stays nullopt until a read
// succeeds. preloadAssets sets `loaded` only once both font slots hold bytes, so a missing font is
// looked for again on every later call.
struct AssetSlots {
    QString regularPath = kRegularFontPath;
    QString boldPath = kBoldFontPath;
    QString logoPath = kLogoPath;
    std::optional<QByteArray> regularFont;
    std::optional<QByteArray> boldFont;
    std::optional<QByteArray> logo;
    bool loaded = false;
};

// Touched on the UI thread only.
AssetSlots& assets()
{
    // Built on first use. setAssetPaths and resetAssetPaths replace the whole object, which also
    // drops any bytes already read.
    static AssetSlots store;
    return store;
}

// A file that cannot be opened and an empty file both give nullopt, so an empty font file counts
// as missing and is read again next time.
std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// Fills each empty slot; a missing logo is fine, a missing font is found
// by the build.
void _loadAssets()
{
    // A slot filled by an earlier call is kept, so repeated calls only read what is still missing.
    AssetSlots& store = assets();
    if (!store.regularFont)
        store.regularFont = readFile(store.regularPath);
    if (!store.boldFont)
        store.boldFont = readFile(store.boldPath);
    if (!store.logo)
        store.logo = readFile(store.logoPath); // its absence only leaves an empty space
}

// ---------------------------------------------------------------- page

const QColor kTeal(0x00, 0x69, 0x5C);
const QColor kAccent(0x00, 0x96, 0x88);
const QColor kGreen(0x38, 0x8E, 0x3C);
const QColor kRed(0xD3, 0x2F, 0x2F);
const QColor kGrey424(0x42, 0x42, 0x42);
const QColor kGrey616(0x61, 0x61, 0x61);
const QColor kGrey757(0x75, 0x75, 0x75);
const QColor kGreyBDB(0xBD, 0xBD, 0xBD);
const QColor kGreyE0(0xE0, 0xE0, 0xE0);
const QColor kLightGrey(0xF5, 0xF5, 0xF5);

// _buildPdfInBackground gives QPdfWriter this same resolution, so on the PDF the painter's scale
// comes out as 1.
constexpr int kResolution = 600; // device units per inch

// Sizes in the layout are points; the device counts kResolution per inch.
constexpr qreal pt(qreal points) { return points * kResolution / 72.0; }

// The English locale writes the meridiem as AM or PM, and these are swapped for Arabic letters. It
// is used only for the issue time.
QString arabicMeridiem(QString text)
{
    text.replace(QStringLiteral("AM"), QStringLiteral("ص"));
    text.replace(QStringLiteral("PM"), QStringLiteral("م"));
    return text;
}

// The figure is formatted by NumberFormats::amount, and a trailing space character is added after
// it.
QString amountText(double value)
{
    return NumberFormats::amount(value) + u' ';
}

// One run of text: shaped right to left, wrapped to a width, aligned to a
// physical side (or centred) whatever the painter's direction.
class TextBlock {
public:
    // With whiteFullStop a '.' is appended to the laid-out text. A format range paints it white,
    // so it takes room but does not show on a white page. For a 7-character text the range starts
    // at 7 with length 1, which covers only the added stop.
    TextBlock(QPaintDevice* device, const QString& text, const QFont& font, qreal width,
              Qt::Alignment alignment, bool whiteFullStop = false)
        : m_layout(whiteFullStop ? text + u'.' : text, font, device)
    {
        // AlignAbsolute makes AlignLeft and AlignRight mean physical sides even though the
        // direction is RightToLeft. Without it Qt would mirror them, and the footer's left and
        // right signatures would swap.
        QTextOption option(alignment | Qt::AlignAbsolute);
        option.setTextDirection(Qt::RightToLeft);
        // A word wider than the line breaks anywhere, so a long name or number stays inside its
        // column instead of running past it.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout.setTextOption(option);
        if (whiteFullStop) {
            QTextLayout::FormatRange stop;
            stop.start = int(text.size());
            stop.length = 1;
            stop.format.setForeground(Qt::white);
            m_layout.setFormats({stop});
        }
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        qreal y = 0;
        // Every line gets the full width and is stacked under the previous one, so the height is
        // the sum of the line heights. naturalWidth is the widest line's actual text extent, which
        // the date box is sized from.
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
            m_naturalWidth = std::max(m_naturalWidth, line.naturalTextWidth());
        }
        m_layout.endLayout();
        m_height = y;
    }

    qreal height() const { return m_height; }
    qreal naturalWidth() const { return m_naturalWidth; }

    // The pen sets the text colour. A format range, such as the white full stop, overrides it for
    // its own characters.
    void draw(QPainter& painter, QPointF topLeft, const QColor& color) const
    {
        painter.setPen(color);
        m_layout.draw(&painter, topLeft);
    }

private:
    QTextLayout m_layout;
    qreal m_height = 0;
    qreal m_naturalWidth = 0;
};

// The statement's two faces. The layout counts kResolution units per inch
// whatever the device; on a device of another resolution (a printer at 1200
// dots per inch) the painter is scaled to it, so a font is asked for at the
// size that measures `size` points in layout units.
struct Fonts {
    QString regularFamily;
    QString boldFamily;
    // Example: for a 1200 dpi printer the factor is 0.5, so bold(12) asks for 6 points. The device
    // measures that as 100 dots, the same 100 units that 12 points take at 600 per inch. The
    // painter's scale of 2 then makes it 200 dots, which is 12 points on paper.
    qreal sizeFactor = 1; // kResolution / the device's dots per inch

    QFont regular(qreal size) const
    {
        QFont font(regularFamily);
        font.setPointSizeF(size * sizeFactor);
        font.setWeight(QFont::Normal);
        return font;
    }
    QFont bold(qreal size) const
    {
        QFont font(boldFamily);
        font.setPointSizeF(size * sizeFactor);
        font.setWeight(QFont::Bold);
        return font;
    }
};

// An application font registered for one build only.
class ScopedFont {
public:
    // addApplicationFontFromData returns -1 on failure, and both the destructor and family() check
    // for that id.
    explicit ScopedFont(const QByteArray& bytes) : m_id(QFontDatabase::addApplicationFontFromData(bytes)) {}
    ~ScopedFont()
    {
        if (m_id >= 0)
            QFontDatabase::removeApplicationFont(m_id);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;

    // The family is empty when registration failed or the data names no family. paintStatement
    // treats an empty family as a damaged font file.
    QString family() const
    {
        const QStringList families = m_id >= 0 ? QFontDatabase::applicationFontFamilies(m_id) : QStringList();
        return families.isEmpty() ? QString() : families.constFirst();
    }

private:
    int m_id;
};

// A piece of the flowing body: its height, and how to paint it at a height
// on the page.
struct BodyBlock {
    qreal height = 0;
    // The function gets the block's top in layout units. The lambdas capture TextBlocks through
    // shared_ptr, so a copied BodyBlock shares the same laid-out text.
    std::function<void(QPainter&, qreal)> paint;
    // paginate puts the table header first when a block marked this way starts a new page. Payment
    // and total rows are marked; header rows are not.
    bool isTableRow = false;
    bool isSpace = false;   // empty room: dropped where a page ends
    // Measured in layout units. paginate moves the block to a new page when the block plus this
    // room would pass the footer.
    qreal keepWithNext = 0; // room needed below it on the same page
};

// Points into m_body or at m_tableHeader, so pages must be painted by the StatementLayout that
// paginated them, while it still lives.
struct PlacedBlock {
    const BodyBlock* block;
    qreal y;
};

class StatementLayout {
public:
    // Everything is measured here, once. The paint rect is in kResolution units, so m_width and
    // m_height describe the printable area inside the page margins.
    StatementLayout(QPagedPaintDevice& device, const StatementRequest& request, const Fonts& fonts)
        : m_device(&device), m_request(request), m_fonts(fonts)
    {
        const QRect paintRect = device.pageLayout().paintRectPixels(kResolution);
        m_width = paintRect.width();
        m_height = paintRect.height();
        // A logo that does not decode stays a null image, and the header then leaves its box
        // empty.
        if (request.logo) {
            m_logo = QImage::fromData(*request.logo);
            if (m_logo.isNull())
                qCWarning(lcPdf).noquote() << QStringLiteral("⚠️ [PDF] Logo could not be decoded; left out");
        }
        _measureHeader();
        _measureFooter();
        _buildBody();
    }

    // Places the body blocks page by page: the count of pages is known
    // before anything is painted.
    std::vector<std::vector<PlacedBlock>> paginate() const
    {
        // The list starts with one page, so an empty body still gives a count of 1.
        std::vector<std::vector<PlacedBlock>> pages(1);
        const qreal top = m_headerHeight;
        const qreal bottom = m_height - m_footerHeight;
        qreal y = top;
        for (std::size_t i = 0; i < m_body.size(); ++i) {
            const BodyBlock& block = m_body[i];
            // The block and the room it keeps for what follows must end above the footer. The 0.01
            // absorbs rounding. Example: y 5000, height 300, keepWithNext 400 and bottom 5650 give
            // 5700 > 5650.01, so the block does not fit.
            const bool fits = y + block.height + block.keepWithNext <= bottom + 0.01;
            // Room that does not fit ends the page; it never starts one (a
            // last page holding only the space under the table was blank).
            if (block.isSpace && (!fits || y <= top))
                continue;
            // A block that does not fit at the very top of a page is placed there anyway and runs
            // over. This keeps an oversized block from opening endless pages.
            if (!fits && y > top) {
                pages.emplace_back();
                y = top;
                // The table continues: its header row comes first.
                if (block.isTableRow) {
                    // The stored header row goes above the continuing row, and y moves past its
                    // height.
                    pages.back().push_back({&m_tableHeader, y});
                    y += m_tableHeader.height;
                }
            }
            pages.back().push_back({&block, y});
            y += block.height;
        }
        return pages;
    }

    // Header and footer are drawn on every page, and number and count fill the footer's page text.
    void paintPage(QPainter& painter, const std::vector<PlacedBlock>& blocks, int number, int count) const
    {
        _paintHeader(painter);
        for (const PlacedBlock& placed : blocks)
            placed.block->paint(painter, placed.y);
        _paintFooter(painter, number, count);
    }

private:
    // ------------------------------------------------------------ header
    void _measureHeader()
    {
        // The header row is at least as tall as the 80-point logo box. The title block and the
        // date box can only raise it.
        m_headerRow = pt(80);
        const TextBlock title(m_device, QStringLiteral("كشف حساب مالي تفصيلي"), m_fonts.bold(24), m_width,
                              Qt::AlignHCenter);
        const TextBlock year(m_device, PdfHelper::schoolYearText(m_request.issuedAt.date()), m_fonts.regular(14),
                             m_width, Qt::AlignHCenter);
        // This height includes the 5-point gap between the title and the year line, the same gap
        // _paintHeader uses.
        m_titleHeight = title.height() + pt(5) + year.height();
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        m_issueDate = english.toString(m_request.issuedAt, QStringLiteral("yyyy/MM/dd"));
        m_issueTime = arabicMeridiem(english.toString(m_request.issuedAt, QStringLiteral("hh:mm AP")));
        const TextBlock label(m_device, QStringLiteral("تاريخ الإصدار"), m_fonts.bold(12), m_width, Qt::AlignHCenter);
        const TextBlock date(m_device, m_issueDate, m_fonts.bold(11), m_width, Qt::AlignHCenter);
        const TextBlock time(m_device, m_issueTime, m_fonts.regular(11), m_width, Qt::AlignHCenter);
        // The box is the widest of its three lines, plus 8 points of padding on each side, plus 2
        // points.
        m_dateBoxWidth = std::max({label.naturalWidth(), date.naturalWidth(), time.naturalWidth()}) + 2 * pt(8) + pt(2);
        m_dateBoxHeight = label.height() + pt(6) + date.height() + pt(2) + time.height() + 2 * pt(8);
        m_headerRow = std::max({m_headerRow, m_titleHeight, m_dateBoxHeight});
        // Below the row come 15 points down to the accent rule, the 2-point rule itself, and 8
        // points before the body starts.
        m_headerHeight = m_headerRow + pt(15) + pt(2) + pt(8);
    }

    void _paintHeader(QPainter& painter) const
    {
        // The logo at the right-hand edge, or its empty space.
        const QRectF logoBox(m_width - pt(80), (m_headerRow - pt(80)) / 2, pt(80), pt(80));
        // The image is scaled to fit the 80-point square keeping its aspect ratio, then centred in
        // it. For example, a 400×200 image becomes 80×40 points, with 20 points above and below.
        if (!m_logo.isNull()) {
            QSizeF size = m_logo.size();
            size.scale(logoBox.size(), Qt::KeepAspectRatio);
            const QRectF target(logoBox.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter.drawImage(target, m_logo);
        }
        // The two titles in the middle.
        const qreal middleWidth = m_width - 2 * std::max(pt(80), m_dateBoxWidth) - 2 * pt(8);
        const qreal middleX = (m_width - middleWidth) / 2;
        const TextBlock title(m_device, QStringLiteral("كشف حساب مالي تفصيلي"), m_fonts.bold(24), middleWidth,
                              Qt::AlignHCenter);
        const TextBlock year(m_device, PdfHelper::schoolYearText(m_request.issuedAt.date()), m_fonts.regular(14),
                             middleWidth, Qt::AlignHCenter);
        // The title and year are centred together in the header row's height.
        qreal y = (m_headerRow - (title.height() + pt(5) + year.height())) / 2;
        title.draw(painter, {middleX, y}, kTeal);
        year.draw(painter, {middleX, y + title.height() + pt(5)}, kGrey616);
        // The issue date box at the left-hand edge.
        const QRectF box(0, (m_headerRow - m_dateBoxHeight) / 2, m_dateBoxWidth, m_dateBoxHeight);
        painter.setPen(QPen(kGreyE0, pt(1)));
        painter.setBrush(kLightGrey);
        painter.drawRoundedRect(box, pt(6), pt(6));
        painter.setBrush(Qt::NoBrush);
        const qreal inner = box.width() - 2 * pt(8);
        const TextBlock label(m_device, QStringLiteral("تاريخ الإصدار"), m_fonts.bold(12), inner, Qt::AlignHCenter);
        const TextBlock date(m_device, m_issueDate, m_fonts.bold(11), inner, Qt::AlignHCenter);
        const TextBlock time(m_device, m_issueTime, m_fonts.regular(11), inner, Qt::AlignHCenter);
        y = box.top() + pt(8);
        label.draw(painter, {box.left() + pt(8), y}, kAccent);
        y += label.height() + pt(6);
        date.draw(painter, {box.left() + pt(8), y}, Qt::black);
        y += date.height() + pt(2);
        time.draw(painter, {box.left() + pt(8), y}, Qt::black);
        // The accent rule.
        const qreal ruleY = m_headerRow + pt(15);
        painter.fillRect(QRectF(0, ruleY, m_width, pt(2)), kAccent);
    }

    // ------------------------------------------------------------ footer
    void _measureFooter()
    {
        // The page text here is a fixed sample used only to measure the row height. The real page
        // numbers are laid out in _paintFooter.
        const TextBlock signature(m_device, QStringLiteral("توقيع المحاسب"), m_fonts.bold(14), m_width, Qt::AlignRight);
        const TextBlock page(m_device, QStringLiteral("صفحة 1 من 1"), m_fonts.regular(11), m_width, Qt::AlignHCenter);
        m_footerRow = std::max(signature.height(), page.height());
        // The footer height is 1 point for the 0.75-point rule, 8 points above the row, the row
        // itself and 10 points below it.
        m_footerHeight = pt(1) + pt(8) + m_footerRow + pt(10);
    }

    void _paintFooter(QPainter& painter, int number, int count) const
    {
        const qreal top = m_height - m_footerHeight;
        painter.fillRect(QRectF(0, top, m_width, pt(0.75)), kGreyE0);
        const qreal rowY = top + pt(1) + pt(8);
        // The width splits into three equal columns: the accountant's signature at the right, the
        // page number in the middle and the guardian's signature at the left.
        const qreal third = m_width / 3;
        const TextBlock accountant(m_device, QStringLiteral("توقيع المحاسب"), m_fonts.bold(14), third, Qt::AlignRight);
        const TextBlock page(m_device,
                             QStringLiteral("صفحة %1 من %2").arg(QString::number(number), QString::number(count)),
                             m_fonts.regular(11), third, Qt::AlignHCenter);
        const TextBlock guardian(m_device, QStringLiteral("توقيع ولي الأمر"), m_fonts.bold(14), third, Qt::AlignLeft);
        accountant.draw(painter, {2 * third, rowY + (m_footerRow - accountant.height()) / 2}, Qt::black);
        page.draw(painter, {third, rowY + (m_footerRow - page.height()) / 2}, kGrey757);
        guardian.draw(painter, {0, rowY + (m_footerRow - guardian.height()) / 2}, Qt::black);
    }

    // ------------------------------------------------------------ body
    void _space(qreal points)
    {
        // Space paints nothing. Marking it isSpace lets paginate drop it at a page break or at the
        // top of a page.
        BodyBlock space{pt(points), [](QPainter&, qreal) {}};
        space.isSpace = true;
        m_body.push_back(std::move(space));
    }

    // keepWithNext is in layout units, so callers pass pt() values or 0.
    void _heading(const QString& text, qreal keepWithNext)
    {
        auto block = std::make_shared<TextBlock>(m_device, text, m_fonts.bold(18), m_width, Qt::AlignRight);
        BodyBlock heading{block->height(), [block](QPainter& painter, qreal y) { block->draw(painter, {0, y}, kTeal); }};
        heading.keepWithNext = keepWithNext;
        m_body.push_back(std::move(heading));
    }

    // A label and its value: the label takes 2 parts of the width at the
    // right, the value 5 parts at its left, both from the top.
    struct PdfRow {
        std::shared_ptr<TextBlock> label;
        std::shared_ptr<TextBlock> value;
        // This is the x offset of the label from the right padding edge. The value fills the
        // remaining 5/7 of the width.
        qreal labelWidth;
        qreal height;
    };

    // Names are printed as written: the Tajawal faces shape "ى" (alef
    // maksura) correctly, and "ليلى" is not "ليلي".
    PdfRow _pdfRow(QString label, QString value, qreal width) const
    {
        // Trimming stops leading or trailing whitespace from shifting the right-aligned text.
        label = label.trimmed();
        value = value.trimmed();
        // Example: an inner width of 4600 gives the label about 1314.3 units and the value about
        // 3285.7.
        const qreal labelWidth = width * 2 / 7;
        auto labelBlock = std::make_shared<TextBlock>(m_device, label, m_fonts.bold(16), labelWidth, Qt::AlignRight);
        auto valueBlock =
            std::make_shared<TextBlock>(m_device, value, m_fonts.regular(16), width - labelWidth, Qt::AlignRight);
        return {labelBlock, valueBlock, labelWidth, std::max(labelBlock->height(), valueBlock->height())};
    }

    void _studentBox()
    {
        const StatementInput& student = m_request.student;
        // 12 points of padding are kept on each side inside the box.
        const qreal inner = m_width - 2 * pt(12);
        std::vector<PdfRow> rows{
            _pdfRow(QStringLiteral("الاسم الثلاثي:"), student.name, inner),
            _pdfRow(QStringLiteral("المرحلة التعليمية:"), student.phase, inner),
            _pdfRow(QStringLiteral("الصف والشعبة:"), student.grade + QStringLiteral(" - ") + student.section, inner),
        };
        // 12 points of padding top and bottom, plus two 8-point gaps between the three rows, plus
        // the rows themselves.
        qreal height = 2 * pt(12) + 2 * pt(8);
        for (const PdfRow& row : rows)
            height += row.height;
        const qreal width = m_width;
        m_body.push_back({height, [rows, width, height](QPainter& painter, qreal y) {
                              painter.setPen(QPen(kGreyE0, pt(1)));
                              painter.setBrush(kLightGrey);
                              painter.drawRoundedRect(QRectF(0, y, width, height), pt(8), pt(8));
                              painter.setBrush(Qt::NoBrush);
                              qreal rowY = y + pt(12);
                              for (const PdfRow& row : rows) {
                                  const qreal right = width - pt(12);
                                  // The label's right edge sits 12 points in from the box's right
                                  // edge. The value starts 12 points from the left and is
                                  // right-aligned, so it ends exactly where the label begins.
                                  row.label->draw(painter, {right - row.labelWidth, rowY}, kGrey424);
                                  row.value->draw(painter, {pt(12), rowY}, Qt::black);
                                  rowY += row.height + pt(8);
                              }
                          }});
    }

    // A box 150 wide: the label over the value, both centred, each followed
    // by a full stop in white.
    struct MoneyCard {
        std::shared_ptr<TextBlock> label;
        std::shared_ptr<TextBlock> value;
        QColor colour;
        qreal height;
    };

    MoneyCard _moneyCard(const QString& label, const QString& value, const QColor& colour) const
    {
        // 150 points wide minus 8 points of padding on each side.
        const qreal inner = pt(150) - 2 * pt(8);
        auto labelBlock =
            std::make_shared<TextBlock>(m_device, label, m_fonts.regular(14), inner, Qt::AlignHCenter, true);
        auto valueBlock = std::make_shared<TextBlock>(m_device, value, m_fonts.bold(15), inner, Qt::AlignHCenter, true);
        // The card height is 12 points, the label, 6 points, the value and 12 points.
        return {labelBlock, valueBlock, colour, pt(12) + labelBlock->height() + pt(6) + valueBlock->height() + pt(12)};
    }

    void _moneyRow()
    {
        const StatementInput& s = m_request.student;
        // Total due is the base less the percent discount plus transport. Example: base 1000,
        // discount 10, transport 200 gives 1100. A remaining of 300 gives paid 800, and a
        // remaining of -50 gives paid 1150 and a credit card showing 50.
        const double totalDue = s.baseAmount - s.baseAmount * s.discount / 100.0 + s.transportFees;
        const double paid = totalDue - s.remainingAmount;
        const double remaining = s.remainingAmount;
        // A credit (more paid than due) is printed as such, with its figure,
        // as the profile shows it; it is not hidden behind a remaining 0.
        const bool credit = remaining < 0;
        std::vector<MoneyCard> cards{
            _moneyCard(QStringLiteral("إجمالي المطلوب"), amountText(totalDue), Qt::black),
            _moneyCard(QStringLiteral("المدفوع"), amountText(paid > 0 ? paid : 0), kGreen),
            _moneyCard(credit ? QStringLiteral("رصيد لصالحه") : QStringLiteral("المتبقي"),
                       amountText(credit ? -remaining : remaining), remaining > 0 ? kRed : kGreen),
        };
        qreal height = 0;
        for (const MoneyCard& card : cards)
            height = std::max(height, card.height);
        const qreal width = m_width;
        m_body.push_back({height, [cards, width](QPainter& painter, qreal y) {
                              const qreal cardWidth = pt(150);
                              // The leftover width is split into two equal gaps. Example: width
                              // 4600 with cards of 1250 each gives a gap of 425.
                              const qreal gap = (width - 3 * cardWidth) / 2;
                              for (std::size_t i = 0; i < cards.size(); ++i) {
                                  // The first card at the right-hand edge.
                                  const qreal x = width - cardWidth - qreal(i) * (cardWidth + gap);
                                  const MoneyCard& card = cards[i];
                                  painter.setPen(QPen(kGreyE0, pt(1)));
                                  painter.setBrush(Qt::NoBrush);
                                  painter.drawRoundedRect(QRectF(x, y, cardWidth, card.height), pt(8), pt(8));
                                  card.label->draw(painter, {x + pt(8), y + pt(12)}, kGrey616);
                                  card.value->draw(painter, {x + pt(8), y + pt(12) + card.label->height() + pt(6)},
                                                   card.colour);
                              }
                          }});
    }

    // Column edges from the right: 1 : 3 : 3 : 2.5.
    std::vector<std::pair<qreal, qreal>> _columns() const
    {
        // The four parts total 9.5. Example: a width of 9500 gives columns of 1000, 3000, 3000 and
        // 2500 units, starting at the right edge with the first column.
        const qreal parts[] = {1, 3, 3, 2.5};
        std::vector<std::pair<qreal, qreal>> columns; // (left x, width)
        qreal right = m_width;
        for (qreal part : parts) {
            const qreal width = m_width * part / 9.5;
            columns.emplace_back(right - width, width);
            right -= width;
        }
        return columns;
    }

    enum class RowKind { Header, Payment, Total };

    BodyBlock _tableRow(const QStringList& cells, RowKind kind) const
    {
        const bool header = kind == RowKind::Header;
        const bool total = kind == RowKind::Total;
        const auto columns = _columns();
        const QFont font = header ? m_fonts.bold(14) : total ? m_fonts.bold(13) : m_fonts.regular(13);
        std::vector<std::shared_ptr<TextBlock>> blocks;
        qreal contentHeight = 0;
        // cells[i] goes into columns[i]. Every call in this file passes four cells, one for each
        // column.
        for (int i = 0; i < cells.size(); ++i) {
            // 5 points of padding are kept on each side of the cell text.
            auto block = std::make_shared<TextBlock>(m_device, cells[i], font, columns[i].second - 2 * pt(5),
                                                     Qt::AlignHCenter);
            contentHeight = std::max(contentHeight, block->height());
            blocks.push_back(std::move(block));
        }
        // The row height is the tallest cell plus 5 points above and below. Each cell's text is
        // centred vertically within that height.
        const qreal height = contentHeight + 2 * pt(5);
        BodyBlock row{height, [blocks, columns, height, header, total](QPainter& painter, qreal y) {
                          for (std::size_t i = 0; i < blocks.size(); ++i) {
                              const QRectF cell(columns[i].first, y, columns[i].second, height);
                              if (header)
                                  painter.fillRect(cell, kAccent);
                              else if (total)
                                  painter.fillRect(cell, kLightGrey);
                              painter.setPen(QPen(kGreyBDB, pt(1)));
                              painter.setBrush(Qt::NoBrush);
                              painter.drawRect(cell);
                              const qreal textY = y + (height - blocks[i]->height()) / 2;
                              blocks[i]->draw(painter, {cell.left() + pt(5), textY}, header ? Qt::white : Qt::black);
                          }
                      }};
        // Header rows stay unmarked, so paginate never treats a header as a continuing row and
        // never repeats a header before a header.
        row.isTableRow = !header;
        return row;
    }

    void _buildBody()
    {
        // Blocks are pushed in page order: student box, summary heading, money cards, then the
        // payments table.
        _studentBox();
        _space(25);
        _heading(QStringLiteral("الملخص المالي:"), 0);
        _space(10);
        _moneyRow();
        _space(25);

        // The header is built before the rows and the heading, because the heading's keepWithNext
        // counts its height.
        m_tableHeader = _tableRow({QStringLiteral("م"), QStringLiteral("البيان"), QStringLiteral("تاريخ ووقت الدفع"),
                                   QStringLiteral("المبلغ")},
                                  RowKind::Header);
        std::vector<BodyBlock> rows;
        for (const StatementRow& row : statementRows(m_request.student.payments))
            rows.push_back(_tableRow({row.number, row.description, row.date, row.amount}, RowKind::Payment));

        // The heading stays with the table's header and first row.
        _heading(QStringLiteral("سجل تفاصيل الدفعات:"), pt(10) + m_tableHeader.height + rows.front().height);
        _space(10);
        // The body gets a copy of the header. The stored m_tableHeader keeps keepWithNext 0, so
        // headers repeated on later pages ask for no extra room.
        BodyBlock header = m_tableHeader;
        // Keeps the header on the same page as the first payment row.
        header.keepWithNext = rows.front().height;
        m_body.push_back(std::move(header));
        for (BodyBlock& row : rows)
            m_body.push_back(std::move(row));
        // Next come the total row and any note, then 20 points of space before the voided table.
        _paymentsTotal();
        _space(20);
        _voidedPayments();
    }

    // The voided payments, so that the paper trail is whole: receipt number,
    // reason, date and amount, in no total.
    void _voidedPayments()
    {
        const QList<VoidedPayment>& voided = m_request.student.voided;
        // With no voided payments neither the heading nor the table is added.
        if (voided.isEmpty())
            return;
        BodyBlock header = _tableRow({QStringLiteral("إيصال"), QStringLiteral("سبب الإلغاء"), QStringLiteral("التاريخ"),
                                      QStringLiteral("المبلغ")},
                                     RowKind::Header);
        std::vector<BodyBlock> rows;
        for (const VoidedPayment& payment : voided) {
            // An empty receipt number and a blank reason both show as "-". The amount is truncated
            // toward zero: 150.75 prints as 150, and -3.5 as -3.
            rows.push_back(_tableRow({payment.receiptNumber.isEmpty() ? QStringLiteral("-") : payment.receiptNumber,
                                      payment.reason.trimmed().isEmpty() ? QStringLiteral("-") : payment.reason.trimmed(),
                                      statementDateText(payment.date), amountText(std::trunc(payment.amount))},
                                     RowKind::Payment));
        }
        // The same keep-together chain as the payments table: heading with header and first row,
        // then header with first row.
        _heading(QStringLiteral("دفعات ملغاة (لا تدخل في المجموع):"), pt(10) + header.height + rows.front().height);
        _space(10);
        header.keepWithNext = rows.front().height;
        m_body.push_back(std::move(header));
        for (BodyBlock& row : rows)
            m_body.push_back(std::move(row));
        _space(20);
    }

    // Under the payments, their sum, so the paper adds up; when it is not
    // the paid figure of the summary (a payment missing from the list, a
    // correction not carried over), both are printed with a note and the
    // difference is logged, rather than one figure silently contradicting
    // the other.
    void _paymentsTotal()
    {
        const StatementInput& s = m_request.student;
        // Without payments there is neither a total row nor a comparison with the summary.
        if (s.payments.isEmpty())
            return;
        const qint64 total = statementPaymentsTotal(s.payments);
        m_body.push_back(
            _tableRow({QString(), QStringLiteral("مجموع الدفعات"), QString(), amountText(double(total))}, RowKind::Total));
        const double totalDue = s.baseAmount - s.baseAmount * s.discount / 100.0 + s.transportFees;
        // Clamped at 0 like the paid card in _moneyRow, so both show the same figure.
        const double paid = std::max(0.0, totalDue - s.remainingAmount);
        // A difference under 1 counts as equal. Paid 800.4 against a sum of 800 adds no note,
        // while 798.9 adds one.
        if (std::abs(paid - double(total)) < 1)
            return;
        qCWarning(lcPdf).noquote() << QStringLiteral("⚠️ [PDF] Statement payments add up to %1, the account says %2 paid")
                                          .arg(total)
                                          .arg(qint64(std::llround(paid)));
        _space(8);
        auto note = std::make_shared<TextBlock>(
            m_device,
            QStringLiteral("ملاحظة: مجموع الدفعات المسجلة (%1) لا يساوي المدفوع في الحساب (%2).")
                .arg(NumberFormats::amount(double(total)), NumberFormats::amount(paid)),
            m_fonts.regular(12), m_width, Qt::AlignRight);
        m_body.push_back({note->height(), [note](QPainter& painter, qreal y) { note->draw(painter, {0, y}, kRed); }});
    }

    // The request and fonts are references, so the caller must keep both alive for as long as the
    // layout; paintStatement does this for its run.
    QPaintDevice* m_device;
    const StatementRequest& m_request;
    const Fonts& m_fonts;
    QImage m_logo;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_headerRow = 0;
    qreal m_titleHeight = 0;
    qreal m_dateBoxWidth = 0;
    qreal m_dateBoxHeight = 0;
    qreal m_headerHeight = 0;
    qreal m_footerRow = 0;
    qreal m_footerHeight = 0;
    QString m_issueDate;
    QString m_issueTime;
    // The payments table's header row, which paginate places at the top of a page that a table row
    // starts.
    BodyBlock m_tableHeader;
    std::vector<BodyBlock> m_body;
};

// Builds run one at a time: each registers its own copies of the fonts for
// its length, and the font database is process-wide.
QMutex& buildMutex()
{
    // A function-local static, so it is built on first use and shared by every worker thread.
    static QMutex mutex;
    return mutex;
}

} // namespace

// Absent optional values fall back: the section to a fixed placeholder text, the fees and discount
// to 0, and the payments to an empty list.
StatementInput StatementInput::fromStudent(const Student& student)
{
    return {
        .name = student.fullName(),
        .phase = educationalStageName(student.stageId),
        .grade = student.gradeName(),
        .section = student.sectionName.value_or(QStringLiteral("غير محدد")),
        .baseAmount = student.baseFee.value_or(0),
        .transportFees = student.transportFee.value_or(0),
        .discount = student.discount.value_or(0),
        .remainingAmount = student.remainingAmount,
        .payments = student.payments.value_or(QStringList()),
        .voided = student.voidedPayments,
    };
}

// This runs to the end on the calling thread without suspending. After a success it returns at
// once; otherwise it reads whatever is still missing each time.
QCoro::Task<> PdfHelper::preloadAssets()
{
    AssetSlots& store = assets();
    if (store.loaded)
        co_return;
    _loadAssets();
    if (store.regularFont && store.boldFont)
        store.loaded = true;
    co_return;
}

namespace {

// The copies a build gets (made outside the coroutine: g++ 12 mishandles
// aggregates built in a coroutine frame).
StatementRequest makeRequest(const QPageLayout& format, const Student& student, const QDateTime& issuedAt)
{
    // The request carries its own copies, so the worker never reads the static store. A missing
    // font becomes an empty array, which paintStatement turns into an error message.
    const AssetSlots& store = assets();
    StatementRequest request;
    request.format = format;
    request.student = StatementInput::fromStudent(student);
    request.regularFont = store.regularFont.value_or(QByteArray());
    request.boldFont = store.boldFont.value_or(QByteArray());
    request.logo = store.logo;
    // An invalid issue time falls back to the current time from Clock.
    request.issuedAt = issuedAt.isValid() ? issuedAt : Clock::now();
    return request;
}

// The builds' own workers, so the program can wait for them alone. Never
// deleted: it must outlive every caller.
QThreadPool& statementPool()
{
    // A pool of its own lets waitForBuilds wait for statement builds only, without touching the
    // global pool.
    static QThreadPool* pool = new QThreadPool;
    return *pool;
}

} // namespace

// Blocks until every build queued on the statement pool has finished.
void PdfHelper::waitForBuilds()
{
    statementPool().waitForDone();
}

// The arguments are taken by value, so the coroutine frame owns them across its suspensions. The
// request is built before the worker starts.
QCoro::Task<StatementPdf> PdfHelper::generateStatementPdf(QPageLayout format, Student student, QDateTime issuedAt)
{
    co_await preloadAssets();
    QFuture<StatementPdf> future = QtConcurrent::run(&statementPool(), &PdfHelper::_buildPdfInBackground,
                                                     makeRequest(format, student, issuedAt));
    // Resumes once the worker's future finishes, with either the bytes or a failure.
    StatementPdf pdf = co_await future;
    co_return pdf;
}

namespace {

// Which of a laid-out statement's pages a run paints (1-based, inclusive;
// 0 and 0 for all of them).
struct PageSpan {
    // first 0 means from page 1, and last 0 means through the last page.
    int first = 0;
    int last = 0;
};

// Lays the statement of `request` out on `device` (a QPdfWriter or a
// QPrinter: both are paged devices, and the text stays text on both) and
// paints the pages of `span`, telling `progress` how far it is and
// stopping when it asks to. Empty on success, else the Arabic reason.
// The fonts of the request are registered for the run only; runs are one at
// a time (the font database is process-wide).
QString paintStatement(QPagedPaintDevice& device, const StatementRequest& request, PageSpan span,
                       StatementPrintProgress* progress, bool* cancelled)
{
    // Missing font bytes fail here, before the mutex is taken.
    if (request.regularFont.isEmpty() || request.boldFont.isEmpty())
        return QStringLiteral("تعذّر تحميل خطوط كشف الحساب، لا يمكن إنشاء المستند.");
    // The lock is taken before the ScopedFonts are made, so they are destroyed first and the fonts
    // are removed before the next run can register its own.
    QMutexLocker lock(&buildMutex());
    const ScopedFont regular(request.regularFont);
    const ScopedFont bold(request.boldFont);
    // Checked because the font factor below divides by this value.
    const int dpi = device.logicalDpiY();
    if (dpi <= 0)
        return QStringLiteral("تعذّر إنشاء مستند كشف الحساب.");
    const Fonts fonts{regular.family(), bold.family(), qreal(kResolution) / dpi};
    if (fonts.regularFamily.isEmpty() || fonts.boldFamily.isEmpty())
        return QStringLiteral("ملف خط كشف الحساب تالف، لا يمكن إنشاء المستند.");

    const StatementLayout layout(device, request, fonts);
    const auto pages = layout.paginate();
    const int count = int(pages.size());
    // With 3 pages: span {0,0} prints pages 1–3; {2,5} prints 2–3 after clamping; {5,1} prints
    // only page 3.
    const int first = span.first > 0 ? std::min(span.first, count) : 1;
    const int last = span.last > 0 ? std::clamp(span.last, first, count) : count;
    // The count covers only the pages of the span. pagesPrinted counts up toward it.
    if (progress)
        progress->pageCount = last - first + 1;

    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("تعذّر إنشاء مستند كشف الحساب.");
    painter.setRenderHint(QPainter::Antialiasing);
    // Makes right-to-left the painter's default direction for any text drawn without its own
    // options.
    painter.setLayoutDirection(Qt::RightToLeft);
    // Layout units (kResolution per inch) onto the device's dots.
    painter.scale(qreal(dpi) / kResolution, qreal(dpi) / kResolution);
    for (int number = first; number <= last; ++number) {
        // Cancellation is checked before each page, and pages already painted remain. `cancelled`
        // is written through, so a caller that passes progress must also pass that pointer.
        if (progress && progress->cancelRequested) {
            *cancelled = true;
            break;
        }
        // The device starts on one page, so a new page is opened only before the second and later
        // pages of the span.
        if (number > first && !device.newPage()) {
            painter.end();
            return QStringLiteral("تعذّر إنشاء مستند كشف الحساب.");
        }
        // Page numbers are 1-based, while the pages vector is 0-based.
        layout.paintPage(painter, pages[std::size_t(number - 1)], number, count);
        if (progress)
            ++progress->pagesPrinted;
    }
    // A failing end after a cancellation is not reported as an error; the caller handles the
    // cancel.
    if (!painter.end() && !*cancelled)
        return QStringLiteral("تعذّر إنشاء مستند كشف الحساب.");
    return {};
}

} // namespace

StatementPdf PdfHelper::_buildPdfInBackground(const StatementRequest& request)
{
    // The inner block destroys the writer and buffer before bytes is examined.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Matches the layout's units, so paintStatement scales by 1 and uses a font factor of 1.
        writer.setResolution(kResolution);
        // setPageLayout returns false when the writer refuses the layout, and the build stops
        // there.
        if (!writer.setPageLayout(request.format))
            return StatementPdf::failure(QStringLiteral("تعذّر ضبط مقاس صفحة كشف الحساب."));
        writer.setTitle(QStringLiteral("كشف حساب مالي تفصيلي - ") + request.student.name);
        writer.setCreator(QStringLiteral("Vestra"));
        bool cancelled = false;
        // The default span paints the whole document with no progress object, so `cancelled` stays
        // false.
        const QString error = paintStatement(writer, request, {}, nullptr, &cancelled);
        if (!error.isEmpty())
            return StatementPdf::failure(error);
    }
    if (bytes.isEmpty())
        return StatementPdf::failure(QStringLiteral("تعذّر إنشاء مستند كشف الحساب."));
    // The bytes become the StatementPdf result.
    return bytes;
}

StatementPrintResult PdfHelper::_printInBackground(const StatementRequest& request, QPrinter* printer,
                                                   StatementPrintProgress* progress)
{
    // Only an explicit page range from the printer narrows the span. Otherwise it stays {0,0},
    // meaning all pages.
    PageSpan span;
    if (printer->printRange() == QPrinter::PageRange)
        span = {printer->fromPage(), printer->toPage()};
    bool cancelled = false;
    const QString error = paintStatement(*printer, request, span, progress, &cancelled);
    if (!error.isEmpty())
        return {StatementPrintResult::Failed, error};
    if (cancelled) {
        // Abandons the job after a cancel.
        printer->abort();
        // A file being printed to is left out rather than half written.
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            QFile::remove(printer->outputFileName());
        return {StatementPrintResult::Cancelled, {}};
    }
    // A printer that ended in its error state counts as failed, even though the painting itself
    // returned no error.
    if (printer->printerState() == QPrinter::Error)
        return {StatementPrintResult::Failed, QStringLiteral("تعذّرت الطباعة")};
    return {StatementPrintResult::Printed, {}};
}

namespace {

// The worker's side of a print run; it keeps the printer and the progress
// alive while it paints (a plain function: no lambda with captures in the
// coroutine below, which g++ 12 mishandles).
StatementPrintResult printOnWorker(const StatementRequest& request, std::shared_ptr<QPrinter> printer,
                                   std::shared_ptr<StatementPrintProgress> progress)
{
    // The shared_ptr parameters keep the printer and the progress object alive until the call
    // returns.
    return PdfHelper::_printInBackground(request, printer.get(), progress.get());
}

} // namespace

QCoro::Task<StatementPrintResult> PdfHelper::printStatement(std::shared_ptr<QPrinter> printer, Student student,
                                                            QDateTime issuedAt,
                                                            std::shared_ptr<StatementPrintProgress> progress)
{
    co_await preloadAssets();
    QFuture<StatementPrintResult> future = QtConcurrent::run(
        &statementPool(), &printOnWorker, makeRequest(printer->pageLayout(), student, issuedAt), printer, progress);
    StatementPrintResult result = co_await future;
    co_return result;
}

// The United States, Canada and Mexico get Letter with 1-inch margins. Every other territory gets
// A4 with 20 mm margins.
QPageLayout PdfHelper::pageFormatFor(QLocale::Territory territory)
{
    switch (territory) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
        return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(1, 1, 1, 1),
                           QPageLayout::Inch);
    default:
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                           QPageLayout::Millimeter);
    }
}

QPageLayout PdfHelper::defaultPageFormat()
{
    // Uses the territory of the system locale.
    return pageFormatFor(QLocale::system().territory());
}

QString PdfHelper::statementFileName(const QString& firstName)
{
    QString name = firstName;
    for (QChar& c : name) {
        // Whitespace, '/', '\', ':' and control characters each become '_', and other characters
        // are kept. For example, "A B/C" gives "A_B_C".
        if (c.isSpace() || c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    return QStringLiteral("كشف_حساب_") + name + QStringLiteral(".pdf");
}

QString PdfHelper::schoolYearText(const QDate& date)
{
    // The school year starts in September: 2024-09-01 gives 2024 - 2025, and 2025-08-31 also gives
    // 2024 - 2025.
    const int first = date.month() >= 9 ? date.year() : date.year() - 1;
    return QStringLiteral("للعام الدراسي %1 - %2").arg(QString::number(first), QString::number(first + 1));
}

QString PdfHelper::paymentDateText(const QString& text)
{
    // Delegates to statementDateText unchanged.
    return statementDateText(text);
}

void PdfHelper::setAssetPaths(const QString& regularFont, const QString& boldFont, const QString& logo)
{
    // Replacing the whole store clears any bytes read and the loaded flag, so the next preload
    // reads from the new paths.
    assets() = AssetSlots{.regularPath = regularFont, .boldPath = boldFont, .logoPath = logo};
}

void PdfHelper::resetAssetPaths()
{
    // Restores the default paths and clears any bytes read, so the next preload reads again.
    assets() = AssetSlots{};
}
