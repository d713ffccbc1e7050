// Shows one scene built from the sign-in kit at a given window size, for looking at by eye:
//   orvane_signin_gallery <scene> <width>x<height> [out.png]
// Scenes: chooser, chooser-busy, form, form-busy, dialog. With an output file the window is
// grabbed to it after the first frames and the program ends; without, it stays open.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "ui/app_brand_lockup.h"
#include "ui/auth/auth_back_button.h"
#include "ui/auth/auth_cta.h"
#include "ui/auth/auth_glass_card.h"
#include "ui/auth/auth_icon_field.h"
#include "ui/auth/auth_icons.h"
#include "ui/auth/auth_layout.h"
#include "ui/auth/auth_profile_gallery.h"
#include "ui/auth/auth_profile_tile.h"
#include "ui/auth/auth_scene.h"
#include "ui/auth/auth_text_styles.h"
#include "ui/qr_scanner_dialog.h"
#include "ui/text_controller.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/packaged_fonts.h"

using namespace orvane;

namespace {

// Returns a parentless, word-wrapped label whose font comes from the style at the application's
// text scale. Its WindowText colour is set in its own palette. Adding it to a layout gives it a
// parent.
QLabel* text(const QString& value, const TextStyle& style, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new QLabel(value);
  label->setFont(style.font(appTextScale()));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, style.color);
  label->setPalette(pal);
  label->setAlignment(alignment);
  label->setWordWrap(true);
  return label;
}

// A row holding an optional back button and the brand lockup. The trailing stretch keeps both at
// the left edge.
QWidget* header(bool withBack) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  if (withBack) layout->addWidget(new AuthBackButton([] {}));
  layout->addWidget(new AppBrandLockup(36, std::nullopt, AppBrandLayout::row));
  layout->addStretch(1);
  return row;
}

// Padding and title size come from AuthLayout for the given size. Short layouts put 8 px instead
// of 24 px between the header and the kicker.
QWidget* chooser(const QSize& size, bool busy) {
  const AuthLayout l = AuthLayout::fromSize(size);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(int(l.sidePadding), 20, int(l.sidePadding), 24);
  column->setSpacing(10);
  column->addWidget(header(true));
  column->addSpacing(l.isShort ? 8 : 24);
  auto* kicker = text(QStringLiteral("●  PROFİL SEÇ"), authBody(12, authTeal()), Qt::AlignHCenter);
  column->addWidget(kicker);
  column->addWidget(text(QStringLiteral("Oynatma listeni seç"), authHeading(l.titleSize),
                         Qt::AlignHCenter));
  column->addWidget(text(QStringLiteral("Kaldığın yerden devam etmek için bir profil seç ya da "
                                        "yeni bir liste ekle."),
                         authBody(15), Qt::AlignHCenter));
  QList<QWidget*> tiles;
  const struct {
    const char* title;
    const char* subtitle;
    bool active;
  } profiles[] = {{"ayla.demir", "Hazır", true}, {"Salon TV", "Xtream Codes", false},
                  {"Deneme Listesi", "M3U bağlantısı", false}};
  // Three fixed profiles, with only the first marked active. Artwork alternates between
  // profile-art-0 and profile-art-1. When busy, every tile is disabled and only the second one
  // shows as busy.
  for (int i = 0; i < 3; ++i) {
    AuthProfileTile::Options o;
    o.title = QString::fromUtf8(profiles[i].title);
    o.subtitle = QString::fromUtf8(profiles[i].subtitle);
    o.artwork = QStringLiteral("profile-art-%1").arg(i % 2);
    o.active = profiles[i].active;
    o.busy = busy && i == 1;
    o.enabled = !busy;
    o.onTap = [] {};
    o.onRemove = [] {};
    tiles << new AuthProfileTile(o);
  }
  // The add tile follows the three profiles and is disabled when busy. The gallery gets stretch 1,
  // so it takes the height left between the texts.
  AuthProfileTile::Options add;
  add.title = QStringLiteral("Profil ekle");
  add.caption = QStringLiteral("Xtream, M3U veya dosya");
  add.isAdd = true;
  add.enabled = !busy;
  add.onTap = [] {};
  tiles << new AuthProfileTile(add);
  column->addWidget(new AuthProfileGallery(tiles), 1);
  column->addWidget(text(QStringLiteral("En fazla dört profil saklanır. Bir profili kaldırmak "
                                        "için köşedeki düğmeyi kullan."),
                         authBody(12, authMuted()), Qt::AlignHCenter));
  return new AuthScene(QStringLiteral("scene-chooser"), page);
}

