// The layouts of the suite's records: field order, widths and keys. The table descriptions made
// from them are the schema the store creates and docs/data-files.md documents.
#include "store/records.h"

#include "store/database.h"

namespace tavo::store {

// The first call builds the layout and later calls return the same object, so references to it and
// to its table stay good until the program's statics are destroyed. The language makes this first
// construction safe between threads. If the constructor throws, as it does for a key name that
// matches no field, the static stays unbuilt and the next call tries again. The other
// specialisations follow the same pattern.
template <>
const RecordLayout<ArhRecord>& layoutOf<ArhRecord>() {
  using R = ArhRecord;
  // The order of this list fixes the byte positions: ubicacion starts at 1 + 20 + 12 + 5 = 38 and
  // ends at 229. Inserting or widening a field moves every one after it, and docs/data-files.md
  // has to change with it, because the tests compare the two.
  static const RecordLayout<R> layout("arh", "ARH", "ARHLLAVE",
                                      {
                                          text("COMPANIA", &R::compania, 20),
                                          text("APLICACION", &R::aplicacion, 12),
                                          text("ARCHIVO", &R::archivo, 5),
                                          text("UBICACION", &R::ubicacion, 192),
                                      },
                                      {"COMPANIA", "APLICACION", "ARCHIVO"});
  return layout;
}

// The key is the first column alone. declaracion starts at 1 + 6 + 40 = 47 and ends at 301. A
// declaration of more than 255 characters is cut by toRow without an error, so a caller that must
// keep the whole text has to check its length beforehand.
template <>
const RecordLayout<VrfRecord>& layoutOf<VrfRecord>() {
  using R = VrfRecord;
  static const RecordLayout<R> layout("vrf", "VRF", "VRFLLAVE",
                                      {
                                          text("ARCHIVO", &R::archivo, 6),
                                          text("DESCRIPCION", &R::descripcion, 40),
                                          text("DECLARACION", &R::declaracion, 255),
                                      },
                                      {"ARCHIVO"});
  return layout;
}

// The longest layout, and one whose neighbours matter: f_ult_salar lies at 687-690 with
// ind_ult_salar right after it at 691, and cdg_ccf at 736-739 with fondo at 740-759. The tests
// hold both pairs together, so a new field must not go between them. The ten var_tra fields close
// the record, from 760 to 839.
template <>
const RecordLayout<EmpRecord>& layoutOf<EmpRecord>() {
  using R = EmpRecord;
  // Each name is paired with its member by hand. The compiler checks that the member has a
  // supported type, but two text members exchanged by mistake still compile and swap their
  // columns. Text has to go through text(): field() would also accept a string member, but with
  // width 0, and toRow would then cut its value to nothing.
  static const RecordLayout<R> layout("emp", "EMP", "EMPLLAVE",
                                      {
                                          text("EMPLEADO", &R::empleado, 20),
                                          text("APELLIDO", &R::apellido, 160),
                                          text("NOMBRE", &R::nombre, 160),
                                          text("SEXO", &R::sexo, 1),
                                          field("F_INGRESO", &R::f_ingreso),
                                          field("F_ANTIGUEDAD", &R::f_antiguedad),
                                          text("AREA", &R::area, 20),
                                          text("OFICIO", &R::oficio, 20),
                                          text("TIPO_NOM", &R::tipo_nom, 4),
                                          text("CLASE_NOM", &R::clase_nom, 4),
                                          text("TURNO", &R::turno, 4),
                                          text("HORARIO", &R::horario, 4),
                                          text("REL_LABORAL", &R::rel_laboral, 20),
                                          text("REL_SINDICAL", &R::rel_sindical, 20),
                                          text("GRUPO", &R::grupo, 20),
                                          text("SUBGRUPO", &R::subgrupo, 20),
                                          text("PROCEDIMTO", &R::procedimto, 1),
                                          field("PORC_RFTE", &R::porc_rfte),
                                          text("DOCTO_IDENT", &R::docto_ident, 20),
                                          text("CLASE_DOCTO", &R::clase_docto, 6),
                                          text("EXPEDIDO_EN", &R::expedido_en, 5),
                                          text("FORMA_PAGO", &R::forma_pago, 16),
                                          text("BANCO", &R::banco, 4),
                                          text("SUCURSAL", &R::sucursal, 20),
                                          text("CTA_BCO", &R::cta_bco, 20),
                                          text("TIPO_CTA", &R::tipo_cta, 1),
                                          text("PROP_CTA", &R::prop_cta, 1),
                                          text("BANCO_G", &R::banco_g, 4),
                                          text("SUCURSAL_G", &R::sucursal_g, 20),
                                          text("CTA_BCO_G", &R::cta_bco_g, 20),
                                          text("DPTO", &R::dpto, 20),
                                          text("CCOSTO", &R::ccosto, 20),
                                          text("ESTADO", &R::estado, 1),
                                          field("F_NACE", &R::f_nace),
                                          field("P_CARGO", &R::p_cargo),
                                          field("NRO_HIJOS", &R::nro_hijos),
                                          field("F_RETIRO", &R::f_retiro),
                                          text("EST_CIVIL", &R::est_civil, 2),
                                          field("F_ULT_SALAR", &R::f_ult_salar),
                                          text("IND_ULT_SALAR", &R::ind_ult_salar, 1),
                                          field("F_JUBILADO", &R::f_jubilado),
                                          text("TP_CONTR", &R::tp_contr, 4),
                                          field("F_VCMT_CONTR", &R::f_vcmt_contr),
                                          text("GRUPO_RH", &R::grupo_rh, 3),
                                          field("F_ULT_RETIRO", &R::f_ult_retiro),
                                          field("F_VAC", &R::f_vac),
                                          field("FACT_PREST", &R::fact_prest),
                                          text("JORNADA", &R::jornada, 1),
                                          field("N_HRS_P", &R::n_hrs_p),
                                          field("FCH_L50", &R::fch_l50),
                                          text("CDG_CCF", &R::cdg_ccf, 4),
                                          text("FONDO", &R::fondo, 20),
                                          field("VAR_TRA_01", &R::var_tra_01),
                                          field("VAR_TRA_02", &R::var_tra_02),
                                          field("VAR_TRA_03", &R::var_tra_03),
                                          field("VAR_TRA_04", &R::var_tra_04),
                                          field("VAR_TRA_05", &R::var_tra_05),
                                          field("VAR_TRA_06", &R::var_tra_06),
                                          field("VAR_TRA_07", &R::var_tra_07),
                                          field("VAR_TRA_08", &R::var_tra_08),
                                          field("VAR_TRA_09", &R::var_tra_09),
                                          field("VAR_TRA_10", &R::var_tra_10),
                                      },
                                      {"EMPLEADO"});
  return layout;
}

// The period is text and part of the key, and trimming touches trailing blanks only, so " 1" and
// "01" are different keys. Callers have to use the form the stored rows use. The two dates take
// bytes 44-47 and 48-51, and cerrado is one character at 52.
template <>
const RecordLayout<CaiRecord>& layoutOf<CaiRecord>() {
  using R = CaiRecord;
  static const RecordLayout<R> layout("cai", "CAI", "CAILLAVE",
                                      {
                                          text("COMPANIA", &R::compania, 20),
                                          text("BODEGA", &R::bodega, 2),
                                          text("ANO", &R::ano, 4),
                                          text("PERIODO", &R::periodo, 2),
                                          text("DESCRIPCION", &R::descripcion, 15),
                                          field("FCH_INICIAL", &R::fch_inicial),
                                          field("FCH_FINAL", &R::fch_final),
                                          text("CERRADO", &R::cerrado, 1),
                                      },
                                      {"COMPANIA", "BODEGA", "ANO", "PERIODO"});
  return layout;
}

// Differs from the inventory calendar in two ways: there is no warehouse in the key, and cerrado
// is a 16-bit integer at bytes 50-51 instead of text. A cleared cerrado is therefore stored as the
// number 0, not as an empty string, and code that tests it cannot be shared between the two
// records unchanged.
template <>
const RecordLayout<CpcRecord>& layoutOf<CpcRecord>() {
  using R = CpcRecord;
  static const RecordLayout<R> layout("cpc", "CPC", "CPCLLAVE",
                                      {
                                          text("COMPANIA", &R::compania, 20),
                                          text("ANO", &R::ano, 4),
                                          text("PERIODO", &R::periodo, 2),
                                          text("DESCRIPCION", &R::descripcion, 15),
                                          field("FCH_INICIAL", &R::fch_inicial),
                                          field("FCH_FINAL", &R::fch_final),
                                          field("CERRADO", &R::cerrado),
                                      },
                                      {"COMPANIA", "ANO", "PERIODO"});
  return layout;
}

// The key mixes types: keyOf gives an integer for impuesto, then text for ano and periodo.
// impuesto takes bytes 1-4, so ano starts at 5. The four dates follow one another at 26, 30, 34
// and 38, and the tests check that fch_presenta and fch_pago each start 4 bytes after the date
// before.
template <>
const RecordLayout<CatRecord>& layoutOf<CatRecord>() {
  using R = CatRecord;
  static const RecordLayout<R> layout("cat", "CAT", "CATLLAVE",
                                      {
                                          field("IMPUESTO", &R::impuesto),
                                          text("ANO", &R::ano, 4),
                                          text("PERIODO", &R::periodo, 2),
                                          text("DESCRIPCION", &R::descripcion, 15),
                                          field("FCH_INICIAL", &R::fch_inicial),
                                          field("FCH_FINAL", &R::fch_final),
                                          field("FCH_PRESENTA", &R::fch_presenta),
                                          field("FCH_PAGO", &R::fch_pago),
                                          text("CERRADO", &R::cerrado, 1),
                                      },
                                      {"IMPUESTO", "ANO", "PERIODO"});
  return layout;
}

// The code has two characters, as bodega has in the inventory calendar, so a code that fits one
// fits the other. A longer one is cut in the row and in the key alike: "123" becomes "12", and
// codes that share their first two characters end up with the same key.
template <>
const RecordLayout<BdgRecord>& layoutOf<BdgRecord>() {
  using R = BdgRecord;
  static const RecordLayout<R> layout("bdg", "BDG", "BDGLLAVE",
                                      {
                                          text("BODEGA", &R::bodega, 2),
                                          text("NOMBRE", &R::nombre, 40),
                                      },
                                      {"BODEGA"});
  return layout;
}

template <>
const RecordLayout<MchRecord>& layoutOf<MchRecord>() {
  using R = MchRecord;
  // The thirteen fields before consecutivo add up to 20 + 4 + 2 + 4 + 10 + 4 + 4 + 20 + 20 + 20 +
  // 8 + 8 + 8 = 132 bytes, which puts it at 133. Any change of width or order before it that
  // alters this sum breaks the position other programs rely on. Its characters 8 to 15 are bytes
  // 140 to 147; toRow leaves leading blanks alone, so they keep their place.
  static const RecordLayout<R> layout(
      "mch", "MCH", "MCHLLAVE",
      {
          text("COMPANIA", &R::compania, 20),
          text("ANO", &R::ano, 4),
          text("PERIODO", &R::periodo, 2),
          text("TIPO_CPB", &R::tipo_cpb, 4),
          text("COMPROBANTE", &R::comprobante, 10),
          field("LINEA", &R::linea),
          field("FECHA", &R::fecha),
          text("CUENTA", &R::cuenta, 20),
          text("TERCERO", &R::tercero, 20),
          text("CCOSTO", &R::ccosto, 20),
          field("DEBITO", &R::debito),
          field("CREDITO", &R::credito),
          field("BASE", &R::base),
          text("CONSECUTIVO", &R::consecutivo, 20),
          text("DESCRIPCION", &R::descripcion, 60),
      },
      {"COMPANIA", "ANO", "PERIODO", "TIPO_CPB", "COMPROBANTE", "LINEA"});
  return layout;
}

// Here consecutivo is a 64-bit integer, at bytes 71-78, while the field of the same name in the
// accounting movements is text 20 wide. Moving a number from one to the other needs a conversion
// to text and its placing within that field. fch_actualiza follows at 79-82 and is NULL while the
// date is empty.
template <>
const RecordLayout<GcssRecord>& layoutOf<GcssRecord>() {
  using R = GcssRecord;
  static const RecordLayout<R> layout("gcss", "GCSS", "GCSSLLAVE",
                                      {
                                          text("COMPANIA", &R::compania, 20),
                                          text("CONCEPTO", &R::concepto, 10),
                                          text("DESCRIPCION", &R::descripcion, 40),
                                          field("CONSECUTIVO", &R::consecutivo),
                                          field("FCH_ACTUALIZA", &R::fch_actualiza),
                                      },
                                      {"COMPANIA", "CONCEPTO"});
  return layout;
}

// toRow cuts and trims but does not change case, so a user name must already be in upper case when
// it is put in the record. Otherwise "ana" and "ANA" go into the key as different values.
template <>
const RecordLayout<ZusRecord>& layoutOf<ZusRecord>() {
  using R = ZusRecord;
  static const RecordLayout<R> layout("zus", "ZUS", "ZUSLLAVE",
                                      {
                                          text("USUARIO", &R::usuario, 20),
                                          text("NOMBRE", &R::nombre, 40),
                                          text("GRUPO", &R::grupo, 4),
                                      },
                                      {"USUARIO"});
  return layout;
}

// All three columns are in the key, so a row carries nothing beyond the fact that it exists. The
// "*" for every procedure is stored like any other text; the layout does not expand it, and a key
// built with a procedure's name does not equal the key of the "*" row.
template <>
const RecordLayout<ZacRecord>& layoutOf<ZacRecord>() {
  using R = ZacRecord;
  static const RecordLayout<R> layout("zac", "ZAC", "ZACLLAVE",
                                      {
                                          text("APLICACION", &R::aplicacion, 12),
                                          text("USUARIO", &R::usuario, 20),
                                          text("PROCEDIMIENTO", &R::procedimiento, 30),
                                      },
                                      {"APLICACION", "USUARIO", "PROCEDIMIENTO"});
  return layout;
}

// procedimiento is 30 wide here and in the two tables beside it that hold procedure names. The
// equal widths matter: a name of 32 characters loses its last two in each of them and so still
// matches. Widening one table alone would break that match for long names. seguridad lies outside
// the key, at bytes 43-52.
template <>
const RecordLayout<ZspRecord>& layoutOf<ZspRecord>() {
  using R = ZspRecord;
  static const RecordLayout<R> layout("zsp", "ZSP", "ZSPLLAVE",
                                      {
                                          text("APLICACION", &R::aplicacion, 12),
                                          text("PROCEDIMIENTO", &R::procedimiento, 30),
                                          text("SEGURIDAD", &R::seguridad, 10),
                                      },
                                      {"APLICACION", "PROCEDIMIENTO"});
  return layout;
}

// The key takes the first four columns, ending at byte 87, and the two one-character settings
// follow at 88 and 89. A setting left blank is stored as an empty string, not as NULL, so a query
// for rows without one must look for empty text. The control name keeps its case.
template <>
const RecordLayout<ZscRecord>& layoutOf<ZscRecord>() {
  using R = ZscRecord;
  static const RecordLayout<R> layout("zsc", "ZSC", "ZSCLLAVE",
                                      {
                                          text("APLICACION", &R::aplicacion, 12),
                                          text("PROCEDIMIENTO", &R::procedimiento, 30),
                                          text("GRUPO", &R::grupo, 4),
                                          text("CONTROL", &R::control, 41),
                                          text("NOEJEC", &R::noejec, 1),
                                          text("VER", &R::ver, 1),
                                      },
                                      {"APLICACION", "PROCEDIMIENTO", "GRUPO", "CONTROL"});
  return layout;
}

// Lists the description of each record type above. The first call builds any layout not yet built,
// so a wrong key name in one of them throws here. A new record type needs its specialisation in
// this file, its declaration in records.h, where users must see it before they call layoutOf, and
// an entry in this list; without the entry the documentation test does not look at the table.
const std::vector<const TableDef*>& suiteTables() {
  // Holds pointers into the static layouts, not copies. The layouts are complete before this
  // vector is, so at exit they are destroyed after it.
  static const std::vector<const TableDef*> tables = {
      &layoutOf<ArhRecord>().table(),  &layoutOf<VrfRecord>().table(),
      &layoutOf<EmpRecord>().table(),  &layoutOf<CaiRecord>().table(),
      &layoutOf<CpcRecord>().table(),  &layoutOf<CatRecord>().table(),
      &layoutOf<BdgRecord>().table(),  &layoutOf<MchRecord>().table(),
      &layoutOf<GcssRecord>().table(), &layoutOf<ZusRecord>().table(),
      &layoutOf<ZacRecord>().table(),  &layoutOf<ZspRecord>().table(),
      &layoutOf<ZscRecord>().table(),
  };
  return tables;
}

}  // namespace tavo::store
