/*
 * Lays out and paints the grid's column header. layoutHeaderCaption wraps a caption at its spaces
 * onto the lines a section's caption rectangle holds, and elides whatever still overflows.
 * captionRect, captionLayout and paintSection all measure against the same style label rectangle,
 * so the tool tip and leastWidth agree with what is drawn. Whether a section shows its filter
 * button depends on m_filterButtons, the section's width, the hovered and pressed sections and the
 * m_isFiltered callback. The mouse and viewport handlers update those fields and repaint. A press
 * on a button is kept from the base header, and the release over that same button emits
 * filterButtonClicked.
 */
#include "gridheader.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeaderV2>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Widgets {

namespace {
// Side of the square filter button; a section narrower than twice this never shows the button.
constexpr int kButtonWidth = 16;
constexpr int kSortMarkWidth = 12; // the sort column's arrow, right of its caption
} // namespace

// Greedy wrap: each word joins the current line while the joined text fits, else it starts a new
// line, so a word wider than width still gets a line of its own and is elided below. With maxLines
// 2 and three words that each need a line, "A B C" becomes "A" and "B C".
HeaderCaption layoutHeaderCaption(const QString &caption, const QFontMetrics &metrics, int width, int maxLines)
{
    HeaderCaption result;
    // simplified() collapses runs of whitespace, line breaks included, so lines break only where
    // this loop puts them; an empty caption gives no lines and cut stays false.
    const QStringList words = caption.simplified().split(u' ', Qt::SkipEmptyParts);
    for (const QString &word : words) {
        if (!result.lines.isEmpty() && metrics.horizontalAdvance(result.lines.last() + u' ' + word) <= width)
            result.lines.last() += u' ' + word;
        else
            result.lines.append(word);
    }
    // What does not fit on the lines there are goes onto the last one, to be cut there.
    while (result.lines.size() > std::max(1, maxLines)) {
        // std::max(1, maxLines) keeps one line even when the rectangle is shorter than a line
        // spacing and maxLines comes in as 0.
        const QString rest = result.lines.takeLast();
        result.lines.last() += u' ' + rest;
    }
    for (QString &line : result.lines) {
        if (metrics.horizontalAdvance(line) > width) {
            // A negative width is clamped to zero; any elided line marks the whole caption as cut.
            line = metrics.elidedText(line, Qt::ElideRight, std::max(0, width));
            result.cut = true;
        }
    }
    return result;
}

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Clicks sort and drags reorder sections; mousePressEvent keeps presses on a filter button
    // from doing either.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Without tracking, mouseMoveEvent would only see moves while a button is held.
    setMouseTracking(true); // the filter button of a narrow section follows the mouse
}

void GridHeader::setFilterButtons(bool on)
{
    m_filterButtons = on;
    // Buttons change both what is drawn and how much room each caption gets, so every section is
    // repainted.
    viewport()->update();
}

QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    // An empty rectangle contains no point, so buttonAt finds no button in this section.
    if (!buttonShown(logicalIndex))
        return {};
    return buttonRect(QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height()));
}

QRect GridHeader::buttonRect(const QRect &section) const
{
    // Right-aligned one pixel inside the section and centred vertically: for a section at x 0,
    // width 100 and height 24, the button sits at x 82, y 4.
    return QRect(section.right() - kButtonWidth - 1, section.top() + (section.height() - kButtonWidth) / 2,
                 kButtonWidth, kButtonWidth);
}

QString GridHeader::captionText(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString() : QString();
}

// A narrow section keeps its room for the caption: its button shows under the mouse (so it
// can still be clicked) and while the column is filtered (so the filter is never hidden).
bool GridHeader::buttonShown(int logicalIndex) const
{
    // Below 32 pixels there is no room for the button, whatever the hover or filter state.
    if (!m_filterButtons || sectionSize(logicalIndex) < kButtonWidth * 2)
        return false;
    if (logicalIndex == m_hovered || logicalIndex == m_pressedButton || (m_isFiltered && m_isFiltered(logicalIndex)))
        return true;
    // Otherwise the button shows only while the caption, measured with the button's room taken
    // off, is still whole; the two-argument overload is used because captionLayout(int) calls back
    // into this method.
    return !captionLayout(logicalIndex, true).cut;
}

