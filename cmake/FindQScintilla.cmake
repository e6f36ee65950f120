# Finds QScintilla for Qt 6, the code editor of the Scripter page. Debian ships no CMake package
# for it, so the header and the library are looked up by hand.
#
# Gives QScintilla_FOUND, QScintilla_INCLUDE_DIR, QScintilla_LIBRARY and the imported target
# QScintilla::QScintilla (which brings Qt6::Widgets along). Needs Qt6 found first.
find_path(QScintilla_INCLUDE_DIR Qsci/qsciscintilla.h
          PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 ${Qt6_DIR}/../../../include)
find_library(QScintilla_LIBRARY NAMES qscintilla2_qt6)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(QScintilla
  REQUIRED_VARS QScintilla_LIBRARY QScintilla_INCLUDE_DIR
  REASON_FAILURE_MESSAGE "QScintilla for Qt 6 is in the Debian package libqscintilla2-qt6-dev")
mark_as_advanced(QScintilla_INCLUDE_DIR QScintilla_LIBRARY)

if(QScintilla_FOUND AND NOT TARGET QScintilla::QScintilla)
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
                        IMPORTED_LOCATION ${QScintilla_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${QScintilla_INCLUDE_DIR}
                        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL)
  target_link_libraries(QScintilla::QScintilla INTERFACE Qt6::Widgets)
endif()
