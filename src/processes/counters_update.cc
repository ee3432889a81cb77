// TAVO:GENCNS, the consecutive counters update from the company's accounting movements: the
// greatest consecutive number among the current company's movements becomes the company's
// counter of accounting movements in GCSS, which is raised and never lowered.
#include <cstdint>
#include <optional>

#include "frame/framed_window.h"
#include "frame/progress.h"
#include "module/exports.h"
#include "module/window_procedures.h"
#include "platform/fixed_text.h"
#include "store/file.h"
#include "store/records.h"
#include "suite/error_class.h"
#include "suite/file_manager.h"
#include "suite/shared_values.h"

extern "C" TAVO_API void TAVO_GENCNS(void);

namespace tavo::processes {

namespace {

// The counter of accounting movements in GCSS.
constexpr const char* kMovementsCounter = "MCH";
constexpr const char* kMovementsCounterName = "Movimientos Contables";

// The consecutive number a movement carries: characters 8 to 15 of its consecutive reference,
// when they are digits (blanks around them allowed); nothing otherwise.
std::optional<std::int64_t> consecutiveNumber(const std::string& consecutivo) {
  std::string_view digits = ltrim(rtrim(columns(consecutivo, 7, 8)));
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

const rt::WindowDef& countersUpdateWindow() {
  static const rt::WindowDef def = {"tavo$tavo007",
                                    "Actualizar Consecutivos",
                                    240,
                                    80,
                                    "MS Sans Serif",
                                    {
                                        rt::text("GLO:DESPROC", 70),
                                        rt::progress("GLO:TREG"),
                                        rt::button("?Button2", "Aceptar"),
                                        rt::button("?Close", "Cancelar"),
                                    }};
  return def;
}

const module::WindowProcedure& kProcedure = module::registerProcedure({
    .exportName = "TAVO:GENCNS",
    .procedureName = "Tavo:GenCNS",
    .window = countersUpdateWindow,
    .securedControls = {"?Button2", "?Close"},
    .entry = TAVO_GENCNS,
});

class CountersUpdate : public frame::FramedWindow {
 public:
  CountersUpdate() : FramedWindow(kProcedure) { window().bind("GLO:DESPROC", desProc_); }

 protected:
  void beforeOpen() override { cancelWith("?Close"); }

  int takeAccepted(const rt::Event& event) override {
    if (int r = FramedWindow::takeAccepted(event); r != suite::kLevelBenign) return r;
    if (is(event, "?Button2")) {
      update();
      const std::string company(rtrim(suite::values().gloCiausr.get()));
      if (auto greatest = scan()) {
        if (auto counter = raiseCounter(*greatest)) {
          window().notice("Consecutivo de " + std::string(kMovementsCounter) + " de la compañía " +
                          company + ": " + std::to_string(*counter));
        }
      } else {
        window().notice("Ningún movimiento contable de la compañía " + company +
                        " lleva consecutivo: el contador no cambia");
      }
      postClose();
    }
    return suite::kLevelBenign;
  }

 private:
  // Reads the current company's movements in key order, with progress over the whole file; the
  // greatest consecutive number among them, or nothing when none carries one.
  std::optional<std::int64_t> scan() {
    const std::string company = suite::values().gloCiausr.get();
    store::File<store::MchRecord> mch;
    frame::Progress progress = startProgress(mch.records());
    store::MchRecord movement;
    movement.compania = company;
    movement.linea = INT32_MIN;
    mch.set(movement);
    std::optional<std::int64_t> greatest;
    while (mch.next(movement) && movement.compania == company) {
      desProc_.set("Moviminento Contable........");
      progress.step();
      auto number = consecutiveNumber(movement.consecutivo);
      if (number && (!greatest || *number > *greatest)) greatest = number;
    }
    return greatest;
  }

  // Stores `greatest` as the company's counter unless the counter is already that high. The
  // fetch and the write are one transaction, so another update cannot slip in between. The
  // counter as it stands then; nothing when it could not be written.
  std::optional<std::int64_t> raiseCounter(std::int64_t greatest) {
    // A refused write is shown once the step is over, never while its transaction holds the
    // database and the message waits for the user.
    suite::DataFileStep step("contadores");
    suite::Access<store::GcssRecord> gcss;
    store::GcssRecord counter;
    counter.compania = suite::values().gloCiausr.get();
    counter.concepto = kMovementsCounter;
    if (gcss.file().stream() != store::Status::kOk) {
      suite::fileManager("GCSS").throwError("Stream", gcss.file().lastError());
      return std::nullopt;
    }
    bool stored = true;
    if (!gcss.tryFetch(counter)) {
      counter.descripcion = kMovementsCounterName;
      counter.consecutivo = greatest;
      counter.fch_actualiza = Date::today();
      stored = gcss.insert(counter);
    } else if (counter.consecutivo < greatest) {
      counter.consecutivo = greatest;
      counter.fch_actualiza = Date::today();
      stored = gcss.update(counter);
    }
    if (!stored) {
      gcss.file().abandon();
      step.nothingStored();
      return std::nullopt;
    }
    if (gcss.file().flush() != store::Status::kOk) {
      suite::fileManager("GCSS").throwError("Flush", gcss.file().lastError());
      step.nothingStored();
      return std::nullopt;
    }
    return counter.consecutivo;
  }

  rt::TextVariable desProc_{70};  // GLO:DESPROC
};

}  // namespace

}  // namespace tavo::processes

extern "C" TAVO_API void TAVO_GENCNS(void) {
  tavo::frame::runProcedure<tavo::processes::CountersUpdate>();
}
