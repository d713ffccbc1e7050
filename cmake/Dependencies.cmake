# Every library comes from Debian 12 packages (see ./dev for the list).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent Svg OpenGL HttpServer DBus)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(Boost 1.81 REQUIRED COMPONENTS json)
find_package(simdjson REQUIRED)
find_package(Qt6Keychain REQUIRED)
find_package(ZXing REQUIRED)
# Language names in the viewer's language (audio and subtitle tracks) and its percent form.
find_package(ICU REQUIRED COMPONENTS uc i18n)
