/*
 * Turns a failed data-file operation into one line for the thread's status, the transcript and the
 * log, and, when boxes are switched on, into a message box. report and reportTold both go through
 * record; report then hands the error to the innermost DataFileStep on the calling thread, or
 * shows it at once if there is none. A step keeps its first error and a count, and its destructor
 * shows one box for them. The handler's mutex is released before the log is written or a box is
 * opened.
 */
#include "suite/error_class.h"

#include <cstdio>

#include "platform/threads.h"
#include "runtime/runtime.h"
#include "runtime/transcript.h"

namespace tavo::suite {

namespace {

// Head of the calling thread's stack of open steps, linked through outer_. Being per thread, it
// lets a step collect errors without a lock.
thread_local DataFileStep* currentStep = nullptr;

struct OperationWords {
  std::string_view operation;
  std::string_view failed;     // what the file could not do
  std::string_view notStored;  // what that left unstored, when one error stands alone
};

// An empty third text, as for Fetch, makes show leave out the sentence about what was not stored:
// a failed read loses nothing.
constexpr OperationWords kOperations[] = {
    {"Insert", "agregar un registro", "El registro no se guardó."},
    {"Update", "modificar un registro", "El cambio no se guardó."},
    {"Erase", "borrar un registro", "El registro no se borró."},
    {"Fetch", "leer un registro", ""},
    {"Stream", "empezar a grabar", "No se guardó nada de este paso."},
    {"Flush", "terminar de grabar", "No se guardó nada de este paso."},
    {"Remove", "vaciarse", "No se guardó nada de este paso."},
};

const OperationWords* wordsOf(std::string_view operation) {
  for (const auto& words : kOperations) {
    if (words.operation == operation) return &words;
  }
  // An operation outside the table is still described, as "no pudo hacer Write", but has no
  // sentence for what was not stored.
  return nullptr;
}

// "El archivo de datos CAI no pudo agregar un registro (registro repetido)."
std::string describe(std::string_view file, std::string_view operation, std::string_view detail) {
  const OperationWords* words = wordsOf(operation);
  std::string failed = words ? std::string(words->failed) : "hacer " + std::string(operation);
  return "El archivo de datos " + std::string(file) + " no pudo " + failed + " (" +
         std::string(detail) + ").";
}

// Chooses the Spanish singular or plural: 1 gives "no se guardó", 50001 gives "no se guardaron".
// The number is that of the errors, each standing for one record.
std::string counted(long long n, const std::string& records) {
  return n == 1 ? "1 de los " + records + " no se guardó."
                : std::to_string(n) + " de los " + records + " no se guardaron.";
}

}  // namespace

ErrorStatusClass& threadErrorStatus() {
  static PerThread<ErrorStatusClass> status;
  return status.get();
}

ErrorClass::ErrorClass(std::string owner) : owner_(std::move(owner)) {}

void ErrorClass::init(ErrorStatusClass* status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

void ErrorClass::setProcedureName(std::string_view name) {
  std::lock_guard lock(mutex_);
  // An empty name overwrites the thread's entry instead of erasing it; procedureName gives an
  // empty string either way. names_ keeps the empty name too, so an end shows up in the sequence.
  procedures_[currentThreadNumber()] = std::string(name);
  names_.emplace_back(name);
}

std::string ErrorClass::procedureName() const {
  std::lock_guard lock(mutex_);
  auto found = procedures_.find(currentThreadNumber());
  return found == procedures_.end() ? std::string() : found->second;
}

std::vector<std::string> ErrorClass::procedureNames() const {
  std::lock_guard lock(mutex_);
  return names_;
}

void ErrorClass::report(std::string_view file, std::string_view operation,
                        std::string_view detail) {
  std::string procedure = record(file, operation, detail);
  std::string error = describe(file, operation, detail);
  // An open step takes the error whichever file or handler it comes from, and the box waits for
  // the step's destructor.
  if (currentStep) {
    currentStep->note(*this, procedure, error);
  } else {
    const OperationWords* words = wordsOf(operation);
    show(procedure, error, 1, words ? std::string(words->notStored) : std::string());
  }
}

void ErrorClass::reportTold(std::string_view file, std::string_view operation,
                            std::string_view detail) {
  record(file, operation, detail);
}

std::string ErrorClass::record(std::string_view file, std::string_view operation,
                               std::string_view detail) {
  std::string procedure = procedureName();
  // Without a running procedure the line carries a dash, as in "host - CAI Insert: registro
  // repetido".
  std::string line = owner_ + " " + (procedure.empty() ? "-" : procedure) + " " +
                     std::string(file) + " " + std::string(operation) + ": " + std::string(detail);
  threadErrorStatus().set(line);
  rt::Transcript::write("error " + line);
  ++reported_;
  // The log is opened and closed for each error. If it can't be opened, the error is still in the
  // status, the transcript and the count.
  if (std::string log = logFile(); !log.empty()) {
    if (std::FILE* out = std::fopen(log.c_str(), "a")) {
      std::fprintf(out, "%s\n", line.c_str());
      std::fclose(out);
    }
  }
  return procedure;
}

void ErrorClass::show(const std::string& procedure, const std::string& firstError, long long count,
                      const std::string& notStored) {
  // Checked when the box is due, so for a step the setting at its end decides.
  if (!shown_.load()) return;
  rt::MessageRequest message;
  message.text = firstError;
  // The first error is already described, so 50001 errors add "Y 50000 errores más." and 2 add "Y
  // 1 error más."
  if (count > 1) {
    message.text +=
        "|Y " + std::to_string(count - 1) + (count == 2 ? " error más." : " errores más.");
  }
  if (!notStored.empty()) message.text += "|" + notStored;
  if (std::string log = logFile(); !log.empty()) message.text += "|Detalle en " + log;
  message.caption = "Error de archivo de datos";
  message.icon = rt::Icon::kExclamation;
  message.procedure = procedure;
  rt::Runtime::message(message);
}

void ErrorClass::setLogFile(std::string nativePath) {
  std::lock_guard lock(mutex_);
  logFile_ = std::move(nativePath);
}

std::string ErrorClass::logFile() const {
  std::lock_guard lock(mutex_);
  return logFile_;
}

DataFileStep::DataFileStep(std::string records)
    : records_(std::move(records)), outer_(currentStep) {
  // outer_ has already saved the previous head. Steps must therefore end in reverse order and on
  // the thread that began them, as scoped locals do.
  currentStep = this;
}

DataFileStep::~DataFileStep() {
  // Restored before the box opens, so that an error reported on this thread meanwhile goes to the
  // outer step or stands alone, not to the step being destroyed.
  currentStep = outer_;
  // No handler means that no error was noted, so the step ends without a box even after
  // nothingStored.
  if (!handler_) return;
  handler_->show(
      procedure_, firstError_, count_,
      nothingStored_ ? "No se guardó ninguno de los " + records_ + "." : counted(count_, records_));
}

void DataFileStep::note(ErrorClass& handler, const std::string& procedure,
                        const std::string& error) {
  // The old count is tested, so just the first error stores its handler, procedure and text; later
  // ones only add to the count. The box thus goes through the first error's handler.
  if (count_++ > 0) return;
  handler_ = &handler;
  procedure_ = procedure;
  firstError_ = error;
}

}  // namespace tavo::suite
