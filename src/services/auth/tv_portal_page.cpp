/*
 * Builds the phone's sign-in page and picks its language. portalLanguageOf reads an
 * Accept-Language header into one of kPortalLanguages. tvPortalPage fills kPage from an L10n in
 * three stages: the script's texts as one JSON object, then the lang and dir attributes, then each
 * "{{phone_...}}" placeholder with its HTML-escaped text. The page's script posts the form as JSON
 * to /api/submit, passing on the k value of its own query string. The answer's error text, or the
 * script's own texts, go to the status box.
 */
#include "services/auth/tv_portal_page.h"

#include <QRegularExpression>

#include <algorithm>

#include <boost/json.hpp>

#include "core/utils/json_rules.h"

namespace orvane {

namespace {

// Answers are put on the page with textContent only: an "error" text from the server is never
// read as markup.
// The page in every language: "{{key}}" stands for the text of a key, escaped for HTML;
// "{{script_texts}}" for the texts the script shows, as one JSON object.
constexpr char kPage[] = R"PAGE(<!DOCTYPE html>
<html lang="{{lang}}" dir="{{dir}}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{{phone_page_title}}</title>
<style>
  * { box-sizing: border-box; }
  body { margin: 0; min-height: 100vh; display: flex; align-items: flex-start; justify-content: center;
         background: #0b0f17; color: #e8ecf3; font-family: -apple-system, "Segoe UI", Roboto, sans-serif; }
  .card { width: 100%; max-width: 440px; margin: 24px 16px; padding: 24px 20px; border-radius: 20px;
          background: #151b27; border: 1px solid #222b3b; }
  h1 { margin: 0; font-size: 26px; color: #2dd4bf; text-align: center; }
  .sub { margin: 6px 0 20px; text-align: center; color: #9aa5b8; font-size: 14px; }
  .tabs { display: flex; gap: 6px; margin-bottom: 18px; }
  .tab { flex: 1; padding: 10px 4px; border-radius: 10px; border: 1px solid #2a3446; background: #101520;
         color: #9aa5b8; font-size: 13px; font-weight: 600; cursor: pointer; }
  .tab.active { background: #2dd4bf; border-color: #2dd4bf; color: #06201c; }
  label { display: block; margin: 12px 0 6px; font-size: 13px; color: #c6cede; font-weight: 600; }
  input { width: 100%; padding: 12px; border-radius: 10px; border: 1px solid #2a3446; background: #0d121b;
          color: #e8ecf3; font-size: 15px; }
  input:focus { outline: none; border-color: #2dd4bf; }
  .hint { margin-top: 5px; font-size: 12px; color: #7d889c; }
  .panel { display: none; }
  .panel.active { display: block; }
  button.send { width: 100%; margin-top: 22px; padding: 14px; border: 0; border-radius: 12px;
                background: #2dd4bf; color: #06201c; font-size: 16px; font-weight: 700; cursor: pointer; }
  button.send:disabled { opacity: 0.6; cursor: default; }
  #status { display: none; margin-top: 14px; padding: 12px; border-radius: 10px; font-size: 14px; }
  #status.ok { display: block; background: #0f2e28; color: #5eead4; }
  #status.error { display: block; background: #3a1518; color: #fca5a5; }
</style>
</head>
<body>
<div class="card">
  <h1>Orvane TV</h1>
  <p class="sub">{{phone_intro}}</p>
  <div class="tabs">
    <button type="button" class="tab active" data-type="xtream">Xtream Codes</button>
    <button type="button" class="tab" data-type="m3u">{{phone_tab_m3u}}</button>
    <button type="button" class="tab" data-type="quick">{{phone_tab_quick}}</button>
  </div>
  <form id="form" autocomplete="off">
    <label for="name">{{phone_name_label}}</label>
    <input id="name" name="name" placeholder="{{phone_name_placeholder}}" value="IPTV">
    <div class="panel active" data-panel="xtream">
      <label for="host">{{phone_host_label}}</label>
      <input id="host" name="host" placeholder="http://panel.example.com:8080" inputmode="url" dir="ltr">
      <div class="hint">{{phone_host_hint}}</div>
      <label for="username">{{phone_user_label}}</label>
      <input id="username" name="username" placeholder="{{phone_user_placeholder}}">
      <label for="password">{{phone_pass_label}}</label>
      <input id="password" name="password" type="password" placeholder="{{phone_pass_placeholder}}">
    </div>
    <div class="panel" data-panel="m3u">
      <label for="m3uUrl">M3U / M3U Plus URL</label>
      <input id="m3uUrl" name="m3uUrl" inputmode="url" dir="ltr"
             placeholder="{{phone_m3u_placeholder}}">
      <div class="hint">{{phone_m3u_hint}}</div>
    </div>
    <div class="panel" data-panel="quick">
      <label for="quickLink">{{phone_quick_label}}</label>
      <input id="quickLink" name="quickLink" inputmode="url" dir="ltr"
             placeholder="{{phone_quick_placeholder}}">
      <div class="hint">{{phone_quick_hint}}</div>
    </div>
    <button type="submit" class="send" id="send">{{phone_send}} 🚀</button>
    <div id="status"></div>
  </form>
</div>
<script>
(function () {
  var texts = {{script_texts}};
  var active = 'xtream';
  var idle = texts.send + ' 🚀';
  var token = new URLSearchParams(window.location.search).get('k') || '';
  var send = document.getElementById('send');
  var status = document.getElementById('status');
  document.querySelectorAll('.tab').forEach(function (tab) {
    tab.addEventListener('click', function () {
      active = tab.getAttribute('data-type');
      document.querySelectorAll('.tab').forEach(function (t) { t.classList.toggle('active', t === tab); });
      document.querySelectorAll('.panel').forEach(function (p) {
        p.classList.toggle('active', p.getAttribute('data-panel') === active);
      });
    });
  });
  function value(id) { return document.getElementById(id).value; }
  function show(kind, text) { status.className = kind; status.textContent = text; }
  function failed(text) {
    show('error', '❌ ' + texts.error + ' ' + (text || texts.noConnection));
    send.disabled = false;
    send.textContent = idle;
  }
  document.getElementById('form').addEventListener('submit', function (event) {
    event.preventDefault();
    send.disabled = true;
    send.textContent = texts.sending;
    status.className = '';
    status.textContent = '';
    var body = { type: active, name: value('name'), host: value('host'), username: value('username'),
                 password: value('password'), m3uUrl: value('m3uUrl'), quickLink: value('quickLink') };
    fetch('/api/submit?k=' + encodeURIComponent(token), {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body)
    }).then(function (response) { return response.json(); }).then(function (reply) {
      if (reply && reply.ok === true) {
        show('ok', '✅ ' + texts.sent);
        send.textContent = texts.done;
      } else {
        failed(reply && typeof reply.error === 'string' && reply.error ? reply.error : texts.sendFailed);
      }
    }).catch(function (error) { failed(error && error.message ? error.message : ''); });
  });
})();
</script>
</body>
</html>
)PAGE";

// The texts the script puts on the page, by the name the script reads them under.
constexpr struct {
  // The property the page's script reads, as in texts.send.
  const char* name;
  // The translation key whose text goes under that name.
  const char* key;
} kScriptTexts[] = {
    {"send", "phone_send"},
    {"sending", "phone_sending"},
    {"sent", "phone_sent"},
    {"done", "phone_done"},
    {"error", "phone_error"},
    {"sendFailed", "phone_send_failed"},
    {"noConnection", "phone_no_connection"},
};

// JSON text safe inside a script element: no "<" that could close it.
QByteArray scriptJson(const boost::json::object& texts) {
  // Serialised once for the whole object, which becomes the value of the script's texts variable.
  QByteArray json = QByteArray::fromStdString(boost::json::serialize(texts));
  json.replace("<", "\\u003c");
  return json;
}

}  // namespace

QString portalLanguageOf(QByteArrayView acceptLanguage) {
  struct Choice {
    QString code;
    double weight;
    int order;
  };
  QList<Choice> choices;
  // Each comma-separated range is one choice; an empty header gives one empty range, which matches
  // no language.
  const QList<QByteArray> ranges = acceptLanguage.toByteArray().split(',');
  for (int i = 0; i < ranges.size(); ++i) {
    const QList<QByteArray> parts = ranges[i].split(';');
    const QString tag = QString::fromLatin1(parts.first().trimmed()).toLower();
    double weight = 1;
    // Only q parameters count; if several appear, the last wins.
    for (qsizetype p = 1; p < parts.size(); ++p) {
      const QByteArray param = parts[p].trimmed();
      if (!param.startsWith("q=")) continue;
      bool ok = false;
      weight = param.mid(2).toDouble(&ok);
      if (!ok) weight = 0;
    }
    // A weight of 0 or less, from q=0 or an unreadable q, drops the range.
    if (weight <= 0) continue;
    // Only the primary subtag is compared: "pt-BR" is read as "pt", whatever the region.
    const QString primary = tag.section(u'-', 0, 0);
    // Choices are appended in header order, which the stable sort below keeps among equal weights.
    for (const char* code : kPortalLanguages)
      if (primary == QLatin1String(code)) choices.append({primary, weight, i});
  }
  // The highest weight wins; of equal weights, the one the phone named first.
  std::stable_sort(choices.begin(), choices.end(),
                   [](const Choice& a, const Choice& b) { return a.weight > b.weight; });
  // If de, en and fr were all listed: "de;q=0.8, en;q=0.9, fr" gives fr (weight 1), and "de, fr"
  // gives de. No usable range gives "tr".
  return choices.isEmpty() ? QStringLiteral("tr") : choices.first().code;
}

QByteArray tvPortalPage(const L10n& texts) {
  // sizeof counts the literal's terminating null, which the page leaves out.
  QByteArray page(kPage, qsizetype(sizeof(kPage) - 1));
  boost::json::object script;
  for (const auto& entry : kScriptTexts)
    script[entry.name] = toJsonString(texts.t(QLatin1String(entry.key)));
  // {{script_texts}}, {{lang}} and {{dir}} lack the phone_ prefix, so the expression below never
  // matches them; they are replaced directly.
  page.replace("{{script_texts}}", scriptJson(script));
  // The texts' own language, or "tr" when they name none.
  page.replace("{{lang}}", texts.language().isEmpty() ? "tr" : texts.language().toLatin1());
  page.replace("{{dir}}", texts.isRightToLeft() ? "rtl" : "ltr");
  // Only lowercase letters, digits and underscores after "phone_" make a placeholder; any other
  // "{{...}}" is copied as it stands.
  static const QRegularExpression placeholder(QStringLiteral("\\{\\{(phone_[a-z0-9_]+)\\}\\}"));
  // Matched on the decoded page, since capturedStart and capturedEnd are positions in the QString.
  const QString source = QString::fromUtf8(page);
  QString out;
  out.reserve(source.size());
  qsizetype from = 0;
  // The page is rebuilt from the text between matches plus each replacement, so a translation that
  // itself holds "{{phone_...}}" is never expanded again.
  for (auto it = placeholder.globalMatch(source); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(source).mid(from, m.capturedStart() - from);
    // Escaped for HTML, so a translation with "<" or "&" shows as text.
    out += texts.t(m.captured(1)).toHtmlEscaped();
    from = m.capturedEnd();
  }
  // The text after the last placeholder, or the whole page when there was none.
  out += QStringView(source).mid(from);
  // Returned as UTF-8, the encoding the page's meta element declares.
  return out.toUtf8();
}

}  // namespace orvane
