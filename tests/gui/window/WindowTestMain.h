#pragma once
// main() of a window test: nothing may reach past this machine, so the built-in news and
// script-library addresses are replaced by a closed local port for every window that is not
// given its own.
#include <QApplication>
#include <QTest>

namespace vandrel::test {

template <class Tests> int RunWindowTests(int argc, char** argv) {
  qputenv("VANDREL_NEWS_ADDRESS", "http://127.0.0.1:9/tibianic-info.txt");
  qputenv("VANDREL_SCRIPT_LIBRARY_ADDRESS", "http://127.0.0.1:9/showthread.php?tid=6");
  QApplication application(argc, argv);
  Tests tests;
  return QTest::qExec(&tests, argc, argv);
}

} // namespace vandrel::test
