# QScintilla, the code editor of the Scripter page. Debian ships no CMake package for it, so
# it is found by hand and offered as the target QScintilla::QScintilla.
if(NOT TARGET QScintilla::QScintilla)
  find_path(QSCINTILLA_INCLUDE_DIR Qsci/qsciscintilla.h
            PATHS /usr/include/x86_64-linux-gnu/qt6 /usr/include/qt6 ${Qt6_DIR}/../../../include)
  find_library(QSCINTILLA_LIBRARY NAMES qscintilla2_qt6)
  if(NOT QSCINTILLA_INCLUDE_DIR OR NOT QSCINTILLA_LIBRARY)
    message(FATAL_ERROR "QScintilla for Qt 6 not found (Debian: libqscintilla2-qt6-dev)")
  endif()
  add_library(QScintilla::QScintilla UNKNOWN IMPORTED)
  set_target_properties(QScintilla::QScintilla PROPERTIES
                        IMPORTED_LOCATION ${QSCINTILLA_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${QSCINTILLA_INCLUDE_DIR}
                        INTERFACE_COMPILE_DEFINITIONS QSCINTILLA_DLL)
  target_link_libraries(QScintilla::QScintilla INTERFACE Qt6::Widgets)
endif()
if(TARGET vandrel_ui)
  target_link_libraries(vandrel_ui PUBLIC QScintilla::QScintilla)
endif()
# The page runs the script through the runner.
if(TARGET vandrel_ui AND TARGET vandrel_scripter)
  target_link_libraries(vandrel_ui PUBLIC vandrel_scripter)
endif()