QRect GridHeader::captionRect(int logicalIndex, const QRect &section, bool withButton) const
{
    QStyleOptionHeaderV2 opt;
    // Same option setup as paintSection, so this label rectangle matches the one painted.
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = section;
    QRect r = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    if (withButton)
        r.setRight(std::min(r.right(), buttonRect(section).left() - 3));
    // The sort column gives up kSortMarkWidth at the right for the mark that paintSortMark draws
    // there.
    if (isSortColumn(logicalIndex))
        r.setRight(r.right() - kSortMarkWidth);
    return r;
}

HeaderCaption GridHeader::captionLayout(int logicalIndex, bool withButton) const
{
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    const QRect r = captionRect(logicalIndex, section, withButton);
    const QFontMetrics metrics(font());
    // The line count is how many whole line spacings fit in the rectangle's height.
    return layoutHeaderCaption(captionText(logicalIndex), metrics, r.width(), r.height() / metrics.lineSpacing());
}

HeaderCaption GridHeader::captionLayout(int logicalIndex) const
{
    return captionLayout(logicalIndex, buttonShown(logicalIndex));
}

QString GridHeader::captionToolTip(int logicalIndex) const
{
    // No section under the mouse (-1), hidden sections and whole captions give no tip;
    // viewportEvent then hides any tip already shown.
    if (logicalIndex < 0 || isSectionHidden(logicalIndex) || !captionLayout(logicalIndex).cut)
        return {};
    return captionText(logicalIndex).simplified();
}

int GridHeader::contentWidth(int logicalIndex) const
{
    // Counts the button whenever buttons are on, whether or not this section would show it now.
    return sectionSizeFromContents(logicalIndex).width() + (m_filterButtons ? kButtonWidth + 4 : 0);
}

int GridHeader::leastWidth(int logicalIndex) const
{
    const QString caption = captionText(logicalIndex).simplified();
    const QFontMetrics metrics(font());
    // The style's margins around the caption, as captionRect takes them off a section.
    constexpr int kProbe = 1000;
    // The 1000-pixel probe section makes the style's horizontal margins the difference between the
    // probe's width and the label's width.
    const QRect probe = captionRect(logicalIndex, QRect(0, 0, kProbe, height()), false);
    // Columns that are not sorted on still get the mark's width, so sorting on them later does not
    // cut a caption that fitted.
    const int margins = kProbe - probe.width() + (isSortColumn(logicalIndex) ? 0 : kSortMarkWidth);
    const int lines = std::max(1, probe.height() / metrics.lineSpacing());
    int low = 0;
    // The widest single word is the lower bound, because any width below it elides that word.
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts))
        low = std::max(low, metrics.horizontalAdvance(word));
    int high = std::max(low, metrics.horizontalAdvance(caption));
    // The narrowest width that keeps the caption whole on its lines.
    while (low < high) {
        // Binary search on the width: a cut means mid is too narrow, otherwise mid may be the
        // answer. From low 40 and high 100, a fit at mid 70 narrows the range to 40..70.
        const int mid = (low + high) / 2;
        if (layoutHeaderCaption(caption, metrics, mid, lines).cut)
            low = mid + 1;
        else
            high = mid;
    }
    // The button is not counted here, so at this width it shows only under the mouse or while the
    // column is filtered.
    return low + margins;
}

int GridHeader::buttonAt(const QPoint &pos) const
{
    const int logical = logicalIndexAt(pos);
    if (logical < 0 || !filterButtonRect(logical).contains(pos))
        return -1;
    return logical;
}

bool GridHeader::isSortColumn(int logicalIndex) const
{
    // The logicalIndex >= 0 test keeps a -1 index from ever matching the sort section.
    return isSortIndicatorShown() && sortIndicatorSection() == logicalIndex && logicalIndex >= 0;
}

