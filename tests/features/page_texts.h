#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

namespace orvane::testing {

// Every text a viewer can see or hear on a page: labels (rich text read as plain), placeholders,
// button texts, the texts the app's painted widgets name in their "text" property, tooltips,
// accessible names and the texts of actions, of the visible widgets only.
inline QStringList visibleTexts(QWidget* root) {
  QStringList out;
  const auto add = [&out](const QString& text) {
    const QString plain =
        text.contains(u'<') ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    for (const QString& line : plain.split(u'\n'))
      if (!line.trimmed().isEmpty()) out << line.trimmed();
  };
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisibleTo(root->window()) && w != root) continue;
    if (const auto* label = qobject_cast<QLabel*>(w)) add(label->text());
    if (const auto* edit = qobject_cast<QLineEdit*>(w)) add(edit->placeholderText());
    if (const auto* button = qobject_cast<QAbstractButton*>(w)) add(button->text());
    // The app's own widgets that paint their words.
    if (QLatin1String(w->metaObject()->className()).startsWith(QLatin1String("orvane::")) &&
        w->metaObject()->indexOfProperty("text") >= 0)
      add(w->property("text").toString());
    add(w->toolTip());
    add(w->accessibleName());
    for (const QAction* action : w->actions()) {
      add(action->text());
      add(action->toolTip());
    }
  }
  return out;
}

// What a text says once the names, numbers and addresses in it are taken out: names of formats
// and services are the same in every language.
inline QString wordsOf(QString text) {
  static const QRegularExpression addresses(QStringLiteral("(https?://\\S*|\\S+\\.php|\\S+:\\d+)"));
  static const QRegularExpression names(
      QStringLiteral("\\b(Orvane|Xtream Codes|Xtream|M3U Plus|M3U|QR|IPTV|TinyURL|Wi-Fi|TV)\\b"));
  text.remove(addresses);
  text.remove(names);
  text.remove(QRegularExpression(QStringLiteral("[\\d\\W_]")));
  return text;
}

// The texts both languages show alike that are more than names and numbers: literals outside
// the tables. `extraNames` are the test's own names (a profile, a path).
inline QStringList sameInBoth(const QStringList& turkish, const QStringList& english,
                       const QStringList& extraNames = {}) {
  QStringList same;
  for (const QString& text : turkish) {
    if (!english.contains(text)) continue;
    QString words = text;
    for (const QString& name : extraNames) words.remove(name);
    if (!wordsOf(words).isEmpty()) same << text;
  }
  same.removeDuplicates();
  return same;
}

}  // namespace orvane::testing
