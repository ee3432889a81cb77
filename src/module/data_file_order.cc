#include "module/data_file_order.h"

namespace tavo::module {

const std::vector<std::string>& dataFileOrder() {
  static const std::vector<std::string> order = {
      "EXLS", "DFR",  "ACC",  "ADMA", "ETA",  "CPVA", "CPVP", "ACT",  "FCTI", "MSPE", "FCT",
      "CUAD", "MSPA", "CUAC", "ARH",  "WAD",  "ART",  "CDH",  "PROT", "CDJ",  "CCJ",  "CAI",
      "BDG",  "ARTL", "AXEB", "CESC", "HVA",  "CCC",  "ITT",  "ACU",  "AGC",  "AGF",  "RED",
      "NDCI", "RIS",  "AHE",  "AJE",  "APE",  "CNVR", "AMA",  "APT",  "AUL",  "ASCP", "ASE",
      "ASO",  "AXE",  "CCH",  "CVR",  "CAD",  "CCS",  "CCO",  "CCU",  "CDT",  "CEP",  "CES",
      "CTZ",  "CIGH", "CIGD", "CIG",  "CMP",  "CNV",  "CNM",  "CPC",  "CPR",  "CCOV", "CPS",
      "CSS",  "EPT",  "PCD",  "CPV",  "HAB",  "DCT",  "DEE",  "EDCT", "CTZC", "CUA",  "CTZI",
      "CUGH", "DFRP", "DES",  "CUG",  "CUEX", "CUEF", "DNH",  "DOE",  "DFRI", "VEP",  "ECSC",
      "DTE",  "EBE",  "DGE",  "EHC",  "ESR",  "EMB",  "EMP",  "SOL",  "EMR",  "DTUP", "ENF",
      "ECG",  "CDG",  "EBM",  "DGC",  "EQC",  "ENC",  "EDX",  "EXL",  "TET",  "EHCU", "CURN",
      "EMPH", "EOHV", "EHCV", "EMPM", "EMPT", "EPR",  "EMPB", "RMU",  "EMPC", "ESRC", "EMMP",
      "OFX",  "FEM",  "EMPU", "EMX",  "EMD",  "EMPV", "EDG",  "EPRX", "ARTP", "HEVP", "ARTX",
      "HEVE", "EPX",  "CHA",  "FPF",  "PMR",  "CEVO", "CEVP", "EXC",  "CEVV", "FCTA", "FAIJ",
      "EMPF", "FAF",  "FACJ", "HSL",  "CVRV", "CPTV", "CUE",  "MCH",  "HEPA", "MCP",  "HEPD",
      "CUI",  "HEVM", "TRC",  "SAC",  "CUZ",  "PLT",  "INC",  "PLX",  "INE",  "HOE",  "SPEP",
      "HMT",  "SPVX", "HMP",  "HIN",  "HEVV", "HEVX", "HCD",  "GSAP", "GSA",  "LIB",  "HOEX",
      "LQD",  "LQE",  "EHA",  "OID",  "INS",  "IND",  "ASOL", "MSI",  "MVA",  "MTRA", "MTB",
      "SPE",  "MAQX", "MSP",  "CDTX", "CDTP", "NGP",  "MAQP", "MAT",  "MAQA", "MAQ",  "MAI",
      "LIV",  "JFP",  "NOM",  "NTU",  "NVN",  "NVP",  "OFI",  "MSPG", "OSA",  "MVFP", "PMTG",
      "MAM",  "EMM",  "MLC",  "NPS",  "NAC",  "EOH",  "OHAC", "POHA", "POHC", "OHAV", "OIDI",
      "RDC",  "MVM",  "MVI",  "MVF",  "PUC",  "CUR",  "PMQ",  "PPD",  "POL",  "PIN",  "OCPI",
      "PDP",  "PCU",  "PCRR", "PFEV", "CURR", "OCPC", "OCP",  "NRP",  "NOC",  "NDCH", "NDC",
      "PGD",  "HCU",  "CAT",  "SNV",  "NVS",  "PCR",  "HLB",  "PTU",  "PRO",  "ORD",  "OHA",
      "REE",  "AFD",  "GRF",  "TJE",  "PFE",  "PGC",  "PMAC", "PMAP", "PMAV", "PORP", "PSLF",
      "PSLC", "PORE", "PORA", "PORC", "PMOR", "RSI",  "PMO",  "PGH",  "CSL",  "PSL",  "ECS",
      "PLM",  "SUC",  "SER",  "ESV",  "ESS",  "ESE",  "RFP",  "HEV",  "RFPC", "EXLC", "TNM",
      "PUCR", "SSL",  "RFM",  "VAC",  "IDD",  "RMR",  "RQUI", "SACX", "RQUZ", "RQU",  "SAI",
      "RMRI", "SCE",  "TCO",  "SAIL", "TCT",  "TCU",  "TCJ",  "CPT",  "HCC",  "HCM",  "PSLE",
      "TMA",  "TIN",  "INER", "INEX", "TRA",  "TPZ",  "TPE",  "TRR",  "TMB",  "SPL",  "SPV",
      "DTS",  "DTX",  "DTR",  "TMBC", "GCSS", "GCSP", "UTJ",  "USJ",  "UOP",  "TRCP", "UOM",
      "TUJ",  "TTR",  "CIM",  "INA",  "AEP",  "CFT",  "STP",  "VACL", "VACT", "VCT",  "VRF",
      "CST",  "ACS",  "TPP",  "CBS",  "SPEV", "EMV",  "VSV",  "VSVV", "ATP",  "ACF",  "DLC",
      "DLE",  "DRS",  "EBB",
  };
  return order;
}

}  // namespace tavo::module
