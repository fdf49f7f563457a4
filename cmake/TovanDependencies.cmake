# Every external package the project builds against, found once.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets DBus Network Concurrent Charts Test)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(X11 REQUIRED)
# Large PNGs of every colour type are read scaled down row by row.
find_package(PNG REQUIRED)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11)
# The clipboard reader's own connection: selection-owner notices and the owner's process.
pkg_check_modules(XCB_CLIPBOARD REQUIRED IMPORTED_TARGET xcb xcb-xfixes xcb-res)
pkg_check_modules(ATSPI REQUIRED IMPORTED_TARGET atspi-2 gobject-2.0)
pkg_check_modules(CMARK_GFM REQUIRED IMPORTED_TARGET libcmark-gfm)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
# The desktop monitors' own connection: raw clicks, desktop switches, the compositor's selection.
pkg_check_modules(XCB_DESKTOP REQUIRED IMPORTED_TARGET xcb xcb-xinput xcb-xfixes)

# libphonenumber ships neither a CMake package nor a pkg-config file on Debian 12.
find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumberutil.h REQUIRED)
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
add_library(PhoneNumber::phonenumber UNKNOWN IMPORTED)
set_target_properties(PhoneNumber::phonenumber PROPERTIES
  IMPORTED_LOCATION "${PHONENUMBER_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${PHONENUMBER_INCLUDE_DIR}")

if(NOT TOVAN_FUZZ)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  # Tests write images of huge dimensions without holding their pixels.
  find_package(ZLIB REQUIRED)
  find_package(JPEG REQUIRED)
endif()
