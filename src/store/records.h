// The suite's data files as records. Field names follow the suite's (`ARH:UBICACION` is
// ArhRecord::ubicacion); docs/data-files.md gives each table, column, type, width, byte position
// and key.
#pragma once

#include <cstdint>
#include <string>

#include "platform/date.h"
#include "store/record.h"

namespace tavo::store {

// ARH, the registry of installed files: where each data file of each company and application
// lies. Key ARHLLAVE (compania, aplicacion, archivo).
struct ArhRecord {
  std::string compania;    // 20
  std::string aplicacion;  // 12
  std::string archivo;     // 5, upper case
  std::string ubicacion;   // 192: a folder, or folder and name without extension
};

// VRF, the registered files: each data file's declaration. Key VRFLLAVE (archivo).
struct VrfRecord {
  std::string archivo;      // 6, upper case
  std::string descripcion;  // 40
  std::string declaracion;  // 255: "DRIVER('CLARION'),PRE(CUE)" ...
};

// EMP, the employee master. Key EMPLLAVE (empleado).
struct EmpRecord {
  std::string empleado;  // 20
  std::string apellido;  // 160
  std::string nombre;    // 160
  std::string sexo;      // 1
  Date f_ingreso;
  Date f_antiguedad;
  std::string area;          // 20
  std::string oficio;        // 20
  std::string tipo_nom;      // 4
  std::string clase_nom;     // 4
  std::string turno;         // 4
  std::string horario;       // 4
  std::string rel_laboral;   // 20
  std::string rel_sindical;  // 20
  std::string grupo;         // 20
  std::string subgrupo;      // 20
  std::string procedimto;    // 1
  double porc_rfte = 0;
  std::string docto_ident;  // 20
  std::string clase_docto;  // 6
  std::string expedido_en;  // 5
  std::string forma_pago;   // 16
  std::string banco;        // 4
  std::string sucursal;     // 20
  std::string cta_bco;      // 20
  std::string tipo_cta;     // 1
  std::string prop_cta;     // 1
  std::string banco_g;      // 4
  std::string sucursal_g;   // 20
  std::string cta_bco_g;    // 20
  std::string dpto;         // 20
  std::string ccosto;       // 20
  std::string estado;       // 1
  Date f_nace;
  std::int16_t p_cargo = 0;
  std::int16_t nro_hijos = 0;
  Date f_retiro;
  std::string est_civil;  // 2
  Date f_ult_salar;
  std::string ind_ult_salar;  // 1: the field after F_ULT_SALAR; "1" on every imported employee
  Date f_jubilado;
  std::string tp_contr;  // 4
  Date f_vcmt_contr;
  std::string grupo_rh;  // 3
  Date f_ult_retiro;
  Date f_vac;
  double fact_prest = 0;
  std::string jornada;  // 1
  double n_hrs_p = 0;
  Date fch_l50;
  std::string cdg_ccf;  // 4
  std::string fondo;    // 20: the field after CDG_CCF
  double var_tra_01 = 0;
  double var_tra_02 = 0;
  double var_tra_03 = 0;
  double var_tra_04 = 0;
  double var_tra_05 = 0;
  double var_tra_06 = 0;
  double var_tra_07 = 0;
  double var_tra_08 = 0;
  double var_tra_09 = 0;
  double var_tra_10 = 0;
};

// CAI, the inventory calendar. Key CAILLAVE (compania, bodega, ano, periodo).
struct CaiRecord {
  std::string compania;     // 20
  std::string bodega;       // 2
  std::string ano;          // 4
  std::string periodo;      // 2: "01" .. "12", or " 1" .. "12"
  std::string descripcion;  // 15
  Date fch_inicial;
  Date fch_final;
  std::string cerrado;  // 1: "1" or empty
};

// CPC, the accounting calendar. Key CPCLLAVE (compania, ano, periodo).
struct CpcRecord {
  std::string compania;     // 20
  std::string ano;          // 4
  std::string periodo;      // 2
  std::string descripcion;  // 15
  Date fch_inicial;
  Date fch_final;
  std::int16_t cerrado = 0;
};

// CAT, the self-assessment calendar. Key CATLLAVE (impuesto, ano, periodo).
struct CatRecord {
  std::int32_t impuesto = 0;  // the record's first field, 4 bytes
  std::string ano;            // 4
  std::string periodo;        // 2
  std::string descripcion;    // 15
  Date fch_inicial;
  Date fch_final;
  Date fch_presenta;    // the third date field
  Date fch_pago;        // the fourth date field
  std::string cerrado;  // 1
};

// BDG, the warehouses. Key BDGLLAVE (bodega).
struct BdgRecord {
  std::string bodega;  // 2
  std::string nombre;  // 40
};

// MCH, the accounting movements. Key MCHLLAVE (compania, ano, periodo, tipo_cpb, comprobante,
// linea). The text field that starts at byte 133 is `consecutivo`.
struct MchRecord {
  std::string compania;     // 20, bytes 1-20
  std::string ano;          // 4
  std::string periodo;      // 2
  std::string tipo_cpb;     // 4
  std::string comprobante;  // 10
  std::int32_t linea = 0;
  Date fecha;
  std::string cuenta;   // 20
  std::string tercero;  // 20
  std::string ccosto;   // 20
  double debito = 0;
  double credito = 0;
  double base = 0;
  std::string consecutivo;  // 20, bytes 133-152: characters 8 to 15 hold the consecutive number
  std::string descripcion;  // 60
};

// GCSS, the consecutive counters. Key GCSSLLAVE (compania, concepto).
struct GcssRecord {
  std::string compania;     // 20
  std::string concepto;     // 10: "MCH" is the accounting movements' counter
  std::string descripcion;  // 40
  std::int64_t consecutivo = 0;
  Date fch_actualiza;
};

// The framework library's access and security tables.

// ZUS, the suite's users. Key ZUSLLAVE (usuario).
struct ZusRecord {
  std::string usuario;  // 20, upper case
  std::string nombre;   // 40
  std::string grupo;    // 4
};

// ZAC, who may run which procedure. Key ZACLLAVE (aplicacion, usuario, procedimiento). The
// procedure name is upper case; "*" grants every procedure of the application.
struct ZacRecord {
  std::string aplicacion;     // 12
  std::string usuario;        // 20
  std::string procedimiento;  // 30
};

// ZSP, a procedure's security switch. Key ZSPLLAVE (aplicacion, procedimiento).
struct ZspRecord {
  std::string aplicacion;     // 12
  std::string procedimiento;  // 30, upper case
  std::string seguridad;      // 10: "1" turns control security on
};

// ZSC, the security of one control for one group. Key ZSCLLAVE (aplicacion, procedimiento,
// grupo, control).
struct ZscRecord {
  std::string aplicacion;     // 12
  std::string procedimiento;  // 30, upper case
  std::string grupo;          // 4
  std::string control;        // 41, exactly as the window names it ("?Button4")
  std::string noejec;         // 1: "1" hide or disable, "2" disable on a change request
  std::string ver;            // 1: "D" disable
};

template <>
const RecordLayout<ArhRecord>& layoutOf<ArhRecord>();
template <>
const RecordLayout<VrfRecord>& layoutOf<VrfRecord>();
template <>
const RecordLayout<EmpRecord>& layoutOf<EmpRecord>();
template <>
const RecordLayout<CaiRecord>& layoutOf<CaiRecord>();
template <>
const RecordLayout<CpcRecord>& layoutOf<CpcRecord>();
template <>
const RecordLayout<CatRecord>& layoutOf<CatRecord>();
template <>
const RecordLayout<BdgRecord>& layoutOf<BdgRecord>();
template <>
const RecordLayout<MchRecord>& layoutOf<MchRecord>();
template <>
const RecordLayout<GcssRecord>& layoutOf<GcssRecord>();
template <>
const RecordLayout<ZusRecord>& layoutOf<ZusRecord>();
template <>
const RecordLayout<ZacRecord>& layoutOf<ZacRecord>();
template <>
const RecordLayout<ZspRecord>& layoutOf<ZspRecord>();
template <>
const RecordLayout<ZscRecord>& layoutOf<ZscRecord>();

}  // namespace tavo::store
