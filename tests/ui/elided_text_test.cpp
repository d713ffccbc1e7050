#include "ui/elided_text.h"

#include <QApplication>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvane;

namespace {

// Where the line draws each character of `text`, left edge and right edge, when laid out in a
// line of `direction`.
struct Span {
  qreal left = 0;
  qreal right = 0;
};

Span spanOf(QTextLine& line, int at) {
  const qreal a = line.cursorToX(at);
  const qreal b = line.cursorToX(at + 1);
  return {std::min(a, b), std::max(a, b)};
}

// A name cut to fit keeps the ellipsis where it was cut, whatever the direction of the line it
// stands in: on the right of a Latin name, on the left of an Arabic one.
TEST(ElidedText, TheMarkStandsWhereTheTextWasCut) {
  const QFont font = QApplication::font();
  const QFontMetricsF metrics(font);
  const struct {
    const char* name;
    QString text;
    Qt::LayoutDirection line;
  } cases[] = {
      {"Latin name, right-to-left line", QStringLiteral("TR: Channel 0 HD Premium Extra"),
       Qt::RightToLeft},
      {"Latin name, left-to-right line", QStringLiteral("TR: Channel 0 HD Premium Extra"),
       Qt::LeftToRight},
      {"Arabic name, left-to-right line", QString::fromUtf16(u"قناة الأخبار الرياضية الكبرى"),
       Qt::LeftToRight},
      {"Arabic name, right-to-left line", QString::fromUtf16(u"قناة الأخبار الرياضية الكبرى"),
       Qt::RightToLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString cut = elidedText(metrics, c.text, metrics.horizontalAdvance(c.text) * 0.6);
    const int mark = int(cut.indexOf(QChar(0x2026)));
    ASSERT_GT(mark, 3) << cut.toStdString();
    QTextLayout layout(cut, font);
    QTextOption option;
    option.setTextDirection(c.line);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    const Span ellipsis = spanOf(line, mark);
    qreal lettersLeft = 1e9, lettersRight = -1e9;
    for (int i = 0; i < mark; ++i) {
      if (cut.at(i).isSpace()) continue;
      const Span letter = spanOf(line, i);
      lettersLeft = std::min(lettersLeft, letter.left);
      lettersRight = std::max(lettersRight, letter.right);
    }
    if (c.text.isRightToLeft())
      EXPECT_LE(ellipsis.right, lettersLeft + 0.5) << cut.toStdString();
    else
      EXPECT_GE(ellipsis.left, lettersRight - 0.5) << cut.toStdString();
  }
  // A text that fits comes back as it is.
  EXPECT_EQ(elidedText(metrics, QStringLiteral("Atlas"), 1000), QStringLiteral("Atlas"));
}

}  // namespace
