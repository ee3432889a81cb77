/*
 * Checks when ErrorClass opens message boxes and what they say, by replacing the runtime's backend
 * with one that records each request. The fixture installs that backend around each test, with a
 * handler that starts with boxes switched off. The tests then report errors inside and outside a
 * DataFileStep and compare the recorded boxes and the error count.
 */
#include "suite/error_class.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/backend.h"
#include "runtime/runtime.h"

namespace tavo::suite {
namespace {

// Keeps the message boxes the user would have seen, answered OK.
class SeenBoxes : public rt::Backend {
 public:
  void windowOpened(const std::shared_ptr<rt::WindowCore>&) override {}
  void windowChanged(const std::shared_ptr<rt::WindowCore>&) override {}
  void windowClosed(const std::shared_ptr<rt::WindowCore>&) override {}
  rt::Button askMessage(const rt::MessageRequest& request) override {
    // Answering at once lets show return, so a test can go on without a user.
    boxes.push_back(request);
    return rt::Button::kOk;
  }
  std::optional<std::string> askFile(const rt::FileDialogRequest&) override { return {}; }

  std::vector<rt::MessageRequest> boxes;
};

class ErrorClassTest : public ::testing::Test {
 protected:
  // Members are built before this body runs and destroyed after the destructor's body, so the
  // runtime holds the pointer only while seen exists.
  ErrorClassTest() { rt::Runtime::setBackend(&seen); }
  ~ErrorClassTest() override { rt::Runtime::setBackend(nullptr); }

  SeenBoxes seen;
  ErrorClass errors{"host"};
};

TEST_F(ErrorClassTest, AStepShowsOneBoxForAllItsErrorsAndALoneErrorShowsItsOwn) {
  errors.showToUser(true);
  {
    // 50001 errors from two files in one step: the box must describe the first, from CAI, and
    // count the CPC one among the rest.
    DataFileStep step("periodos de los calendarios");
    for (int i = 0; i < 50000; ++i) errors.report("CAI", "Insert", "registro repetido");
    errors.report("CPC", "Insert", "registro repetido");
    // Nothing may appear before the step's scope closes.
    EXPECT_TRUE(seen.boxes.empty());
  }
  // No step is open here, so this error gets its own box with the sentence for Update.
  errors.report("GCSS", "Update", "disk I/O error");
  { DataFileStep clean("archivos del registro de archivos instalados"); }
  {
    DataFileStep undone("archivos del registro de archivos instalados");
    errors.report("ARH", "Flush", "database is locked");
    // Makes the box say that none of the records was stored, in place of "1 de los ...", although
    // one error was reported.
    undone.nothingStored();
  }

  // One box for the first step, one for the lone error and one for the undone step; the step
  // without errors adds none.
  ASSERT_EQ(seen.boxes.size(), 3u);
  EXPECT_EQ(seen.boxes[0].text,
            "El archivo de datos CAI no pudo agregar un registro (registro repetido).|Y 50000 "
            "errores más.|50001 de los periodos de los calendarios no se guardaron.");
  EXPECT_EQ(seen.boxes[0].caption, "Error de archivo de datos");
  EXPECT_EQ(seen.boxes[0].icon, rt::Icon::kExclamation);
  EXPECT_EQ(seen.boxes[1].text,
            "El archivo de datos GCSS no pudo modificar un registro (disk I/O error).|El cambio "
            "no se guardó.");
  EXPECT_EQ(seen.boxes[2].text,
            "El archivo de datos ARH no pudo terminar de grabar (database is locked).|No se "
            "guardó ninguno de los archivos del registro de archivos instalados.");
  // 50000 and 1 in the first step, 1 alone and 1 in the undone step.
  EXPECT_EQ(errors.reported(), 50003);
}

TEST_F(ErrorClassTest, ErrorsAreCountedButNotShownUnlessAsked) {
  DataFileStep step("periodos de los calendarios");
  errors.report("CAI", "Insert", "registro repetido");
  EXPECT_EQ(errors.reported(), 1);
  EXPECT_TRUE(seen.boxes.empty());
}

// A file the window told the user about itself: counted, so that a script ends with the errors'
// exit code, but on the desktop never a second box, alone or within a step.
TEST_F(ErrorClassTest, AnErrorTheWindowToldIsCountedButNeverShownAgain) {
  // With boxes switched on, their absence below comes from reportTold and not from the setting.
  errors.showToUser(true);
  {
    DataFileStep step("archivos del registro de archivos instalados");
    // reportTold doesn't pass the error to the step, which therefore has nothing to show when it
    // ends.
    errors.reportTold("C:\\APLIC\\Zul.Ini", "Write", "no se pudo grabar el archivo");
  }
  errors.reportTold(".\\ZUL.INI", "Write", "no se pudo grabar el archivo");
  EXPECT_EQ(errors.reported(), 2);
  EXPECT_TRUE(seen.boxes.empty());
}

}  // namespace
}  // namespace tavo::suite
