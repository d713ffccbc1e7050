#include "services/auth/tv_portal_page.h"

namespace orvane {

namespace {

// Answers are put on the page with textContent only: an "error" text from the server is never
// read as markup.
constexpr char kPage[] = R"PAGE(<!DOCTYPE html>
<html lang="tr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Orvane TV Giriş Portalı</title>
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
  <p class="sub">Bilgilerinizi girip doğrudan TV'nize aktarın</p>
  <div class="tabs">
    <button type="button" class="tab active" data-type="xtream">Xtream Codes</button>
    <button type="button" class="tab" data-type="m3u">M3U Linki</button>
    <button type="button" class="tab" data-type="quick">Hızlı Link</button>
  </div>
  <form id="form" autocomplete="off">
    <label for="name">Playlist / Profil Adı</label>
    <input id="name" name="name" placeholder="Örn: IPTV'm" value="IPTV">
    <div class="panel active" data-panel="xtream">
      <label for="host">Sunucu Adresi (Server URL)</label>
      <input id="host" name="host" placeholder="http://panel.example.com:8080" inputmode="url">
      <div class="hint">Örn: http://panel.example.com:8080</div>
      <label for="username">Kullanıcı Adı</label>
      <input id="username" name="username" placeholder="Kullanıcı adınız">
      <label for="password">Şifre</label>
      <input id="password" name="password" type="password" placeholder="Şifreniz">
    </div>
    <div class="panel" data-panel="m3u">
      <label for="m3uUrl">M3U / M3U Plus URL</label>
      <input id="m3uUrl" name="m3uUrl" inputmode="url"
             placeholder="http://panel.example.com:8080/get.php?username=kullanici">
      <div class="hint">Satıcınızdan aldığınız tam M3U bağlantı adresi</div>
    </div>
    <div class="panel" data-panel="quick">
      <label for="quickLink">Tek Satır Link (Xtream veya M3U)</label>
      <input id="quickLink" name="quickLink" inputmode="url"
             placeholder="http://panel.example.com:8080/get.php?username=kullanici&amp;password=sifre">
      <div class="hint">Tam linki buraya yapıştırın, TV otomatik ayrıştırır</div>
    </div>
    <button type="submit" class="send" id="send">TV'ye Gönder 🚀</button>
    <div id="status"></div>
  </form>
</div>
<script>
(function () {
  var active = 'xtream';
  var idle = 'TV\'ye Gönder 🚀';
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
    show('error', '❌ Hata: ' + (text || 'Bağlantı kurulamadı'));
    send.disabled = false;
    send.textContent = idle;
  }
  document.getElementById('form').addEventListener('submit', function (event) {
    event.preventDefault();
    send.disabled = true;
    send.textContent = 'Gönderiliyor...';
    status.className = '';
    status.textContent = '';
    var body = { type: active, name: value('name'), host: value('host'), username: value('username'),
                 password: value('password'), m3uUrl: value('m3uUrl'), quickLink: value('quickLink') };
    fetch('/api/submit?k=' + encodeURIComponent(token), {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body)
    }).then(function (response) { return response.json(); }).then(function (reply) {
      if (reply && reply.ok === true) {
        show('ok', '✅ Bilgiler TV\'nize başarıyla aktarıldı! TV giriş yapıyor...');
        send.textContent = 'Başarılı!';
      } else {
        failed(reply && typeof reply.error === 'string' && reply.error ? reply.error : 'Gönderim hatası');
      }
    }).catch(function (error) { failed(error && error.message ? error.message : ''); });
  });
})();
</script>
</body>
</html>
)PAGE";

}  // namespace

const QByteArray& tvPortalPage() {
  static const QByteArray page(kPage, qsizetype(sizeof(kPage) - 1));
  return page;
}

}  // namespace orvane
