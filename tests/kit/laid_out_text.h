#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <utility>

namespace orvane::testkit {

// The lines of a text as the toolkit lays it out in `width` pixels, each with its characters in
// the order they land from left to right (read from the glyphs' positions, so a right-to-left run
// comes out reversed); format characters (direction marks and isolates) draw nothing and are
// left out. The paragraph's direction is `direction`, or found from the text for Auto.
inline QStringList laidOutLines(const QString& text, const QFont& font, qreal width,
                                Qt::LayoutDirection direction = Qt::LayoutDirectionAuto) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QList<QTextLine> lines;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.append(line);
  }
  layout.endLayout();
  QStringList out;
  for (const QTextLine& line : lines) {
    QList<std::pair<qreal, QChar>> placed;
    for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
      if (text.at(i).category() == QChar::Other_Format) continue;
      for (const QGlyphRun& run : line.glyphRuns(i, 1))
        if (!run.positions().isEmpty()) placed.append({run.positions().first().x(), text.at(i)});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString visual;
    for (const auto& p : placed) visual.append(p.second);
    out.append(visual);
  }
  return out;
}

// A label's text laid out as the label draws it: its font, its width, the direction its text
// starts with.
inline QStringList laidOutLines(const QLabel& label) {
  const qreal width = label.wordWrap() ? label.contentsRect().width() : 100000;
  return laidOutLines(label.text(), label.font(), std::max<qreal>(width, 50));
}

}  // namespace orvane::testkit
