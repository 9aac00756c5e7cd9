// GoogleTest entry point with a widgets application, which FormSostel needs.
#include <gtest/gtest.h>

#include <QApplication>
#include <csignal>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // The tests' own X client may be writing when a test stops its Xvfb: a broken connection is
  // then an error the client reports, not a signal that kills the test. A handler, unlike
  // SIG_IGN, is not inherited by the programs the tests start.
  std::signal(SIGPIPE, [](int) {});
  // The notice window is tested on the offscreen platform; X tests start their own Xvfb.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
