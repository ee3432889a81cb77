/*
 * Seeds a suite database through one open connection, turning each record into a row and inserting
 * it. The table of sample files drives two passes: one registers each file once, the other gives
 * every company its own location for it. Accounting movements are generated by a formula, so their
 * amounts, dates and numbers follow from the row's index. The first insert that fails throws and
 * ends the seeding; no transaction is opened here, so undoing the earlier rows is up to the
 * caller.
 */
#include "host/sample_suite.h"

#include <cstdio>
#include <stdexcept>

#include "store/records.h"

namespace tavo::host {

namespace {

// The layout of R supplies both the table's name and the mapping to columns, so a new record type
// needs a layout and no change here.
template <class R>
void add(store::Connection& connection, const R& record) {
  store::Row row;
  store::layoutOf<R>().toRow(record, row);
  if (connection.insert(store::layoutOf<R>().table(), row) != store::Status::kOk) {
    throw std::runtime_error("sample suite: " + connection.lastError());
  }
}

struct SampleFile {
  const char* name;
  const char* description;
  const char* driver;
};

// The driver is used twice: in the declaration text of the file's registry record, and to choose
// between a full path and a bare folder as its location.
constexpr SampleFile kFiles[] = {
    {"CUE", "Plan de Cuentas", "CLARION"},
    {"TER", "Terceros", "TOPSPEED"},
    {"ART", "Artículos", "CLARION"},
    {"EMP", "Empleados", "CLARION"},
    {"MCH", "Movimientos Contables", "CLARION"},
    {"BDG", "Bodegas", "CLARION"},
    {"CAI", "Calendario de Inventarios", "TOPSPEED"},
    {"FCT", "Facturas", "ODBC"},
};

// Rows come in pairs, a debit and then a credit, that share a voucher and a consecutive number.
// With count 40 and first 1201, rows 0 and 1 are voucher 000001 with CE-202600001201, and rows 38
// and 39 are voucher 000020 with CE-202600001220. Keep `count` a multiple of four: the period
// changes at count / 2, and an odd half would split a pair between two months.
void movements(store::Connection& connection, const std::string& company, int count, int first) {
  for (int i = 0; i < count; ++i) {
    store::MchRecord m;
    m.compania = company;
    m.ano = "2026";
    m.periodo = i < count / 2 ? "01" : "02";
    m.tipo_cpb = "CE";
    char number[16];
    std::snprintf(number, sizeof number, "%06d", i / 2 + 1);
    m.comprobante = number;
    m.linea = i % 2 + 1;
    // The day runs from 1 to 28 and starts over, so it exists in February too and the dereferenced
    // date is there.
    m.fecha = *Date::fromDayMonthYear(1 + i % 28, m.periodo == "01" ? 1 : 2, 2026);
    m.cuenta = i % 2 ? "110505" : "510506";
    m.tercero = "900123456";
    // Row 0 debits 1000 and row 1 credits 1000 * 1; row 2 debits 3000 and row 3 credits 3000. Each
    // pair balances because the odd index equals the even one plus one.
    m.debito = i % 2 ? 0 : 1000.0 * (i + 1);
    m.credito = i % 2 ? 1000.0 * i : 0;
    char consecutive[32];
    std::snprintf(consecutive, sizeof consecutive, "CE-2026%08d", first + i / 2);
    m.consecutivo = consecutive;
    m.descripcion = "Movimiento de ejemplo";
    add(connection, m);
  }
}

}  // namespace

void seedSampleSuite(store::Connection& connection, const SampleSuite& sample) {
  add(connection, store::ZusRecord{sample.user, "Administrador de la suite", sample.group});
  add(connection, store::ZacRecord{sample.application, sample.user, "*"});
  // The help tools stay visible to everybody: their entry check is off.
  for (const auto& file : kFiles) {
    store::VrfRecord vrf;
    vrf.archivo = file.name;
    vrf.descripcion = file.description;
    vrf.declaracion = std::string("DRIVER('") + file.driver + "'),PRE(" + file.name + "),CREATE";
    add(connection, vrf);
  }
  // Every company has its files in its data folder; the "CLARION" ones by folder and name.
  for (const auto& [company, folder] :
       {std::pair{sample.company, sample.companyFolder},
        std::pair{sample.otherCompany, sample.otherCompanyFolder}}) {
    for (const auto& file : kFiles) {
      store::ArhRecord arh;
      arh.compania = company;
      arh.aplicacion = sample.application;
      arh.archivo = file.name;
      // The name is appended with no separator, which is why the folder must end in "\"; the other
      // drivers get the folder alone.
      arh.ubicacion = std::string(file.driver) == "CLARION" ? folder + file.name : folder;
      add(connection, arh);
    }
  }
  add(connection, store::BdgRecord{"01", "Bodega Principal"});
  add(connection, store::BdgRecord{"02", "Bodega Norte"});
  add(connection, store::BdgRecord{"03", "Bodega de Tránsito"});
  // The numbers run from 1201 to 1220 for the first company and from 501 to 508 for the other, so
  // the two ranges don't meet.
  movements(connection, sample.company, 40, 1201);
  movements(connection, sample.otherCompany, 16, 501);
  store::GcssRecord counter;
  counter.compania = sample.company;
  counter.concepto = "MCH";
  counter.descripcion = "Comprobantes contables";
  counter.consecutivo = 1000;
  add(connection, counter);
}

}  // namespace tavo::host
