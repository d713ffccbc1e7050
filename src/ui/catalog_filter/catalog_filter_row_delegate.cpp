/*
 * Paints and sizes the filter sheet's rows from the model's data roles, keeping no state of its
 * own beyond four fonts. Each call reads a row's kind and flags into a RowLook. The same geometry
 * helpers place the text for both height and painting, so a row measured at one width paints
 * within that height. Label and loading rows wrap freely, while choice rows are cut to kMaxLines
 * with an ellipsis.
 */
#include "ui/catalog_filter/catalog_filter_row_delegate.h"

#include "ui/catalog_filter/catalog_filter_rows_model.h"
#include "ui/catalog_filter/filter_glyphs.h"
#include "ui/elided_text.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace orvane {

namespace {

using Kind = CatalogFilterRow::Kind;

constexpr int kPaddingH = 14;
constexpr int kChoicePaddingV = 11;
constexpr int kLabelTop = 12;
constexpr int kLabelBottom = 6;
constexpr qreal kDotSize = 6;
constexpr qreal kDotGap = 10;
constexpr qreal kGlyphSize = 20;
constexpr qreal kGlyphGap = 10;
constexpr qreal kRadius = 12;
constexpr qreal kFocusRing = 2;

// Up to `maxLines` lines of `text` that fit `width`, the last one cut with an ellipsis.
QStringList fittedLines(const QString& text, const QFont& font, qreal width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  layout.beginLayout();
  // QTextLayout breaks the text at the given width. On the last allowed line, all the remaining
  // text, with its whitespace simplified, is elided onto that one line instead.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // With maxLines 2, the first line is kept as laid out and the second takes everything after
    // it, elided. With maxLines 1, the first line is elided at once.
    if (lines.size() == maxLines - 1) {
      const QString rest = text.mid(line.textStart()).simplified();
      lines << elidedText(QFontMetrics(font), rest, int(width));
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  // If no line results, one empty line is returned, so a choice row still measures one line high.
  if (lines.isEmpty()) lines << QString();
  return lines;
}

struct RowLook {
  Kind kind = Kind::choice;
  bool selected = false;
  bool nested = false;
  bool expandable = false;
  bool expanded = false;
};

// Each field comes from its own model role, and a role the model does not answer reads as false.
RowLook lookOf(const QModelIndex& index) {
  RowLook look;
  look.kind = Kind(index.data(CatalogFilterRowsModel::KindRole).toInt());
  look.selected = index.data(CatalogFilterRowsModel::SelectedRole).toBool();
  look.nested = index.data(CatalogFilterRowsModel::NestedRole).toBool();
  look.expandable = index.data(CatalogFilterRowsModel::ExpandableRole).toBool();
  look.expanded = index.data(CatalogFilterRowsModel::ExpandedRole).toBool();
  return look;
}

// Non-choice rows indent 16 when nested. Nested choices also leave room for the 6 px dot and its
// 10 px gap: 14 + 16 + 6 + 10 = 46.
qreal textLeft(const RowLook& look) {
  if (look.kind != Kind::choice)
    return kPaddingH + (look.nested ? CatalogFilterRowDelegate::kNestedIndent : 0);
  return kPaddingH +
         (look.nested ? CatalogFilterRowDelegate::kNestedIndent + kDotSize + kDotGap : 0);
}

// Choice rows reserve 20 + 10 px at the right for the chevron or check, and the width never falls
// below 1. For example, a 240 wide un-nested choice gets 240 - 14 - 14 - 30 = 182.
qreal textWidth(const RowLook& look, qreal rowWidth) {
  const qreal trailing = look.kind == Kind::choice ? kGlyphSize + kGlyphGap : 0;
  return std::max<qreal>(1, rowWidth - textLeft(look) - kPaddingH - trailing);
}

}  // namespace

CatalogFilterRowDelegate::CatalogFilterRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      labelFont_(makeAppFont(kManropeFamily, 12, QFont::Bold, 0.8)),
      loadingFont_(makeAppFont(kManropeFamily, 14, QFont::Bold)),
      choiceFont_(makeAppFont(kManropeFamily, 14, QFont::Medium)),
      selectedFont_(makeAppFont(kManropeFamily, 14, QFont::Bold)) {}

int CatalogFilterRowDelegate::heightFor(const QModelIndex& index, int width) const {
  const RowLook look = lookOf(index);
  const QString text = index.data(Qt::DisplayRole).toString();
  const qreal available = textWidth(look, width);
  if (look.kind != Kind::choice) {
    const QFont& font = look.kind == Kind::loading ? loadingFont_ : labelFont_;
    // The very tall rect means only the width limits wrapping, and the height is that of the
    // wrapped text.
    const QRect box = QFontMetrics(font).boundingRect(QRect(0, 0, int(available), 100000),
                                                      Qt::TextWordWrap, text);
    return box.height() + kLabelTop + kLabelBottom;
  }
  const QFont& font = look.selected ? selectedFont_ : choiceFont_;
  // Lines are counted in the font the row will paint in, since selected rows are bold and may
  // break differently.
  const auto lines = fittedLines(text, font, available, kMaxLines).size();
  // If the line spacing is 20, two lines give 40 + 2·11 = 62.
  return int(std::ceil(QFontMetricsF(font).lineSpacing() * qreal(lines))) + 2 * kChoicePaddingV;
}

QSize CatalogFilterRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  // When the view gives no width, 240 is used.
  const int width = option.rect.width() > 0 ? option.rect.width() : 240;
  return {width, heightFor(index, width)};
}

void CatalogFilterRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  const RowLook look = lookOf(index);
  const QString text = index.data(Qt::DisplayRole).toString();
  const QRectF row = option.rect;
  const QColor accent = paletteAccent(option.palette);
  const QColor muted(kThemeTextFaint);
  // The save/restore pair brackets every path, including the early return for labels, so no
  // painter state carries over to the next row.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const qreal left = row.left() + textLeft(look);
  const qreal width = textWidth(look, row.width());

  if (look.kind != Kind::choice) {
    const bool loading = look.kind == Kind::loading;
    painter->setFont(loading ? loadingFont_ : labelFont_);
    painter->setPen(loading ? accent : muted);
    // The text starts kLabelTop below the row top, matching the top padding in heightFor.
    painter->drawText(QRectF(left, row.top() + kLabelTop, width, row.height() - kLabelTop),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter->restore();
    return;
  }

  QPainterPath shape;
  // The 1 px inset keeps the 2 px focus ring inside the row rect.
  shape.addRoundedRect(row.adjusted(1, 1, -1, -1), kRadius, kRadius);
  if (look.selected) painter->fillPath(shape, withOpacity(accent, 0.14));
  // The focus ring takes precedence over the hover tint, and the selected tint shows under either
  // one.
  if (option.state.testFlag(QStyle::State_HasFocus)) {
    painter->strokePath(shape, QPen(accent, kFocusRing));
  } else if (option.state.testFlag(QStyle::State_MouseOver)) {
    painter->fillPath(shape, withOpacity(QColor(kThemeTextLight), 0.05));
  }
  if (look.nested) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.selected ? accent : muted);
    // The dot sits in the gap that textLeft reserved before the text, centred vertically.
    painter->drawEllipse(
        QRectF(left - kDotSize - kDotGap, row.center().y() - kDotSize / 2, kDotSize, kDotSize));
  }
  const QRectF glyph(row.right() - kPaddingH - kGlyphSize, row.center().y() - kGlyphSize / 2,
                     kGlyphSize, kGlyphSize);
  // Expandable rows always get a chevron, whatever their selection, with `expanded` passed to it.
  // Only selected rows that cannot expand get a check.
  if (look.expandable) {
    filter_glyphs::chevron(*painter, glyph, look.selected ? accent : muted, look.expanded);
  } else if (look.selected) {
    filter_glyphs::check(*painter, glyph, accent);
  }
  const QFont& font = look.selected ? selectedFont_ : choiceFont_;
  painter->setFont(font);
  painter->setPen(look.selected ? accent : QColor(kThemeTextLight));
  const QStringList lines = fittedLines(text, font, width, kMaxLines);
  const qreal lineHeight = QFontMetricsF(font).lineSpacing();
  // The lines are centred as a block on the row's middle: two 20 px lines start 20 px above the
  // centre.
  qreal y = row.center().y() - lineHeight * qreal(lines.size()) / 2;
  for (const QString& line : lines) {
    painter->drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
    y += lineHeight;
  }
  painter->restore();
}

}  // namespace orvane