// Drawn here rather than by the style, which puts it where the filter button sits or not at
// all: a small triangle pointing up for an ascending sort, down for a descending one.
void GridHeader::paintSortMark(QPainter *painter, const QRect &area) const
{
    const QPointF c = QRectF(area).center();
    const bool ascending = sortIndicatorOrder() == Qt::AscendingOrder;
    // tip is the apex's vertical offset: the base is drawn at c.y - tip and the apex at c.y + tip,
    // so -3 puts the apex above the base.
    const qreal tip = ascending ? -3 : 3;
    QPainterPath mark;
    mark.moveTo(c.x() - 4, c.y() - tip);
    mark.lineTo(c.x() + 4, c.y() - tip);
    mark.lineTo(c.x(), c.y() + tip);
    mark.closeSubpath();
    // save/restore keeps the antialiasing, pen and brush from reaching the rest of the section's
    // painting.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::ButtonText));
    painter->drawPath(mark);
    painter->restore();
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The section and its sort mark as the style draws them, then the caption on as many lines
    // as the header's height holds, left of the filter button.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    // Decided once, so the caption width and the button drawn below agree.
    const bool button = buttonShown(logicalIndex);
    const QRect textRect = captionRect(logicalIndex, rect, button);
    const QFontMetrics metrics(painter->font());
    const HeaderCaption caption =
        layoutHeaderCaption(opt.text, metrics, textRect.width(), textRect.height() / metrics.lineSpacing());
    // With the text and the style's sort indicator cleared, CE_Header draws only the section's
    // background and frame.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    QStyleOptionHeaderV2 label = opt;
    label.rect = textRect;
    label.text = caption.lines.join(u'\n');
    // The lines already fit, so the style must not elide the joined text again.
    label.textElideMode = Qt::ElideNone;
    label.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    // The clip keeps the label off the sort mark and the button.
    painter->setClipRect(textRect);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
    // The mark is drawn in the strip that captionRect left free, 2 pixels right of the caption.
    if (isSortColumn(logicalIndex))
        paintSortMark(painter, QRect(textRect.right() + 2, rect.top(), kSortMarkWidth - 2, rect.height()));

    if (!button)
        return;
    const QRect buttonArea = buttonRect(rect);
    const bool filtered = m_isFiltered && m_isFiltered(logicalIndex);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(palette().color(QPalette::Mid));
    // A filtered column's button takes the highlight colours.
    painter->setBrush(filtered ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    painter->drawRoundedRect(buttonArea.adjusted(0, 0, -1, -1), 3, 3);
    QPainterPath arrow;
    const QPointF c = QRectF(buttonArea).center();
    arrow.moveTo(c.x() - 4, c.y() - 2);
    arrow.lineTo(c.x() + 4, c.y() - 2);
    arrow.lineTo(c.x(), c.y() + 3);
    arrow.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(filtered ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::ButtonText));
    painter->drawPath(arrow);
    painter->restore();
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    m_hovered = logicalIndexAt(event->position().toPoint());
    // Only a left press on a shown button is held as a button press; any other press clears it.
    m_pressedButton = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : -1;
    if (m_pressedButton >= 0) {
        event->accept(); // the button neither sorts nor starts a move
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = logicalIndexAt(event->position().toPoint());
    // Repainting only on a change of section is enough, since only that shows or hides a narrow
    // section's button.
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    QHeaderView::mouseMoveEvent(event);
}

bool GridHeader::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && m_hovered >= 0) {
        m_hovered = -1;
        viewport()->update();
    }
    if (event->type() == QEvent::ToolTip) {
        // A ToolTip event is delivered as a QHelpEvent.
        auto *help = static_cast<QHelpEvent *>(event);
        const int logical = logicalIndexAt(help->pos());
        const QString tip = captionToolTip(logical);
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the section's rectangle hides the tip once the mouse leaves that section.
            QToolTip::showText(help->globalPos(), tip, viewport(),
                               QRect(sectionViewportPosition(logical), 0, sectionSize(logical), height()));
        }
        // Both branches take the event here, so the base class never shows its own tip.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressedButton >= 0) {
        const int logical = m_pressedButton;
        m_pressedButton = -1;
        // The press is cleared first; a release away from the same button cancels the click.
        if (buttonAt(event->position().toPoint()) == logical) {
            const QRect r = filterButtonRect(logical);
            emit filterButtonClicked(logical, mapToGlobal(r.bottomLeft()));
        }
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

} // namespace Widgets