// The content column holds the texts and a glass card of four fields: name, host, user and
// password. It sits in a transparent scroll area above a separate call-to-action. The host field's
// line edit is written to *focusTarget so that main can focus it once the window is shown.
QWidget* form(const QSize& size, bool busy, QWidget** focusTarget) {
  const AuthLayout l = AuthLayout::fromSize(size);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  column->addWidget(text(QStringLiteral("İLK BAĞLANTI"), authBody(12, authTeal())));
  column->addWidget(text(QStringLiteral("Yayınını ekle"), authHeading(l.titleSize)));
  column->addWidget(text(QStringLiteral("Panel adresi, get.php veya kısa bağlantı yapıştır — "
                                        "kullanıcı ve şifre otomatik dolar."),
                         authBody(15)));
  auto* fields = new QWidget;
  auto* fieldColumn = new QVBoxLayout(fields);
  fieldColumn->setContentsMargins(0, 0, 0, 0);
  fieldColumn->setSpacing(16);
  auto* name = new TextController(QStringLiteral("Xtream"), fields);
  // The host starts empty, so its hint and footnote are what show. The name, user and password are
  // prefilled.
  auto* host = new TextController(QString(), fields);
  auto* user = new TextController(QStringLiteral("ayla.demir"), fields);
  auto* pass = new TextController(QStringLiteral("deneme-123"), fields);
  fieldColumn->addWidget(new AuthIconField(name, QStringLiteral("Profil adı"),
                                           authIcon(AuthIcon::television)));
  AuthIconField::Options hostOptions;
  hostOptions.hint = QStringLiteral("http://sunucu:8080 veya get.php linki");
  hostOptions.keyboardType = KeyboardType::Url;
  hostOptions.footnote = QStringLiteral("Bağlantı bulunduğunda bilgiler otomatik alınır.");
  auto* qr = new QLabel;
  qr->setFixedSize(36, 36);
  qr->setAlignment(Qt::AlignCenter);
  qr->setPixmap(paintAuthIcon(AuthIcon::qrCode, 20, authTeal(), 2.0));
  hostOptions.trailing = qr;
  auto* hostField = new AuthIconField(host, QStringLiteral("Sunucu adresi"),
                                      authIcon(AuthIcon::link), hostOptions);
  fieldColumn->addWidget(hostField);
  fieldColumn->addWidget(new AuthIconField(user, QStringLiteral("Kullanıcı adı"),
                                           authIcon(AuthIcon::person)));
  AuthIconField::Options passOptions;
  // The password is obscured. The eye and QR icons are plain labels holding painted pixmaps,
  // attached as trailing widgets.
  passOptions.obscure = true;
  auto* eye = new QLabel;
  eye->setFixedSize(36, 36);
  eye->setAlignment(Qt::AlignCenter);
  eye->setPixmap(paintAuthIcon(AuthIcon::eye, 20, authMuted(), 2.0));
  passOptions.trailing = eye;
  fieldColumn->addWidget(new AuthIconField(pass, QStringLiteral("Şifre"),
                                           authIcon(AuthIcon::lock), passOptions));
  column->addWidget(new AuthGlassCard(fields, QMargins(20, 20, 20, 20)));
  *focusTarget = hostField->field()->lineEdit();

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // See-through, so that the scene's backdrop shows behind the form.
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  auto* holder = new QWidget;
  holder->setAttribute(Qt::WA_TranslucentBackground);
  auto* outer = new QVBoxLayout(holder);
  // The bottom margin equals AuthScene's call-to-action panel height, which leaves that much room
  // under the form inside the scroll area.
  outer->setContentsMargins(int(l.sidePadding), 20, int(l.sidePadding),
                            AuthScene::ctaPanelHeight());
  outer->setSpacing(18);
  outer->addWidget(header(true));
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  // Content is capped at kCtaMaxWidth. It gets stretch 100 against the 1 on each side, so it takes
  // nearly all the free width up to the cap and is centred beyond it.
  content->setMaximumWidth(AuthScene::kCtaMaxWidth);
  centre->addWidget(content, 100);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(1);
  scroll->setWidget(holder);
  holder->setAutoFillBackground(false);  // setWidget turns it on

  AuthCta::Options cta;
  cta.label = QStringLiteral("Bağlan");
  cta.icon = authIcon(AuthIcon::arrowForward);
  cta.onPressed = [] {};
  cta.busy = busy;
  // The scroll area and the call-to-action are handed to the scene separately. The busy flag only
  // reaches the button.
  return new AuthScene(QStringLiteral("scene-xtream"), scroll, new AuthCta(cta));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  loadPackagedFonts();
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <scene> <width>x<height> [out.png]\n", argv[0]);
    return 2;
  }
  const QString scene = QString::fromLocal8Bit(argv[1]);
  const QStringList dims = QString::fromLocal8Bit(argv[2]).split(u'x');
  // "WxH" is parsed as in the other galleries; missing parts become 0.
  const QSize size(dims.value(0).toInt(), dims.value(1).toInt());
  const AppTheme theme = buildAppTheme(accentForIndex(0), appTextScale());
  app.setStyleSheet(theme.styleSheet());
  app.setPalette(theme.palette());

  QWidget window;
  window.setWindowTitle(QStringLiteral("Orvane sign-in gallery"));
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* focusTarget = nullptr;
  // Names starting with "chooser" build the chooser. Every other name, including "dialog", builds
  // the form. A "busy" suffix turns on the busy state in either one.
  if (scene.startsWith(QLatin1String("chooser"))) {
    layout->addWidget(chooser(size, scene.endsWith(QLatin1String("busy"))));
  } else {
    layout->addWidget(form(size, scene.endsWith(QLatin1String("busy")), &focusTarget));
  }
  window.resize(size);
  window.show();
  window.activateWindow();
  // Focus goes to the host field only after show and activateWindow.
  if (focusTarget) focusTarget->setFocus();
  // "dialog" opens the QR scanner dialog over the form, with the window as its parent.
  if (scene == QLatin1String("dialog")) {
    auto* dialog = new QrScannerDialog(&window,
                                       QStringLiteral("Televizyondaki QR kodu veya IPTV "
                                                      "sağlayıcınızın QR kodunu hizalayın"),
                                       QStringLiteral("Giriş QR Kodu Tara"));
    Q_UNUSED(dialog);
  }
  if (argc > 3) {
    const QString out = QString::fromLocal8Bit(argv[3]);
    // With an output file, the window is grabbed 900 ms after the loop starts, and the program
    // then quits.
    QTimer::singleShot(900, &window, [&window, out] {
      window.grab().save(out);
      QApplication::quit();
    });
  }
  return app.exec();
}
